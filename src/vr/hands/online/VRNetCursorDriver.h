// The hands of a headset player at an online table. The host owns the meat there, so the hands drive the
// player's own networked chopstick cursor instead: each frame the cursor polls this driver for a point on
// its virtual screen (the grab point seen through the shared projection camera), the press of the active
// hand, what the hand touched and, on a throwing release, the release velocity. A roll of the wrist turns
// a held piece over; bringing it to the mouth moves the cursor onto the player's own eat area.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/xr/XrDevice.h"
#include "match/cursor/Cursor.h"
#include "match/meat/MeatHoldVisual.h"
#include "match/vr/VRGrabRequest.h"
#include "vr/hands/interaction/HoverHighlight.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/hands/interaction/WristRollFlip.h"
#include "vr/hands/throwing/ReleaseVelocity.h"

namespace qz {
class EatAreaCollider;
}

namespace qz::vr {

class MeatThrowSettings;

class VRNetCursorDriver : public engine::Component, public ICursorInputSource {
public:
    static constexpr float HapticAmplitude = 0.3f;
    static constexpr float HapticDuration = 0.05f;
    static constexpr float PanSnapMargin = 0.1f;  // m

    engine::Vec3 mouthLocalOffset{0.0f, -0.18f, 0.1f};  // m from the head, turned with its heading only
    float mouthEnterRadius = 0.18f;
    float mouthExitRadius = 0.26f;
    float minSnapDwellSeconds = 0.12f;  // real time

    // One tracked hand: its grab point (whose parent is the controller), its buttons and its throw.
    class Hand : public IHoverTargetProvider {
    public:
        engine::Ref<engine::Transform> attachPoint;
        engine::xr::Hand side = engine::xr::Hand::Right;
        bool hasButtons = true;  // grip and trigger are bound
        bool haptics = true;
        bool isLeft = false;
        bool wasGrabPressed = false;
        ReleaseVelocityTracker releaseVelocity;
        engine::Ref<VRMeatInteractor> source;  // the solo hand this one stands in for, if any
        engine::Ref<engine::Component> hoverTarget;
        float searchRadius = 0.09f;
        float stickyMargin = 0.02f;
        std::vector<VRMeatInteractor::MeatHoverDebugEntry> debugEntries;

        bool GrabPressed() const;
        engine::Component* CurrentHoverTarget() const override { return hoverTarget.Get(); }
        engine::Transform* Controller() const;
        ControllerVelocitySource* VelocitySource() const {
            return source ? source->VelocitySource() : nullptr;
        }
    };

    // Adds a hand, taking over the search radius, stickiness and velocity source of the solo hand it
    // replaces; the first added becomes the active hand.
    IHoverTargetProvider* AddHand(engine::Transform* attachPoint, engine::xr::Hand side, bool isLeft,
                                  VRMeatInteractor* source);
    void Poll(Cursor::PollData& data) override;
    engine::Transform* ResolveHead();
    Cursor* BoundCursor() const { return cursor.Get(); }
    bool IsSnapping() const { return isSnapping; }
    // Whether the hand whose tool's tip is at `tip` is taking something or holds the cursor's piece.
    bool HoldsWith(engine::Vec3 tip) const;
    const std::vector<std::unique_ptr<Hand>>& Hands() const { return hands; }

    // The eat area's point on the virtual screen (0..1) that puts the held piece over it.
    bool TrySolveScreenForEatArea(const EatAreaCollider& area, engine::Vec2& normalized) const;
    bool TryResolveSnapScreen(engine::Vec2& normalized);
    engine::Vec3 GetDitheredSnapScreen() const;
    bool IsHandAtMouth(const Hand* hand, float radius);

    // The clock of release samples; the frame time unless a test sets another.
    std::function<float()> TimeSource;

protected:
    void OnStep() override;
    void OnLateStep() override;
    void OnDestroyed() override;

private:
    void UpdateHover();
    void KeepHeldPieceInTool();
    engine::Component* HoverSearch(Hand& hand);
    void PushReleaseSample(Hand& hand);
    bool TryResolveThrow(Hand& hand, engine::Vec3& velocity);
    void UpdateWristFlip(bool grabPressed);
    void UpdateMouthSnap(bool grabPressed);
    bool TrySolveScreenForWorld(engine::Vec3 target, engine::Vec3& screen) const;
    bool SimulateMeatPosition(engine::Vec3 screen, engine::Vec3& world) const;
    bool VerifyEatArea(engine::Vec3 screen, int wantId) const;
    engine::Vec3 ToScreen(engine::Vec3 world) const;
    void SendHaptic(const Hand* hand) const;
    MeatThrowSettings& Settings();
    float Now() const;

    std::vector<std::unique_ptr<Hand>> hands;
    Hand* activeHand = nullptr;
    bool pressInProgress = false;
    VRGrabRequest pressRequest;
    // A press on a vegetable goes where the vegetable stands, wherever this peer shows it.
    std::optional<engine::Vec3> pressScreen;
    engine::Ref<Cursor> cursor;
    engine::Ref<engine::Transform> headTransform;
    bool isSnapping = false;
    bool snapEndedByRelease = false;
    MeatGrabAttachState grabAttachState;
    double snapStartTime = 0;
    bool hasSnapScreen = false;
    uint32_t snapScreenNetId = 0;
    engine::Vec2 snapScreenNormalized{0.0f};
    bool warnedNoEatArea = false;
    WristRollFlipDetector wristFlip;
    engine::Ref<MeatHoldVisual> flipVisual;
    // The held piece as this player sees it, in the tool of the hand that holds it.
    engine::Ref<MeatHoldVisual> heldVisual;
    engine::Ref<engine::Transform> heldSocket;
    bool snappedDuringPress = false;
    engine::Ref<MeatThrowSettings> throwSettings;
};

}  // namespace qz::vr
