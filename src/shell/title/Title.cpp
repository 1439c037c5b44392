/*
 * Runs the title's menus: StartAsync wires the buttons once the system manager exists, and from
 * then on a press shows one panel, hides another and keeps menuStacks in step. Closing code lives
 * in the exit buttons' handlers, and BackMenu clicks the button on top of the stack to reach it,
 * while UpdateCancelAsync polls the back key and the pad. Balances, inventory and unlocks are read
 * from SystemManager's netDataCache, and UpdateUI redraws what depends on them. A lottery draw
 * changes that cache first and uploads afterwards, and a failed upload is followed by a resync
 * with the server.
 */
#include "shell/title/Title.h"

#include "backend/PlayfabManager.h"
#include "backend/PlayfabManagerEx.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "foundation/core/Rate.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/input/InputManager.h"
#include "foundation/platform/PlatformServices.h"
#include "shell/app/PlatformBootstrap.h"
#include "shell/app/SystemManager.h"
#include "shell/collection/AtlasManagerKM.h"
#include "shell/menus/Settings.h"
#include "shell/sound/SoundManager.h"
#include "shell/text/TextUtils.h"
#include "shell/title/CustomItem.h"
#include "shell/title/SignWall.h"
#include "shell/title/TitleLog.h"
#include "shell/title/UnlockButton.h"
#include "shell/util/GameUtils.h"

