// The collection panel: a grid of every collectible with the player's count, and a row of display slots
// that choose which collectibles stand on the table in the grilling scenes. Pressing an owned item puts it
// on display or takes it off; locked slots are bought with meat points. Display edits only change the
// cached inventory; the title sends it when the collection closes.
#pragma once

#include <vector>

#include "engine/core/Task.h"
#include "engine/ui/GridScroller.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace qz {

struct MyGridItemModel {
    int32_t id = 0;
    int32_t num = 0;
};

class ListCollectionGridAdapter : public engine::Component {
public:
    struct UIParam {
        struct SlotParam {
            engine::Ref<engine::Image> icon;
            engine::Ref<engine::Label> textName, textNum;
            engine::Ref<engine::Object> objUnlock;
            engine::Ref<engine::Button> buttonUnlock, buttonDisplay;
            engine::Ref<engine::Label> textUnlockPrice;
        };
        std::vector<SlotParam> slotParams;
    };
    static constexpr const char* NullIcon = "Gacha_Icon_Null";

    UIParam uiParam;
    engine::Ref<engine::GridScroller> grid;
    std::vector<MyGridItemModel> Data;

    void UpdateUI();
    static int32_t GetUnlockPrice(int i);
    // Buys display slot `id`. The service charges its price from the same table as it opens the slot.
    engine::Task<> UnlockAsync(int32_t unlockPrice, int id);
    void UpdateSlot(int id, int32_t value);
    engine::Task<> FetchMoreItemsFromDataSourceAndUpdateAsync(int selectIndex);
    void UpdateCellViewsHolder(engine::Object& cell, int index);
    // What a press on an owned item does.
    void ToggleDisplay(int32_t id);

protected:
    void OnCreated() override;
    void OnEnabled() override;

private:
    void RebuildItems();
    bool started = false;
};

}  // namespace qz
