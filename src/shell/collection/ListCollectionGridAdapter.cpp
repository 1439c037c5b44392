/*
 * Shows the collectibles in a grid and the display slots beside it, both drawn from the cached
 * inventory. Slot values carry the state: -2 is locked, -1 is open and empty, and 0 or more is the
 * id of the item on display. Presses change the cached slots first and then redraw, with
 * UpdateSlot also marking the inventory dirty. Buying a slot is the one action here that waits for
 * the service, and it puts the old value back on failure. The grid rows are rebuilt one frame
 * after the panel is enabled.
 */
#include "shell/collection/ListCollectionGridAdapter.h"

#include <algorithm>

#include "backend/PlayfabManager.h"
#include "backend/PlayfabManagerEx.h"
#include "engine/core/Log.h"
#include "shell/app/SystemManager.h"
#include "shell/collection/AtlasManagerKM.h"
#include "shell/text/TextUtils.h"
#include "shell/title/Title.h"
#include "shell/title/TitleLog.h"

namespace qz {

using namespace engine;

namespace {

NetDataCache* Cache() {
    SystemManager* system = SystemManager::Current();
    return system ? &system->netDataCache : nullptr;
}

// The pointer leads into the live cache, so writing through it changes the player's inventory. It
// is null when the system, the inventory or its slot list is absent. Fetch it again after a wait
// instead of holding it across one.
std::vector<int32_t>* Slots() {
    NetDataCache* cache = Cache();
    if (!cache || !cache->inventoryData || !cache->inventoryData->collection_slots) return nullptr;
    return &*cache->inventoryData->collection_slots;
}

// The sprite is copied into the image. A missing one is replaced by an empty sprite tinted black
// at 35 percent, so a reused image does not keep its former icon.
void SetIcon(Image* image, const std::string& key) {
    if (!image) return;
    AtlasManagerKM* atlas = AtlasManagerKM::Instance();
    const Sprite* sprite = atlas ? atlas->GetGachaSprite(key) : nullptr;
    image->sprite = sprite ? *sprite : Sprite{};
    // Without a picture the slot reads as an empty hollow.
    image->color = sprite ? Colors::White : Colors::Hex(0x000000, 0.35f);
}

const SD_GachaData::Data* Row(int32_t id) {
    SystemManager* system = SystemManager::Current();
    return system && system->GachaData ? system->GachaData->GetData(id) : nullptr;
}

}  // namespace

// Slot 0 is free. The others read consecutive rows of the common table: slot 1 is id 230 and slot
// 3 is id 232. A missing table or row gives a price of 0.
int32_t ListCollectionGridAdapter::GetUnlockPrice(int i) {
    if (i == 0) return 0;
    SystemManager* system = SystemManager::Current();
    return system && system->CommonData ? system->CommonData->GetInt(229 + i) : 0;
}

void ListCollectionGridAdapter::OnCreated() {
    for (size_t i = 0; i < uiParam.slotParams.size(); ++i) {
        UIParam::SlotParam& slot = uiParam.slotParams[i];
        int index = static_cast<int>(i);
        int32_t price = GetUnlockPrice(index);
        if (Label* text = slot.textUnlockPrice.Get()) text->SetText(std::to_string(price));
        // Price and index are captured by value, because the loop variables are gone by the time
        // the button is pressed.
        if (Button* unlock = slot.buttonUnlock.Get())
            unlock->onClick.AddListener([this, price, index] { (void)UnlockAsync(price, index); });
        if (Button* display = slot.buttonDisplay.Get())
            display->onClick.AddListener([this, index] {
                std::vector<int32_t>* slots = Slots();
                // Only a slot that shows an item empties; a locked one is left alone.
                if (!slots || index >= static_cast<int>(slots->size()) ||
                    (*slots)[static_cast<size_t>(index)] < 0)
                    return;
                UpdateSlot(index, -1);
                (void)FetchMoreItemsFromDataSourceAndUpdateAsync(0);
            });
    }
    if (GridScroller* g = grid.Get())
        g->onBindCell = [this](Object& cell, int index) { UpdateCellViewsHolder(cell, index); };
    UpdateUI();
    started = true;
}

void ListCollectionGridAdapter::OnEnabled() {
    (void)FetchMoreItemsFromDataSourceAndUpdateAsync(0);
}

// The rebuild waits for the next frame, under the token tied to this component's destruction. The
// argument is not used.
Task<> ListCollectionGridAdapter::FetchMoreItemsFromDataSourceAndUpdateAsync(int) {
    co_await NextFrame(DestroyToken());
    RebuildItems();
}

// Each catalogue row gets an entry, including items the player has none of, so the grid index
// matches the row's position in the catalogue. Without a catalogue the grid is emptied.
void ListCollectionGridAdapter::RebuildItems() {
    SystemManager* system = SystemManager::Current();
    Data.clear();
    if (system && system->GachaData)
        for (const SD_GachaData::Data& row : system->GachaData->datas)
            Data.push_back({row.ID, system->netDataCache.GetInventory(row.ID)});
    if (GridScroller* g = grid.Get()) {
        g->SetItemCount(static_cast<int>(Data.size()));
        g->Refresh();
    }
}

// Redraws each slot widget from the cache and can be called at any time, as missing data has a
// fallback. With slots {5, -1} and three widgets, the first shows item 5 if the catalogue knows
// it, the second is empty and the third is locked.
void ListCollectionGridAdapter::UpdateUI() {
    std::vector<int32_t>* slots = Slots();
    NetDataCache* cache = Cache();
    for (size_t i = 0; i < uiParam.slotParams.size(); ++i) {
        UIParam::SlotParam& slot = uiParam.slotParams[i];
        // A slot the server did not send reads as locked, an unknown item as empty.
        int32_t v = slots && i < slots->size() ? (*slots)[i] : -2;
        const SD_GachaData::Data* row = v >= 0 ? Row(v) : nullptr;
        // This changes the local value and not the cache, so an id the catalogue lacks stays in
        // the inventory.
        if (v >= 0 && !row) v = -1;
        if (Object* cover = slot.objUnlock.Get()) cover->SetActive(v == -2);
        if (v < 0) {
            SetIcon(slot.icon.Get(), NullIcon);
            if (Label* name = slot.textName.Get()) name->SetText(" ");
            if (Label* num = slot.textNum.Get()) num->SetText(" ");
        } else {
            SetIcon(slot.icon.Get(), row->ICON);
            if (Label* name = slot.textName.Get()) name->SetText(TextUtils::GetTextGacha(v));
            // The cache cannot be null here: a value of 0 or more comes from the slot list, which
            // is reached through that cache.
            if (Label* num = slot.textNum.Get()) num->SetText(std::to_string(cache->GetInventory(v)));
        }
        // Just the balance is weighed here. Whether the slot is still locked is checked by
        // UnlockAsync.
        if (Button* unlock = slot.buttonUnlock.Get())
            unlock->SetInteractable(cache && cache->meatPoint >= GetUnlockPrice(static_cast<int>(i)));
        if (Button* display = slot.buttonDisplay.Get()) display->SetInteractable(v >= 0);
    }
}

// An index outside the list is ignored, so this cannot add a slot. The dirty flag marks the cached
// inventory as changed.
void ListCollectionGridAdapter::UpdateSlot(int id, int32_t value) {
    std::vector<int32_t>* slots = Slots();
    if (!slots || id < 0 || id >= static_cast<int>(slots->size())) return;
    (*slots)[static_cast<size_t>(id)] = value;
    if (SystemManager* system = SystemManager::Current()) system->IsDirtyInventory = true;
    UpdateUI();
}

// Takes the item off if a slot holds it, otherwise puts it in the first empty slot. With {4, -1,
// -2}, pressing 4 gives {-1, -1, -2} and pressing 7 gives {4, 7, -2}. If no slot holds -1, nothing
// changes, and locked slots are never filled.
void ListCollectionGridAdapter::ToggleDisplay(int32_t id) {
    std::vector<int32_t>* slots = Slots();
    if (!slots) return;
    if (auto shown = std::find(slots->begin(), slots->end(), id); shown != slots->end()) {
        UpdateSlot(static_cast<int>(shown - slots->begin()), -1);
    } else if (auto empty = std::find(slots->begin(), slots->end(), -1); empty != slots->end()) {
        UpdateSlot(static_cast<int>(empty - slots->begin()), id);
    }
    // An item's marker is set when its cell is bound, so the grid has to be refreshed to show the
    // change.
    if (GridScroller* g = grid.Get()) g->Refresh();
}

void ListCollectionGridAdapter::UpdateCellViewsHolder(Object& cell, int index) {
    // The grid may ask for an index that no longer fits the rows; such a cell is left as it is.
    if (index < 0 || index >= static_cast<int>(Data.size())) return;
    const MyGridItemModel item = Data[static_cast<size_t>(index)];
    Label* count = nullptr;
    Label* name = nullptr;
    Image* icon = nullptr;
    for (size_t i = 0; i < cell.ChildCount(); ++i) {
        Object& child = cell.Child(i);
        if (child.Name() == "Count_Text") count = child.GetComponent<Label>();
        if (child.Name() == "Name_Text") name = child.GetComponent<Label>();
        if (child.Name() == "Icon") icon = child.GetComponent<Image>();
    }
    Button* button = cell.GetComponentInChildren<Button>(true);
    // The marker is found by position, as the third child, while the texts and the icon are found
    // by name. Reordering the children of the cell template would break it.
    Object* marker = cell.ChildCount() > 2 ? &cell.Child(2) : nullptr;
    // A cell may be bound again for another item. Without this, one press would also toggle the
    // items it showed before.
    if (button) button->onClick.RemoveAllListeners();
    const SD_GachaData::Data* row = Row(item.id);
    if (item.num != 0 && row) {
        SetIcon(icon, row->ICON);
        if (count) count->GetObject().SetActive(false);
        if (name) name->GetObject().SetActive(false);
        std::vector<int32_t>* slots = Slots();
        bool shown = slots && std::find(slots->begin(), slots->end(), item.id) != slots->end();
        if (marker) marker->SetActive(shown);
        if (button) button->onClick.AddListener([this, id = item.id] { ToggleDisplay(id); });
    } else {
        SetIcon(icon, NullIcon);
        if (count) count->SetText(" ");
        if (name) name->SetText(" ");
        if (marker) marker->SetActive(false);
    }
}

// Opens the slot in the cache before asking the service, and restores it if the purchase fails.
// The checks come first, so a refused press changes nothing and sends nothing.
Task<> ListCollectionGridAdapter::UnlockAsync(int32_t unlockPrice, int id) {
    CancellationToken token = DestroyToken();
    SystemManager* system = SystemManager::Current();
    std::vector<int32_t>* slots = Slots();
    if (!system || !slots || id < 0 || id >= static_cast<int>(slots->size())) co_return;
    // A slot that is open already, or that the balance cannot pay for, is not bought.
    if ((*slots)[static_cast<size_t>(id)] != -2 || system->netDataCache.meatPoint < unlockPrice) co_return;
    UIParam::SlotParam* slot = id < static_cast<int>(uiParam.slotParams.size())
                                   ? &uiParam.slotParams[static_cast<size_t>(id)]
                                   : nullptr;
    Ref<Button> unlock = slot ? slot->buttonUnlock : Ref<Button>();
    // One press pays once: the button waits for the server.
    if (Button* b = unlock.Get()) b->SetInteractable(false);
    // Kept for the way back. The check above means this is -2, locked.
    int32_t before = (*slots)[static_cast<size_t>(id)];
    (*slots)[static_cast<size_t>(id)] = -1;
    // The slot is bought: the service opens it and takes its price in one step.
    if (!co_await system->BuyInventoryAsync(
            "[Collection] スロットの解放に失敗したため、サーバーの値を取り直す: ", token)) {
        // The slot stays locked until the service's copy says otherwise.
        if (std::vector<int32_t>* now = Slots(); now && id < static_cast<int>(now->size()))
            (*now)[static_cast<size_t>(id)] = before;
        // The old value is put back before this wait, so the cache does not show an unpaid slot
        // while the resync runs.
        if (SystemManager* now = SystemManager::Current()) co_await now->ResyncAfterFailureAsync(token);
    }
    // Runs after success and failure alike, and sets the unlock button again from the current
    // balance, which ends the block placed before the purchase.
    UpdateUI();
    if (Title* title = Title::Instance()) title->UpdateUI();
}

}  // namespace qz