namespace qz {

using namespace engine;

namespace {

// An empty reference is skipped, so handlers can name panels without testing each one.
void Show(const Title::ObjectRef& object, bool show) {
    if (Object* o = object.Get()) o->SetActive(show);
}
// An empty reference counts as hidden, which lets WaitCloseAsync take one as a panel that is
// already closed.
bool Shown(const Title::ObjectRef& object) {
    Object* o = object.Get();
    return o && o->ActiveSelf();
}
void Decide() {
    if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
}
// The save runs on unobserved: its result is dropped, so the caller neither waits for it nor
// learns whether it worked.
void Save() {
    if (SystemManager* system = SystemManager::Current()) (void)system->SaveAsync();
}
void Banner(const char* place) {
    platform::PlatformServices::Ads().ShowBanner(place, platform::BannerPosition::Bottom);
}
void NoBanners() {
    platform::PlatformServices::Ads().DestroyBanners();
}

}  // namespace

void Title::Wire(Button* button, std::function<void()> action) {
    if (button) button->onClick.AddListener(std::move(action));
}

// Stores a Ref and not the raw pointer, so an entry whose button was destroyed turns empty and can
// be recognised later. Pushing the same button twice makes two entries, and each needs its own
// Pop.
void Title::Push(Button* button) {
    if (button) menuStacks.push_back(ButtonRef(*button));
}

void Title::Pop(Button* button) {
    // Each panel's entry goes once, whichever way the panel closed; dead entries go with it.
    std::erase_if(menuStacks, [](const ButtonRef& b) { return !b; });
    // Searches from the newest entry down, so with duplicates the most recent one goes. The button
    // need not be on top, and a button that was never pushed changes nothing.
    for (auto it = menuStacks.rbegin(); it != menuStacks.rend(); ++it)
        if (it->Get() == button) {
            // A reverse iterator's base lies one past its element, so the step forward is needed
            // to erase the match itself. With entries A, B and a match on B, it.base() is the end
            // and std::next(it).base() is B.
            menuStacks.erase(std::next(it).base());
            // The erase invalidates the iterators, so the loop must not go on.
            return;
        }
}

void Title::OnStart() {
    (void)StartAsync();
}

Task<> Title::StartAsync() {
    // Everything below reaches the system manager through Current(), so it has to exist before the
    // wiring and the first refresh.
    if (!SystemManager::IsInitialized()) co_await SystemManager::CreateIfNeededAsync();
    Log::Info("Title Start");
    Ref<Title> self(*this);
    (void)[](CancellationToken token)->Task<> {
        // Ads start a frame later in a task of their own, so the wiring below does not wait for
        // them. The token comes in as a parameter because a coroutine keeps parameters in its
        // frame, while captures would die with the temporary lambda.
        co_await NextFrame(token);
        PlatformBootstrap::StartAds();
    }
    (DestroyToken());
    // Code that goes through Instance() finds this title from here on, not while the system
    // manager is still being created.
    instance = self;
    if (SystemManager* system = SystemManager::Current()) {
        // The vertical free mode passes false before it loads its scene, so the title has to set
        // its own orientation again on return.
        system->SetOrientation(true);
        // A reward granted elsewhere changes the balance shown here.
        system->OnServerDataChanged.Subscribe(this, [this] { UpdateUI(); });
    }
    // The settings page's deletion dialog and name field reach the title through these.
    Settings::pushTitleMenu = [](Button& button) {
        // These hooks are static and can be called after this title is gone, so they look the
        // title up at call time and do not capture this.
        if (Title* title = Title::Instance()) title->Push(&button);
    };
    Settings::popTitleMenu = [](Button& button) {
        if (Title* title = Title::Instance()) title->Pop(&button);
    };
    Settings::onNameChanged = [] {
        if (Title* title = Title::Instance())
            if (SignWall* wall = title->uiParam.signWall.Get()) wall->ResetCreatedFlag();
    };
    WireButtons();
    (void)UpdateCancelAsync();
    // Comes after WireButtons, which gives the chopstick items their index and sets up the unlock
    // buttons that this refresh updates.
    UpdateUI();
}

// To be run once per title: listeners are added, not replaced, so a second run would make one
// press execute its handler twice.
void Title::WireButtons() {
    UIParam& ui = uiParam;
    auto load = [](const char* scene) {
        // Captures the bare pointer, so the scene name must outlive the button. String literals
        // do; the buffer of a temporary string would not.
        return [scene] {
            Decide();
            SceneManager::Load(scene);
        };
    };
    // Opening hides the title, shows the panel and pushes the panel's exit button. BackMenu clicks
    // that same button, so the back key and the pointer close the panel through one handler.
    Wire(ui.buttonChallenge.Get(), [this] {
        Decide();
        ShowTitle(false);
        Show(uiParam.objMenuChallenge, true);
        Push(uiParam.menuChallenge.buttonExit.Get());
    });
    Wire(ui.buttonFreeMode.Get(), load("GameFree"));
    Wire(ui.buttonFreeMode_V.Get(), [] {
        Decide();
        if (SystemManager* system = SystemManager::Current()) (void)system->SetOrientationAsync(false);
        SceneManager::Load("GameFreeVertical");
    });
    Wire(ui.buttonGameSettings.Get(), [this] {
        Decide();
        ShowTitle(false);
        // The panel must be visible before WaitCloseAsync starts, or the wait could find nothing
        // open and bring the title back over it. The deletion dialog is watched as well, so the
        // title stays hidden while either is up.
        Show(uiParam.objMenuGameSettings, true);
        (void)WaitCloseAsync(uiParam.objMenuGameSettings, uiParam.objSaveDelete, {});
        Push(uiParam.buttonExitGameSettings.Get());
    });
    if (Button* exit = ui.buttonExit.Get()) exit->GetObject().SetActive(true);
    auto quit = [] {
        Decide();
        // Calling an empty std::function throws, so where no quit action is set the press only
        // plays its sound.
        if (quitApplication) quitApplication();
    };
    Wire(ui.buttonExit.Get(), quit);
    Wire(ui.buttonQuit.Get(), quit);
    // No Pop here, because BackMenu opens the quit panel without pushing an entry for it.
    Wire(ui.buttonQuitReturn.Get(), [this] {
        Decide();
        Show(uiParam.objQuit, false);
        ShowTitle(true);
    });
    Wire(ui.buttonExitGameSettings.Get(), [this] {
        Decide();
        ShowTitle(true);
        Show(uiParam.objMenuGameSettings, false);
        Pop(uiParam.buttonExitGameSettings.Get());
    });
    Wire(ui.buttonOnline.Get(), [this] {
        Decide();
        ShowTitle(false);
        // The wait also covers the password and avatar panels, which can be up while the online
        // panel is hidden; without them the title would reappear behind them.
        Show(uiParam.objOnline, true);
        (void)WaitCloseAsync(uiParam.objOnline, uiParam.objPassword, uiParam.objAvatar);
        Push(uiParam.buttonExitOnline.Get());
    });
    Wire(ui.buttonExitOnline.Get(), [this] {
        Decide();
        if (SystemManager* system = SystemManager::Current()) {
            system->onlineMode = OnlineMode::None;
            system->SetMyNetID(0);
        }
        ShowTitle(true);
        Show(uiParam.objOnline, false);
        Pop(uiParam.buttonExitOnline.Get());
    });
    Wire(ui.buttonRanking.Get(), [this] {
        Decide();
        Show(uiParam.objMenuChallenge, false);
        Show(uiParam.objRanking, true);
        Show(uiParam.objMeatPoint, false);
        // The challenge menu's entry stays below this one, so the stack holds the challenge exit
        // and then the ranking exit. The back key therefore closes the ranking first.
        Push(uiParam.buttonExitRanking.Get());
    });
    Wire(ui.buttonExitRanking.Get(), [this] {
        Decide();
        ShowTitle(true);
        Show(uiParam.objRanking, false);
        Show(uiParam.objMeatPoint, true);
        // The ranking panel took the challenge menu's place and returns to the main menu: both go.
        Pop(uiParam.buttonExitRanking.Get());
        Pop(uiParam.menuChallenge.buttonExit.Get());
    });
    Wire(ui.buttonGacha.Get(), [this] {
        Decide();
        ShowTitle(false);
        Show(uiParam.objGacha, true);
        Banner("collection_bottom");
        Push(uiParam.buttonExitGacha.Get());
    });
    Wire(ui.buttonExitGacha.Get(), [this] {
        NoBanners();
        Decide();
        ShowTitle(true);
        Show(uiParam.objGacha, false);
        Pop(uiParam.buttonExitGacha.Get());
    });
    Wire(ui.buttonShop.Get(), [this] {
        Banner("shop_bottom");
        Decide();
        ShowTitle(false);
        Show(uiParam.objShop, true);
        Push(uiParam.buttonExitShop.Get());
    });
    Wire(ui.buttonExitShop.Get(), [this] {
        NoBanners();
        Decide();
        Show(uiParam.objShop, false);
        ShowTitle(true);
        Pop(uiParam.buttonExitShop.Get());
    });
    Wire(ui.menuChallenge.buttonScoreAttack.Get(), load("GameScore"));
    Wire(ui.menuChallenge.buttonTimeAttack.Get(), load("GameTimeAttack"));
    Wire(ui.menuChallenge.buttonCombo.Get(), load("GameCombo"));
    Wire(ui.menuChallenge.buttonGrillMaster.Get(), load("GameGrillMaster"));
    Wire(ui.menuChallenge.buttonBestFriend.Get(), load("GameBestFriend"));
    Wire(ui.menuChallenge.buttonExit.Get(), [this] {
        Decide();
        Show(uiParam.objMenuChallenge, false);
        ShowTitle(true);
        Pop(uiParam.menuChallenge.buttonExit.Get());
    });
    for (const Ref<UnlockButton>& unlock : ui.unlockButtons)
        if (UnlockButton* u = unlock.Get()) u->Initialize();
    UIParam::GachaMenu& gacha = ui.menuGacha;
    Wire(gacha.buttonGacha.Get(), [this] {
        // The banner goes for the length of the result page, and the result's exit handler puts it
        // back.
        NoBanners();
        if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SE_ID::Gacha, 1, 0, false);
        // Only the panel is hidden. Its exit entry stays on the stack, beneath the result's entry
        // that GachaAsync pushes, so back leads from the result to the lottery and then to the
        // title.
        Show(uiParam.objGacha, false);
        (void)GachaAsync(0);
    });
    Wire(gacha.gachaResult.buttonExit.Get(), [this] {
        Banner("collection_bottom");
        Decide();
        Show(uiParam.menuGacha.objGachaResult, false);
        Show(uiParam.objGacha, true);
        Pop(uiParam.menuGacha.gachaResult.buttonExit.Get());
    });
    Wire(gacha.buttonGachaRate.Get(), [this] {
        Decide();
        Show(uiParam.objGacha, false);
        Show(uiParam.menuGacha.objGachaRate, true);
        Push(uiParam.menuGacha.buttonGachaRateExit.Get());
    });
    Wire(gacha.buttonGachaRateExit.Get(), [this] {
        Decide();
        Show(uiParam.menuGacha.objGachaRate, false);
        Show(uiParam.objGacha, true);
        Pop(uiParam.menuGacha.buttonGachaRateExit.Get());
    });
    Wire(gacha.buttonGachaCollection.Get(), [this] {
        Decide();
        Show(uiParam.menuGacha.objGachaCollection, true);
        Show(uiParam.objGacha, false);
        Push(uiParam.menuGacha.buttonGachaCollectionExit.Get());
    });
    Wire(gacha.buttonGachaCollectionExit.Get(), [this] {
        Decide();
        SystemManager* system = SystemManager::Current();
        // Edits are uploaded when the page closes and only if the dirty flag is set, so several
        // edits go up as one write.
        if (system && system->IsDirtyInventory) (void)SaveInventoryAsync(DestroyToken());
        Show(uiParam.menuGacha.objGachaCollection, false);
        Show(uiParam.objGacha, true);
        Pop(uiParam.menuGacha.buttonGachaCollectionExit.Get());
    });
    Wire(ui.buttonSignWall.Get(), [this] { (void)OpenSignWallAsync(); });
    Wire(ui.buttonExitSignWall.Get(), [this] {
        if (Button* b = uiParam.buttonExitSignWall.Get()) b->GetObject().SetActive(false);
        ShowTitle(true);
        Show(uiParam.objMeatPoint, true);
        if (Animator* camera = uiParam.animatorCamera.Get()) camera->SetBool("bSignWallFlag", false);
        Pop(uiParam.buttonExitSignWall.Get());
    });
    Wire(ui.buttonCustom.Get(), [this] {
        Decide();
        ShowTitle(false);
        Show(uiParam.objCustom, true);
        Push(uiParam.buttonExitCustom.Get());
    });
    Wire(ui.buttonExitCustom.Get(), [this] {
        Decide();
        ShowTitle(true);
        Show(uiParam.objCustom, false);
        Save();
        Pop(uiParam.buttonExitCustom.Get());
    });
    Wire(ui.buttonAvatar.Get(), [this] {
        Decide();
        // Both switches happen in one handler, so the wait started with the online panel sees one
        // of the two open and keeps the title hidden.
        Show(uiParam.objOnline, false);
        Show(uiParam.objAvatar, true);
        if (AvatarMenuHook* menu = uiParam.menuAvatar.Get()) menu->Open();
        Push(uiParam.buttonExitAvatar.Get());
    });
    Wire(ui.buttonExitAvatar.Get(), [this] {
        Decide();
        Show(uiParam.objAvatar, false);
        Show(uiParam.objOnline, true);
        Save();
        Pop(uiParam.buttonExitAvatar.Get());
    });
    // An item's place in the list becomes the number it is initialised with, so reordering the
    // list changes which number each item gets. Empty slots keep their number unused.
    for (size_t i = 0; i < ui.menuCustom.chopSticks.size(); ++i)
        if (CustomItem* item = ui.menuCustom.chopSticks[i].Get()) item->Initialize(static_cast<int>(i));
}

