/*
 * Runs a grilling scene from start-up to the return to the title. StartupAsync connects, brings in
 * the players and sets isInitialized last; until then OnStep does nothing. OnStep looks at the
 * network before the game, and hands a finished game to the result board or to the online table.
 * The static questions about the kind of play read the chosen online mode and the running network
 * separately, because the two can disagree. The list kept by AddMeat and SubMeat decides when
 * smoke and sizzle run, and leaving goes through ExitToTitle, which acts once.
 */
#include "match/GameManager.h"

#include <algorithm>

#include "backend/WorldMeatCounter.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/replication/NetworkManager.h"
#include "engine/replication/NetworkObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "foundation/core/ResourceManager.h"
#include "foundation/platform/PlatformServices.h"
#include "match/cursor/Cursor.h"
#include "match/modes/GameController_Free.h"
#include "net/SessionManager.h"
#include "shell/app/AppServices.h"
#include "shell/menus/MenuPause.h"
#include "shell/menus/Result.h"
#include "shell/online/FreeMultiExitDialog.h"
#include "shell/title/Title.h"
#include "shell/util/GameUtils.h"

namespace qz {

using namespace engine;

// ---- Kinds of play ----

net::NetworkManager* GameManager::NetworkFrameworkManager() {
    // Only a session manager that exists already counts: this is asked every frame.
    if (network::SessionManager::IsEmpty()) return nullptr;
    return network::SessionManager::Instance()->NetworkFrameworkManager();
}

bool GameManager::NetIsServer() {
    net::NetworkManager* framework = NetworkFrameworkManager();
    return framework && framework->IsServerStarted();
}

bool GameManager::ServerHasGuests() {
    net::NetworkManager* framework = NetworkFrameworkManager();
    if (!framework || !framework->IsServerStarted()) return false;
    // The host's own connection can stand in this list too; it is skipped by its id, so a host
    // alone at the table gets false.
    for (const auto& [id, connection] : framework->Server().Clients())
        if (id != net::HostClientId && connection && connection->IsActive()) return true;
    return false;
}

bool GameManager::NetIsClient() {
    net::NetworkManager* framework = NetworkFrameworkManager();
    return framework && framework->IsClientStarted();
}

OnlineMode GameManager::CurrentOnlineMode() {
    const SystemManager* system = SystemManager::Current();
    return system ? system->onlineMode : OnlineMode::None;
}

bool GameManager::IsBattleMode() {
    const OnlineMode mode = CurrentOnlineMode();
    return mode == OnlineMode::Quick || mode == OnlineMode::Friend_Host || mode == OnlineMode::Friend_Client;
}

// Asks only which mode was chosen, not whether a network runs; without the application the mode is
// None and the answer is true.
bool GameManager::NetIsSinglePlayer() {
    return !OnlineModeSelected();
}

// Stricter than NetIsSinglePlayer: a running network also rules it out, even when no online mode
// was chosen.
bool GameManager::IsStandaloneSession() {
    if (SystemManager::IsInitialized() && OnlineModeSelected()) return false;
    return !NetIsRunning();
}

bool GameManager::IsBattleMatchingWait() const {
    return isMatchWait && IsBattleMode();
}

bool GameManager::PauseMenuOpen() const {
    const MenuPause* menu = menuPause.Get();
    return (menu && menu->IsActive()) || (screens.pauseMenuOpen && screens.pauseMenuOpen());
}

bool GameManager::ResultShowing() const {
    const Result* board = result.Get();
    return board && board->IsActive();
}

bool GameManager::IsResultPhase() const {
    return isGameOver || ResultShowing();
}

bool GameManager::CanInput() const {
    if (!isInitialized || isGameOver) return false;
    if (ResultShowing() || PauseMenuOpen()) return false;
    // The screen hooks are optional, and calling an empty std::function throws, so each is tested
    // before it is called.
    if (screens.countdownActive && screens.countdownActive()) return false;
    if (FreeMultiExitDialog::IsOpen()) return false;
    return !MatchServices::IsPause();
}

// Unlike CanInput, this stays true after the game is over and while the result board shows.
bool GameManager::CanAdjustVRTable() const {
    if (!isInitialized) return false;
    if (PauseMenuOpen() || FreeMultiExitDialog::IsOpen()) return false;
    return !(screens.countdownActive && screens.countdownActive());
}

int32_t GameManager::GetMeatPoint() const {
    return gameController ? gameController->GetMeatPoint() : 0;
}

// ---- Life ----

void GameManager::OnCreated() {
    // In single play the scene's networked objects run as plain local objects.
    if (!IsStandaloneSession()) return;
    int changed = 0;
    // Objects already offline or already spawned by a session are left as they are, and the logged
    // count leaves them out.
    for (Object* object : World::AllObjects())
        if (auto* networked = object->GetComponent<net::NetworkObject>();
            networked && !networked->IsOffline() && !networked->IsSpawned()) {
            networked->SetOffline(true);
            ++changed;
        }
    if (changed > 0) Log::Info("[GameplaySpawn] {} networked objects of the scene run standalone.", changed);
}

void GameManager::OnStart() {
    StartupAsync().Forget();
}

// The order matters: the application first, then the connection, the players, the counters, the
// pause menu and the mode, and last the countdown. Each step may use what the earlier ones set up.
Task<> GameManager::StartupAsync() {
    instance = Ref<GameManager>(this);
    IMatch::SetCurrent(this);
    // A click beside a panel of the match acts as the back key.
    OnClickBG::gameBackMenu = [] {
        if (GameManager* manager = Instance()) manager->BackMenu();
    };
    const CancellationToken token = DestroyToken();
    Log::Warning("[NetworkStatus] GameManager started. mode={}, statusLabelAssigned={}",
                 SystemManager::Current() ? std::to_string(static_cast<int>(CurrentOnlineMode())) : "",
                 false);
    // A table inside the application waits for its start-up; a table built on its own starts at once.
    if (!SystemManager::IsInitialized() && Assets::IsRegistered(SystemManager::TemplateAddress))
        co_await SystemManager::CreateIfNeededAsync();
    // The manager may have been destroyed during the wait; throwing here ends the start-up before
    // it touches members again.
    token.ThrowIfCancelled();
    SpawnGachaModelsAsync().Forget();

    // Linked to the destroy token, so the connection attempt ends with the manager, while
    // ExitSequenceAsync can also cancel it alone.
    connectCts = std::make_unique<CancellationSource>(CancellationSource::Linked({token}));
    if (OnlineModeSelected()) {
        // Only the free table waits for a match; a battle scene is the match.
        isMatchWait = dynamic_cast<GameController_Free*>(gameController.Get()) != nullptr;
        if (isMatchWait && buttonMatchingCancel) {
            // The button may outlive the manager, so the listener holds a Ref and looks it up at
            // the click.
            Ref<GameManager> self(*this);
            buttonMatchingCancel->onClick.AddListener([self] {
                if (GameManager* manager = self.Get()) manager->ExitToTitle();
            });
            buttonMatchingCancel->GetObject().SetActive(true);
        }
        if (onlineTable)
            co_await onlineTable->ConnectAsync(*this, connectCts->Token());
        else
            isNetInitialized = true;
        // Start-up goes no further until the flag is set. This class sets it only when there is no
        // online table; otherwise it has to come from the online side.
        co_await WaitUntil([this] { return isNetInitialized; }, token);
    }
    token.ThrowIfCancelled();

    if (NetIsSinglePlayer() && buttonPause) {
        buttonPause->GetObject().SetActive(true);
        buttonPause->onClick.AddListener([this] {
            if (MenuPause* menu = menuPause.Get(); menu && !menu->IsActive()) menu->SetPause(true, true);
        });
    }

    if (OnlineModeSelected() && onlineTable)
        co_await onlineTable->SpawnPlayersAsync(*this, token);
    else if (IsStandaloneSession())
        SpawnStandaloneCursor();

    // Reset after the waits, so whatever was counted while the players were connecting does not
    // enter the match.
    burn_count = 0;
    raw_eat = 0;
    onPanMeats.clear();
    if (MenuPause* menu = menuPause.Get()) {
        Ref<GameManager> self(*this);
        menu->Initialize([self](bool isPause, bool withControllEffect) {
            if (GameManager* manager = self.Get()) manager->OnPause(isPause, withControllEffect);
        });
    }
    if (gameController) {
        // The mode is initialised before it is asked about a countdown, and the countdown is
        // waited out before play opens.
        gameController->Initialize();
        if (gameController->IsEnableCountdown() && screens.countdownShowAsync)
            co_await screens.countdownShowAsync();
    }
    // OnStep, CanInput and CanAdjustVRTable refuse until this is set, so it comes after everything
    // they rely on.
    isInitialized = true;
}

// Puts the model of slot i at place i and stops at the shorter of the two lists. Slots {5, -1, 8}
// with two places load one model, for row 5 at the first place: -1 is an empty slot and 8 has no
// place. StartupAsync does not wait for it.
Task<> GameManager::SpawnGachaModelsAsync() {
    const CancellationToken token = DestroyToken();
    const SystemManager* system = SystemManager::Current();
    if (gachaModelSpawners.empty() || !system || !system->GachaData) co_return;
    const std::optional<InventoryData>& inventory = system->netDataCache.inventoryData;
    if (!inventory || !inventory->collection_slots) co_return;
    core::ResourceManager* resources = core::ResourceManager::Instance();
    if (!resources) co_return;
    // A copy: the slots may change while the models load.
    const std::vector<int32_t> slots = *inventory->collection_slots;
    // Holding the catalogue here keeps the row pointers valid across the waits, even if the
    // application replaces its own.
    const std::shared_ptr<const SD_GachaData> catalogue = system->GachaData;
    for (size_t i = 0; i < slots.size() && i < gachaModelSpawners.size(); ++i) {
        if (slots[i] < 0) continue;
        const SD_GachaData::Data* row = catalogue->GetData(slots[i]);
        // Looked up again in each round, because a place can disappear while the previous model
        // loads.
        Transform* place = gachaModelSpawners[i].Get();
        if (!row || !place) continue;
        co_await resources->InstantiateAsync(row->MODEL, place, false, token);
        token.ThrowIfCancelled();
    }
}

bool GameManager::HasDirectMeatInteractor() {
    for (Object* object : World::AllObjects()) {
        if (!object->ActiveInHierarchy()) continue;
        for (const auto& component : object->Components())
            if (component->IsActiveAndEnabled() && dynamic_cast<IDirectMeatInteractor*>(component.get()))
                return true;
    }
    return false;
}

void GameManager::SpawnStandaloneCursor() {
    if (!cursorTemplate) {
        Log::Error("[GameplaySpawn] The cursor template is not assigned on GameManager.");
        return;
    }
    // An active direct interactor in the scene takes the cursor's place, so none is spawned.
    if (HasDirectMeatInteractor()) return;
    Object& spawned = cursorTemplate->Instantiate();
    // Must come before InitializeStandalone: without a session these objects have to run as local
    // ones.
    for (auto* networked : spawned.GetComponentsInChildren<net::NetworkObject>(true))
        networked->SetOffline(true);
    Cursor* cursor = spawned.GetComponentInChildren<Cursor>(true);
    if (!cursor) {
        Log::Error("[GameplaySpawn] The cursor template must contain a Cursor.");
        spawned.Destroy();
        return;
    }
    if (gameController && gameController->GetLeaderBoardId().empty()) cursor->SetEndress();
    // Both values are static members of Cursor and are filled in before it initialises; without
    // the application they keep what they held.
    if (const SystemManager* system = SystemManager::Current()) {
        if (system->SaveData && system->SaveData->settings)
            Cursor::savedChopStickId = system->SaveData->settings->chopStickId;
        Cursor::nickName = system->GetNickName();
    }
    cursor->InitializeStandalone();
    standaloneCursor = Ref<Cursor>(cursor);
    Log::Info("[GameplaySpawn] Standalone cursor created for single player.");
}

void GameManager::OnDestroyed() {
    StopSizzle();
    if (onlineTable) onlineTable->Unregister(*this);
    connectCts.reset();
    // The next scene's manager may have registered already, so both pointers are cleared only
    // while they still name this one.
    if (IMatch::Current() == this) IMatch::SetCurrent(nullptr);
    if (instance.Identity() == static_cast<const Lifetime*>(this)) instance = nullptr;
}

// ---- Frame loop ----

void GameManager::OnStep() {
    if (!isInitialized) return;
    // Runs ahead of the game-over check, so the online table keeps being stepped after the match
    // has ended.
    if (onlineTable && NetIsRunning()) onlineTable->FrameStep(*this);

    if (isMatchWait || isDissconnect) {
        // A shared free table that has connected is left through its own question instead.
        const OnlineMode mode = CurrentOnlineMode();
        const bool freeMulti = mode == OnlineMode::FreeMulti_Quick || mode == OnlineMode::FreeMulti_Host ||
                               mode == OnlineMode::FreeMulti_Client;
        const bool canExit =
            onlineTable && onlineTable->CanExitMatching(*this) && !(freeMulti && isNetInitialized);
        if (canExit && (MatchServices::PlusOrMinusDown() || MatchServices::EscapeDown())) {
            ExitToTitle();
            return;
        }
    } else if (OnlineModeSelected() && (!NetIsRunning() || (NetIsServer() && !ServerHasGuests()))) {
        // The table went away under this player, or every other player left the host alone at it: back to
        // the title. A failure notice already on the status line shows its time first and leaves itself.
        if (!(onlineTable && onlineTable->IsHandlingConnectFailure(*this))) {
            // Sends later frames into the branch above, so the lost table is not handled again
            // while the exit is under way.
            isDissconnect = true;
            ExitToTitle();
            return;
        }
    }
    // Stands below the network checks, so a connection lost after the end of the match is still
    // noticed.
    if (isGameOver) return;

    const bool over = gameController && gameController->IsGameOver();
    if (!over) {
        if (NetIsSinglePlayer()) {
            // With both keys down in one frame the back key wins, and the pause does not toggle as
            // well.
            if (MatchServices::EscapeDown())
                BackMenu();
            else if (MatchServices::PlusOrMinusDown())
                TogglePause();
        }
        // Called on paused frames too; nothing here holds the mode back during a pause.
        if (gameController) gameController->UpdateGame();
        return;
    }
    if (NetIsSinglePlayer()) {
        // Set before the board is filled, so later frames return early and OnResult is not called
        // again from here.
        isGameOver = true;
        if (!ResultShowing()) {
            const int32_t score = gameController->OnResult();
            std::string board = gameController->GetLeaderBoardId();
            const std::array<int, 4> details = gameController->GenerateRankingDetail();
            const bool isTime = gameController->IsResultTime();
            const int32_t meatPoint = gameController->GetMeatPoint();
            if (Result* shown = result.Get())
                shown->Show(std::move(board), score, std::vector<int32_t>(details.begin(), details.end()),
                            isTime, meatPoint);
        }
    } else if (onlineTable) {
        // isGameOver is not set here, so this repeats every frame the mode reports the end, until
        // EnterOnlineResult sets the flag.
        onlineTable->OnGameOver(*this);
    }
}

// ---- Pause and back ----

void GameManager::OnPause(bool isPause, bool withControllEffect) {
    MatchServices::SetPause(isPause);
    if (MenuPause* menu = menuPause.Get()) menu->GetObject().SetActive(isPause);
    // Smoke follows the sizzle: with no sizzle running, or with the flag off, both are left as
    // they are.
    if (sizzling && withControllEffect) {
        if (isPause) {
            sizzling->Pause();
            if (ptcSmoke) ptcSmoke->Pause();
        } else {
            sizzling->Resume();
            if (ptcSmoke) ptcSmoke->Play();
        }
    }
}

void GameManager::TogglePause() {
    engine::input::InputSystem::Main().SetPointerVisible(false);
    // Through the menu, so that its banners and its entry on the back stack come and go with it.
    if (MenuPause* menu = menuPause.Get())
        menu->SetPause(!menu->IsActive(), true);
    else
        OnPause(!MatchServices::IsPause(), true);
}

void GameManager::BackMenu() {
    while (!menuStacks.empty() && !menuStacks.back()) menuStacks.pop_back();
    // An open panel takes the back key even when its close button cannot be pushed, so the pause
    // menu does not open beneath it.
    if (!menuStacks.empty()) {
        // Only a close button the player could reach: nothing else lies over it.
        Button& top = *menuStacks.back();
        if (top.GetObject().ActiveInHierarchy() && GameUtils::CanPushButton(top)) top.Click();
        return;
    }
    TogglePause();
}

// Panels may close out of order, so the entry is searched from the newest down and can be taken
// from the middle. If a button was pushed twice, one entry goes.
void GameManager::PopMenu(Button& close) {
    std::erase_if(menuStacks, [](const Ref<Button>& entry) { return !entry; });
    for (auto it = menuStacks.rbegin(); it != menuStacks.rend(); ++it)
        if (it->Get() == &close) {
            // base() of a reverse iterator points one element further on, hence the step first:
            // for a match at index 1, it.base() is index 2 and std::next(it).base() is index 1.
            menuStacks.erase(std::next(it).base());
            return;
        }
}

// ---- Eaten pieces ----

void GameManager::AddScore(int type, Meat::Grade grade, int add, int eat_pos_id, int input_level) {
    // While a battle still waits for its opponent, eaten pieces stay out of the achievement and
    // the eaten-meat count, but the mode is told of them all the same.
    const bool wait = IsBattleMatchingWait();
    if (grade == Meat::Grade::Grade_Raw && !wait) {
        raw_eat = GameControllerBase::Increment(raw_eat);
        if (raw_eat == 100) SetAchievement("raw100");
    }
    if (!wait) WorldMeatCounter::AddEaten(true, NetIsSinglePlayer());
    if (gameController) gameController->AddScore(type, grade, add, eat_pos_id, input_level);
}

void GameManager::NotifyMeatDropped(Meat* meat) {
    if (gameController) gameController->OnMeatDropped(meat);
}

// ---- Grill effects ----

void GameManager::AddMeat(Meat& meat) {
    const Ref<Meat> ref(meat);
    // A piece already listed changes nothing: no second entry, no new puff of smoke.
    if (std::find(onPanMeats.begin(), onPanMeats.end(), ref) != onPanMeats.end()) return;
    // Pieces gone or on their way out are dropped first, so they do not use up the limit and push
    // out a live one.
    std::erase_if(onPanMeats, [](const Ref<Meat>& m) { return !m || m->GetObject().IsBeingDestroyed(); });
    // Makes room for the newcomer: with 29 listed the oldest is finished, leaving 28, and the new
    // piece brings it back to 29. The entry is removed before Done runs, so the loop moves on even
    // if Done never calls SubMeat.
    while (static_cast<int>(onPanMeats.size()) >= MaxOnPan) {
        Ref<Meat> oldest = onPanMeats.front();
        onPanMeats.erase(onPanMeats.begin());
        if (oldest) oldest->Done();
    }
    onPanMeats.push_back(ref);
    // After closing, pieces are still listed, but they make no smoke or sound.
    if (grillClosed) return;
    PlaySmokeOneShot(meat.GetTransform().Position());
    if (ptcSmoke) {
        if (!ptcSmoke->GetObject().ActiveSelf()) ptcSmoke->GetObject().SetActive(true);
        ptcSmoke->Play();
    }
    // One loop serves the whole grate; it starts with the first piece and SubMeat stops it with
    // the last.
    if (!sizzling) sizzling = MatchServices::PlayLoop(SE_ID::Sizzling);
}

void GameManager::SubMeat(Meat& meat) {
    const Ref<Meat> ref(meat);
    std::erase(onPanMeats, ref);
    std::erase_if(onPanMeats, [](const Ref<Meat>& m) { return !m; });
    if (!onPanMeats.empty()) return;
    if (ptcSmoke) ptcSmoke->Stop();
    StopSizzle();
}

void GameManager::AddBurn(Meat& meat) {
    if (!IsBattleMatchingWait()) {
        burn_count = GameControllerBase::Increment(burn_count);
        // Tested for equality, so the achievement is asked for at the twentieth burn and not at
        // each one after it.
        if (burn_count == 20) SetAchievement("burn20");
    }
    if (grillClosed) return;
    if (ptcFire) {
        if (!ptcFire->GetObject().ActiveSelf()) ptcFire->GetObject().SetActive(true);
        // A single flare is shared by all pieces, so a new burn moves it away from the last one.
        ptcFire->GetTransform().SetPosition(meat.GetTransform().Position());
        MatchServices::PlaySE(SE_ID::Fireup);
        ptcFire->Play();
    } else {
        MatchServices::PlaySE(SE_ID::Fireup);
    }
}

void GameManager::PlaySmokeOneShot(Vec3 position) {
    if (!ptcSmokeOneShot) return;
    if (!ptcSmokeOneShot->GetObject().ActiveSelf()) ptcSmokeOneShot->GetObject().SetActive(true);
    ptcSmokeOneShot->GetTransform().SetPosition(position);
    // Stopped before it plays, so a puff still running from another piece starts over at the new
    // position.
    ptcSmokeOneShot->Stop(true);
    ptcSmokeOneShot->Play();
}

void GameManager::CloseGrill() {
    // Nothing sets this back, so the grill stays quiet until the scene is loaded again.
    grillClosed = true;
    if (ptcSmoke) ptcSmoke->Stop();
    StopSizzle();
}

void GameManager::StopSizzle() {
    if (sizzling) sizzling->Stop();
    // AddMeat and IsSizzling go by the pointer; a stopped loop left here would keep the next piece
    // silent.
    sizzling = nullptr;
}

void GameManager::SetAchievement(const char* key) {
    if (SystemManager::Current())
        if (AchievementManager* achievements = AchievementManager::Instance())
            achievements->SetAchievement(key, true);
}

// ---- Leaving ----

void GameManager::RunSceneTransition(std::function<void()> load) {
    // The hook receives the load itself and has to call it, or the scene does not change.
    if (SceneTransitionOverride)
        SceneTransitionOverride(std::move(load));
    else
        load();
}

void GameManager::Replay() {
    // Copied by value into the lambdas, because a transition may run them after this manager is
    // gone.
    const std::string scene = SceneManager::ActiveName();
    if (IsStandaloneSession()) {
        RunSceneTransition([scene] { SceneManager::Load(scene); });
    } else if (NetIsServer()) {
        // The host takes every connection along.
        RunSceneTransition([scene] {
            if (!network::SessionManager::IsEmpty())
                network::SessionManager::Instance()->LoadGlobalSceneAsync(scene, true, {}).Forget();
        });
    } else {
        Log::Warning("[MenuPause] Retry is only available to the host during an online session.");
    }
}

void GameManager::ExitToTitle() {
    // The cancel button, the keys and a lost table can all ask to leave; the first one wins and
    // the flag is not cleared.
    if (isExitingToTitle) return;
    ExitSequenceAsync().Forget();
}

Task<> GameManager::ExitSequenceAsync() {
    isExitingToTitle = true;
    platform::PlatformServices::Ads().DestroyBanners();
    if (SystemManager* system = SystemManager::Current()) {
        // From here on no online mode counts as chosen, so OnStep does not take the closing
        // network for a lost table while LeaveAsync runs.
        system->onlineMode = OnlineMode::None;
        system->SetMyNetID(0);
        system->SetMySeatIndex(0);
        system->SaveAsync().Forget();
    }
    WorldMeatCounter::SyncAsync({}).Forget();
    // A connection still being made is given up before the table is left.
    if (connectCts) connectCts->Cancel();
    // The pause belongs to MatchServices and not to this scene, so it would otherwise follow the
    // player to the title.
    MatchServices::SetPause(false);
    if (onlineTable) co_await onlineTable->LeaveAsync();
    // Tweens may still point at objects of this scene, so they end before the load takes those
    // away.
    Tween::CancelAll();
    // With no hook and no registered title scene, the player stays in this one.
    if (TitleLoadOverride)
        TitleLoadOverride();
    else if (SceneManager::IsRegistered("Title"))
        SceneManager::Load("Title");
}

}  // namespace qz
