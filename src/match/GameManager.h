// The conductor of a grilling scene. It waits for the application, hands over to the online flows when
// an online table is chosen, creates the player's chopstick cursor, initialises the mode and shows the
// countdown; then each frame it watches the network and the match-wait keys, asks the mode whether the
// game is over, handles back and pause in single play and lets the mode advance. It owns the grill's
// shared effects (smoke, sizzle, flare) and the list of pieces on the grate, and passes every eaten
// piece on to the mode and the eaten-meat count.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/replication/NetworkManager.h"
#include "engine/scene/Template.h"
#include "engine/ui/Selectable.h"
#include "match/IOnlineTable.h"
#include "match/MatchServices.h"
#include "match/meat/Meat.h"
#include "match/modes/GameControllerBase.h"
#include "shell/IMatch.h"
#include "shell/app/SystemManager.h"

namespace qz {

class Cursor;
class MenuPause;
class Result;

// The scene's 3-2-1 before the match, and a pause screen of the presentation's own (the headset's) beside
// the pause menu; each holds play while it shows, and is reached through these so that the manager can
// ask without knowing it.
struct MatchScreens {
    std::function<engine::Task<>()> countdownShowAsync;
    std::function<bool()> countdownActive, pauseMenuOpen;
};

class GameManager : public engine::Component, public IMatch {
public:
    static constexpr const char* SERVER_VERSION = "3";
    static constexpr int MaxOnPan = 29;

    // ---- Scene data ----
    engine::Ref<GameControllerBase> gameController;
    std::shared_ptr<engine::Template> cursorTemplate;
    engine::Ref<engine::ParticleSystem> ptcSmoke, ptcSmokeOneShot, ptcFire;
    engine::Ref<MenuPause> menuPause;
    engine::Ref<Result> result;                        // the single-player result board
    engine::Ref<engine::Button> buttonMatchingCancel;  // shown while an online table waits for a match
    engine::Ref<engine::Button> buttonPause;
    // Where the player's collection stands on the table, a place for each slot (may be none).
    std::vector<engine::Ref<engine::Transform>> gachaModelSpawners;
    MatchScreens screens;
    int playerNum = 1;

    // ---- State ----
    static GameManager* Instance() { return instance.Get(); }
    bool IsInitialized() const { return isInitialized; }
    bool IsGameOver() const { return isGameOver; }
    bool IsExitingToTitle() const { return isExitingToTitle; }
    // The online result is up: the match is over here and the grill falls silent.
    void EnterOnlineResult() {
        isGameOver = true;
        StopSizzle();
    }
    bool IsBattleMatchingWait() const;
    bool IsResultPhase() const;
    bool CanInput() const;
    bool CanAdjustVRTable() const;
    const std::vector<engine::Ref<Meat>>& OnPanMeats() const { return onPanMeats; }
    int BurnCount() const { return burn_count; }
    bool IsSizzling() const { return sizzling != nullptr; }

    // Which kind of play runs. Without an online table every session is standalone.
    static engine::net::NetworkManager* NetworkFrameworkManager();
    static bool NetIsServer();
    static bool NetIsClient();
    static bool NetIsRunning() { return NetIsServer() || NetIsClient(); }
    // Whether this machine hosts and at least one other player's connection is still there.
    static bool ServerHasGuests();
    static bool NetIsSinglePlayer();
    static bool IsStandaloneSession();

    // ---- Operations ----
    int32_t GetMeatPoint() const override;
    void OnPause(bool isPause, bool withControllEffect) override;
    void BackMenu();
    void AddScore(int type, Meat::Grade grade, int add, int eat_pos_id, int input_level);
    void NotifyMeatDropped(Meat* meat);
    void AddMeat(Meat& meat);
    void SubMeat(Meat& meat);
    void AddBurn(Meat& meat);
    void PlaySmokeOneShot(engine::Vec3 position);
    void CloseGrill();
    void ExitToTitle() override;
    // Loads this scene again, through the scene-change hook when one is set.
    void Replay() override;
    void PushMenu(engine::Button& close) override {
        menuStacks.push_back(engine::Ref<engine::Button>(close));
    }
    void PopMenu(engine::Button& close) override;

    // Hooks of the headset layer: a title load of its own, and a wrap around every scene change.
    static inline std::function<void()> TitleLoadOverride;
    static inline std::function<void(std::function<void()>)> SceneTransitionOverride;
    static void RunSceneTransition(std::function<void()> load);
    // The online side; none in single play.
    static inline std::shared_ptr<IOnlineTable> onlineTable;

    static bool HasDirectMeatInteractor();
    void SpawnStandaloneCursor();

    // The online mode the application chose (none without the application).
    static OnlineMode CurrentOnlineMode();
    static bool OnlineModeSelected() { return CurrentOnlineMode() != OnlineMode::None; }
    static bool IsBattleMode();
    bool isNetInitialized = false;

protected:
    void OnCreated() override;
    void OnStart() override;
    void OnStep() override;
    void OnDestroyed() override;

private:
    engine::Task<> StartupAsync();
    engine::Task<> SpawnGachaModelsAsync();
    engine::Task<> ExitSequenceAsync();
    void TogglePause();
    bool PauseMenuOpen() const;
    bool ResultShowing() const;
    void StopSizzle();
    static void SetAchievement(const char* key);

    bool isInitialized = false;
    bool isGameOver = false;
    bool isMatchWait = false;
    bool isExitingToTitle = false;
    bool isDissconnect = false;
    bool grillClosed = false;
    int burn_count = 0;
    int raw_eat = 0;
    std::vector<engine::Ref<Meat>> onPanMeats;
    std::shared_ptr<LoopingSound> sizzling;
    std::vector<engine::Ref<engine::Button>> menuStacks;
    engine::Ref<Cursor> standaloneCursor;
    std::unique_ptr<engine::CancellationSource> connectCts;

    static inline engine::Ref<GameManager> instance;
};

}  // namespace qz