Task<> Title::OpenSignWallAsync() {
    CancellationToken token = DestroyToken();
    Decide();
    SystemManager* system = SystemManager::Current();
    if (system) system->SetEnableLoadingIcon(true);
    // The wall is set up behind the loading icon before any panel changes, so the title stays in
    // view until the wall is ready.
    if (SignWall* wall = uiParam.signWall.Get()) co_await wall->SetupAsync();
    // The title may have been destroyed during the wait, and the lines below use its members.
    token.ThrowIfCancelled();
    // Looked up again because the pointer taken before the wait may no longer be valid.
    if (SystemManager* now = SystemManager::Current()) now->SetEnableLoadingIcon(false);
    ShowTitle(false);
    if (Button* b = uiParam.buttonExitSignWall.Get()) b->GetObject().SetActive(true);
    Show(uiParam.objMeatPoint, false);
    if (Animator* camera = uiParam.animatorCamera.Get()) camera->SetBool("bSignWallFlag", true);
    Push(uiParam.buttonExitSignWall.Get());
}

// Handles one step back per call: the newest panel closes, or with an empty stack the quit panel
// appears.
void Title::BackMenu() {
    if (!menuStacks.empty()) {
        Button* top = menuStacks.back().Get();
        if (!top) {
            // Dropping a dead entry uses up this press; the next press reaches the entry below.
            menuStacks.pop_back();  // a close button whose panel went away
            return;
        }
        // The entry is left in place, since the exit handler's own Pop removes it. If something
        // else lies over the button, the click is withheld and the stack stays as it was.
        if (GameUtils::CanPushButton(*top)) top->Click();
        return;
    }
    // The quit panel has no stack entry, so pressing back while it is open merely shows it again.
    if (uiParam.objQuit) {
        ShowTitle(false);
        Show(uiParam.objQuit, true);
    }
}

