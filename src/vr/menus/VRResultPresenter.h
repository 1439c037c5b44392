// How a headset match ends. The flat result screens still decide what happens (they save, upload,
// download and hold the Replay and Title handlers); this component only presents them: when one comes
// up it is hidden, the LED leaderboard drops from the ceiling where the room leaves it in full view,
// the screen's data is mirrored onto it whenever it changes, and the player who may choose picks Replay
// or Title on the button stand or with the controllers' buttons. A choice clicks the flat screen's own
// button a moment later.
//
// It also measures the restaurant for a board that drops from the ceiling (where the player looks from,
// the table, the ceiling, the wall ahead and the fixtures the board must not hide or hit), which the
// darts hanger uses too.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/scene/Component.h"
#include "online/table/Result_Net.h"
#include "shell/menus/Result.h"
#include "vr/menus/VRResultBoardLayout.h"
#include "vr/menus/VRResultButtonStand.h"

namespace qz::engine {
class Scene;
}

namespace qz::vr {

class VRResultBoard;
class VRDartsGame;

// The controllers' result buttons: A replays, B leaves for the title, X hides and shows the board.
class VRResultShortcutInput {
public:
    std::optional<VRResultButtonStand::Kind> PressedThisFrame() const;
    bool ToggleBoardPressedThisFrame() const;
};

class VRResultPresenter : public engine::Component {
public:
    static constexpr float ChooseDelay = 0.15f, ShortcutDelay = 0.6f;
    static constexpr float FallbackCeilingY = 2.28f, BoardLiftAboveCeiling = 0.1f;
    static constexpr float AsideSeconds = 1.2f, AsideToggleSeconds = 0.8f;
    static constexpr float CoveredMeatRadius = 0.3f;

    // Whether this peer may choose online; empty asks the session whether it is the server.
    static inline std::function<bool()> HostOverride;

    // Null when the headset result is switched off, without a host, or without either screen.
    static VRResultPresenter* Attach(engine::Object* host, Result* result, Result_Net* resultNet);
    // For a scene whose result screens are built after the headset's parts: the presenter takes the
    // scene's screens on its first frame.
    static VRResultPresenter* AttachToSceneScreens(engine::Object* host);

    void Choose(VRResultButtonStand::Kind kind, bool fromStand);
    void SetBoardHidden(bool hidden);
    // Hides the pieces under the stand's lid and puts the grill out.
    static void CoverGrill(engine::Vec3 grateCenter);

    VRResultBoard* Board() const { return board.Get(); }
    VRResultButtonStand* Stand() const { return stand.Get(); }
    bool IsBoardHidden() const { return boardHidden; }
    bool IsChoosing() const { return choosing; }
    bool IsChooser() const { return isHost; }
    engine::Vec3 DartsBoardOffset() const { return asideBoardOffset; }
    engine::Vec3 DartsScoreboardOffset() const { return asideScoreboardOffset; }
    std::string TickerContent() const;

    // ---- Placing the board ----
    static VRResultBoardLayout::Input CollectLayoutInput(engine::Vec2 boardSize,
                                                         std::optional<engine::Vec3> forwardOverride);
    VRResultBoardLayout::Placement SolvePlacement();
    bool TrySolveDartsAside(const VRResultBoardLayout::Input& input,
                            VRResultBoardLayout::Placement& placement);
    static std::vector<engine::Bounds> CollectAvoidBounds(const engine::Scene* scene);
    static void AddRendererBounds(engine::Object* root, std::vector<engine::Bounds>& list);

protected:
    void OnStart() override;
    void OnLateStep() override;
    void OnDestroyed() override;

private:
    engine::Task<> ClickAfterDelayAsync(VRResultButtonStand::Kind kind);
    void Begin(bool net);
    void RefreshContent();
    void HideFlatScreen();

    engine::Ref<Result> result;
    engine::Ref<Result_Net> resultNet;
    engine::Ref<VRResultBoard> board;
    engine::Ref<VRResultButtonStand> stand;
    std::optional<VRResultShortcutInput> shortcuts;
    bool begun = false, failed = false, findScreens = false;
    engine::Ref<VRDartsGame> asideDarts;
    engine::Vec3 asideBoardOffset{0.0f}, asideScoreboardOffset{0.0f};
    bool isNet = false, isHost = false, choosing = false;
    int shownVersion = -1;
    bool boardHidden = false;
};

}  // namespace qz::vr
