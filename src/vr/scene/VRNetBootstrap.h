// Turns a grilling scene of the flat game into a headset scene, from outside the flat game: it installs
// the flat game's hooks for the headset (the fade around scene changes, the title load, the fixed
// camera for the network's projection, the cursor's world mapping, the slower pan snap), hangs the flat
// interface in the room, and creates the headset-only parts of a grilling table. When its scene ends
// it takes every hook away again.
//
// Each piece of the headset table has one place here: pieces made with the scene in OnCreated's list,
// those that need the first frame in OnStart's, each as one call in its turn.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace qz {
class GameControllerBase;
class PlayerAvatarSync;
}  // namespace qz

namespace qz::engine {
class Camera;
class Canvas;
class Graphic;
namespace input {
class InputAction;
}
}  // namespace qz::engine

namespace qz::vr {

class VRMenuButtonAction;
class VRNetQuitDialog;

class VRNetBootstrap : public engine::Component {
public:
    static constexpr float VRPanSnapDuration = 0.2f;  // s; the flat table's is 0.15
    static constexpr float SoloCursorOverlayWaitSeconds = 10;
    static constexpr float TrashCanGapFromTable = 0.45f;   // m
    static constexpr float TrashCanForwardOffset = 0.25f;  // m
    static constexpr float FallbackFloorY = -0.72f;
    static constexpr float PCTargetHeadHeight = 1.3f;  // m: a flat player's avatar is scaled against it
    static constexpr float FallbackTableHeight = 0;
    static constexpr const char* ModalRootName = "VRModalRoot";
    static constexpr const char* DimObjectName = "Bg";
    static constexpr engine::Vec2 HeaterHudPosition{560, 40};
    static constexpr std::array<std::string_view, 2> ScoreUINames{"GameScore_Template",
                                                                  "Target_Score_Template"};
    static constexpr std::array<std::string_view, 3> TimeUINames{"GameTimer_Root", "GameTimer_Template",
                                                                 "Game_Timer_Template"};
    // How the hanging interface sits before the seat until it follows the head.
    static constexpr float CanvasDistance = 1.25f, CanvasHeightOffset = -0.3f, CanvasPitch = 10;
    static constexpr float CanvasScale = 0.0006f;       // m a canvas unit
    static constexpr float RootCanvasYawDeadZone = 40;  // degrees the head turns before the menus follow

    // Whether this is online play: the application's online mode once it is up, else a running network.
    static bool IsOnline();
    // How a headset player sits at an online seat: facing the grill, which a corner seat has off to one
    // side, so that both hands reach the grate; the seat's own facing without a grill in its scene.
    static engine::Quat SeatFacing(const engine::Transform& seatAnchor);
    // The table top's world bounds, from the table's collider in this scene.
    bool TryResolveTabletopBounds(engine::Bounds& bounds) const;
    // The interface's root canvas, once it hangs in the room.
    engine::Canvas* WorldCanvas() const { return worldCanvas.Get(); }

    // The flat mode's HUD parts that the room shows: found by name among the controller's rectangles.
    struct HudParts {
        engine::RectTransform* score = nullptr;
        engine::RectTransform* time = nullptr;
        engine::RectTransform* comboOrder = nullptr;
        engine::RectTransform* comboIndicator = nullptr;
    };
    static HudParts FindHudParts(GameControllerBase& controller);
    // The camera the network's projection uses: the first one authored in `scene` outside the rig that
    // draws to the screen. The fade's black camera and off-screen cameras never count.
    static engine::Camera* FindReferenceCamera(const engine::Scene* scene);
    // A modal of the flat interface (pause menu, result) prepared to hang in the room: its dimmer hidden
    // and its children moved under one root that can be scaled and lifted.
    static void PrepareModal(engine::Object& modal, bool isResult);

    // Keeps a dark card behind the result's visible texts and buttons, 40 canvas units around them.
    class ResultBackdrop : public engine::Component {
    public:
        static constexpr const char* BackdropName = "VRResultBackdrop";
        static constexpr float Padding = 40;
        static inline const engine::Vec4 BackdropColor{0.05f, 0.05f, 0.07f, 0.8f};

        engine::Ref<engine::RectTransform> content, backdrop;

        static void Attach(engine::Object& host, engine::RectTransform& content);
        void Fit();

    protected:
        void OnLateStep() override { Fit(); }
    };

    // ---- Online play (VRNetBootstrapOnline.cpp) ----
    // On the first frame of an online table: the hands drive the networked cursor, the rig moves to the
    // player's seat, the other players get name tags and simulated bodies, and the menu button opens
    // the quit dialog.
    void SetupOnlineDriver();
    // Left when the nearest ancestor whose name holds "Controller" and a side says "Left".
    static bool IsLeftHandInteractor(const engine::Object& interactor);
    // The table's height under the stage, for the simulated bodies of flat players.
    float ResolveTableHeight() const;
    void OnAvatarSpawnedForSeatMove(PlayerAvatarSync& sync);
    void OnAvatarSpawnedForRemoteSim(PlayerAvatarSync& sync);
    void ApplyRemoteSim(PlayerAvatarSync& sync);
    VRNetQuitDialog* QuitDialog() const { return quitDialog.Get(); }

protected:
    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

private:
    void KeepHeadToTracking();
    void InstallHooks();
    void MoveInterfaceIntoWorld();
    void FitCountdown();
    void FitGameplayHud();
    void FitScoreLabels();
    void FitHeatDial();
    void HangCanvasBeforeSeat();
    engine::Task<> HideSoloCursorOverlayAsync();
    void OnMenuPerformed();
    void UndoOnline();

    int panSnapDurationOverrideToken = 0;
    engine::Ref<engine::Canvas> worldCanvas;
    int recenteredSubscription = -1;
    // Online.
    engine::Ref<VRNetQuitDialog> quitDialog;
    VRMenuButtonAction* menuAction = nullptr;
    engine::Ref<engine::Component> menuActionOwner;
    int menuSubscription = -1;
    std::vector<engine::Ref<PlayerAvatarSync>> remoteSimTargets;
    std::vector<int> remoteSimSubscriptions;
    int seatMoveSubscription = -1, remoteSimSubscription = -1;
};

}  // namespace qz::vr