// Bound to the destroy token and not to the object being active, because ShowTitle(false)
// deactivates the title's own object while panels still need the back input.
Task<> Title::UpdateCancelAsync() {
    CancellationToken token = DestroyToken();
    while (!token.IsCancelled()) {
        if (qz::input::InputDeviceState::GetKeyDown(qz::input::InputDeviceState::Key::Escape)) BackMenu();
        qz::input::InputManager* input = qz::input::InputManager::Instance();
        if (input && input->GetButtonDown(qz::input::ButtonID::B, 0)) {
            if (EventSystem* events = EventSystem::Current()) events->SetSelected(nullptr);
            // The first open panel in this chain is the one that closes, so one press goes back
            // one level. The password panel comes first because it leads to the online menu and
            // not to the title.
            if (Shown(uiParam.objPassword)) {
                Show(uiParam.objPassword, false);
                Show(uiParam.objOnline, true);
            } else if (Shown(uiParam.objOnline)) {
                // As the online menu's own exit does: a guest mode left set would start the next solo
                // game online.
                Show(uiParam.objOnline, false);
                if (SystemManager* system = SystemManager::Current()) {
                    system->onlineMode = OnlineMode::None;
                    system->SetMyNetID(0);
                }
                Pop(uiParam.buttonExitOnline.Get());
                ShowTitle(true);
            } else if (Shown(uiParam.objMenuGameSettings)) {
                Show(uiParam.objMenuGameSettings, false);
                Pop(uiParam.buttonExitGameSettings.Get());
                Save();
                ShowTitle(true);
            } else if (Shown(uiParam.objMenuChallenge)) {
                Show(uiParam.objMenuChallenge, false);
                Pop(uiParam.menuChallenge.buttonExit.Get());
                ShowTitle(true);
            }
        }
        co_await NextFrame(token);
    }
}

// Brings the title back once none of the three panels is visible, whoever closed them. The
// references are taken by value because the task outlives the call that started it.
Task<> Title::WaitCloseAsync(ObjectRef obj, ObjectRef obj2, ObjectRef obj3) {
    CancellationToken token = DestroyToken();
    co_await WaitWhile([=] { return Shown(obj) || Shown(obj2) || Shown(obj3); }, token);
    ShowTitle(true);
}

// Can be repeated at will, as it only copies cached values into widgets. Start-up, server data
// changes, finished draws and unlock attempts lead here.
void Title::UpdateUI() {
    SystemManager* system = SystemManager::Current();
    if (!system) return;
    const NetDataCache& cache = system->netDataCache;
    for (const Ref<UnlockButton>& unlock : uiParam.unlockButtons)
        if (UnlockButton* u = unlock.Get()) u->UpdateUI();
    if (Button* draw = uiParam.menuGacha.buttonGacha.Get())
        draw->SetInteractable(system->CommonData && cache.meatPoint >= system->CommonData->GetInt(210));
    if (Label* points = uiParam.textMeatPoint.Get()) points->SetText(std::to_string(cache.meatPoint));
    if (Label* count = uiParam.menuGacha.textCollectionCount.Get()) {
        // An unloaded table counts as zero rows. With 12 kinds held and 80 rows the label reads
        // 12/80.
        size_t rows = system->GachaData ? system->GachaData->datas.size() : 0;
        count->SetText(std::to_string(cache.GetInventoryHasCount()) + "/" + std::to_string(rows));
    }
    for (const Ref<CustomItem>& item : uiParam.menuCustom.chopSticks)
        if (CustomItem* c = item.Get()) c->UpdateUI();
}

// Returns a pointer into the loaded table, so it is good only while that table stays in place, or
// null when there is no table or nothing was drawn.
const SD_GachaData::Data* Title::LotteryGacha() const {
    SystemManager* system = SystemManager::Current();
    if (!system || !system->GachaData) return nullptr;
    std::vector<Rate::LotData> lots;
    // One lot per row in table order, so the drawn index is also the row index. With rates 70, 25
    // and 5, index 2 means the third row; skipping a row here would shift the later ones.
    for (const SD_GachaData::Data& row : system->GachaData->datas)
        lots.emplace_back(static_cast<float>(row.GACHA_RATE));
    std::optional<int> drawn = Rate::Lottery(lots);
    return drawn ? &system->GachaData->datas[static_cast<size_t>(*drawn)] : nullptr;
}

Task<> Title::GachaAsync(int) {
    CancellationToken token = DestroyToken();
    UIParam::GachaMenu::GachaResult& result = uiParam.menuGacha.gachaResult;
    // The result page and its exit entry come before the draw, so the player can still leave the
    // page when no row is drawn and the task ends early.
    Push(result.buttonExit.Get());
    Show(uiParam.menuGacha.objGachaResult, true);
    SystemManager* system = SystemManager::Current();
    const SD_GachaData::Data* row = LotteryGacha();
    if (!system || !row) co_return;
    // The cache gets the item before the server is told. The row pointer is used only up to the
    // first wait, so a later table change cannot affect it.
    int32_t count = system->netDataCache.AddInventory(row->ID);
    if (Animator* animator = result.animator.Get()) {
        animator->SetInteger("iRare", row->RARE);
        // AddInventory's result is used as the number now held, so 1 marks the first copy and 2 or
        // more a repeat.
        animator->SetBool("bNewFlag", count == 1);
    }
    if (Image* icon = result.icon.Get())
        if (AtlasManagerKM* atlas = AtlasManagerKM::Instance())
            if (const Sprite* sprite = atlas->GetGachaSprite(row->ICON)) icon->sprite = *sprite;
    if (Label* name = result.textName.Get()) name->SetText(TextUtils::GetTextGacha(row->ID));
    if (Label* num = result.textNum.Get()) num->SetText(std::to_string(count));
    if (!co_await system->BuyInventoryAsync("[Gacha] 在庫の更新に失敗したため、サーバーの値を取り直す: ",
                                            token))
        if (SystemManager* now = SystemManager::Current()) co_await now->ResyncAfterFailureAsync(token);
    // Goes through Instance() because this title may have gone during the upload.
    if (Title* title = Title::Instance()) title->UpdateUI();
}

Task<> Title::SaveInventoryAsync(CancellationToken token) {
    SystemManager* system = SystemManager::Current();
    if (!system || !system->netDataCache.inventoryData) co_return;
    // Cleared before the upload, so an edit made while it runs sets the flag again and is not
    // lost. Failure and cancellation both set it back, which leaves the edits for the next time
    // the collection closes.
    system->IsDirtyInventory = false;
    try {
        co_await PlayfabManagerEx::UpdateInventory(PlayfabManager::Instance(),
                                                   *system->netDataCache.inventoryData, false, token);
    } catch (const OperationCancelled&) {
        if (SystemManager* now = SystemManager::Current()) now->IsDirtyInventory = true;
    } catch (const std::exception& error) {
        if (SystemManager* now = SystemManager::Current()) now->IsDirtyInventory = true;
        Log::Warning("[Collection] 在庫の保存に失敗: {}", ErrorTypeName(error));
    }
}

// The title takes precedence; the game scene's back action runs only when no title exists, and
// with neither the click does nothing.
void OnClickBG::OnClick() {
    if (Title* title = Title::Instance()) {
        title->BackMenu();
        return;
    }
    if (gameBackMenu) gameBackMenu();
}

}  // namespace qz
