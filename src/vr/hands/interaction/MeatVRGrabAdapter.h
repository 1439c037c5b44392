// A piece of meat in a headset hand. The hand adds it to a piece the first time it takes it, and it
// stays for the piece's life. While held it pins the piece to the tool's pinch point, turns it with the
// hand (a roll of the wrist beyond 10 degrees is tripled, so 60 degrees turns it over), keeps a sample of
// the grab point each frame for the release velocity, and on release lays the piece flat on its side.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "match/meat/MeatHoldVisual.h"
#include "vr/hands/throwing/ReleaseVelocity.h"

namespace qz {
class Meat;
}

namespace qz::vr {

class MeatVRGrabAdapter : public engine::Component {
public:
    static constexpr float FlippedAngle = 180.0f;
    static constexpr float TipToAttach = 0.02f;  // m behind the grab point along the tool
    static constexpr float PinchDepth = 0.012f;  // m in from the piece's edge, at most
    static constexpr float PinchLift = 0.0025f;  // m above the grab point
    static constexpr float TwistGain = 3.0f;

    static MeatVRGrabAdapter& GetOrAdd(Meat& meat);
    static const std::vector<MeatVRGrabAdapter*>& HeldAdapters() { return held; }

    bool BeginGrab(engine::Transform* attach, bool immediate,
                   std::shared_ptr<ControllerVelocitySource> source, bool useDeviceVelocity);
    void EndGrab();
    void UpdateAttachment();
    engine::Vec3 GetReleaseVelocity(float peakWindow);
    std::string LastReleaseDiagnostics() const;

    bool IsHeld() const { return isHeld; }
    bool IsAttached() const { return attachState.IsAttached; }
    engine::Quat HeldRotation() const;
    engine::Vec3 LastAverageVelocity() const { return lastAverageVelocity; }
    Meat* HeldMeat() const { return meat.Get(); }
    void NotifyHeldFlip();
    bool FlippedWithin(float seconds) const;

    // The rotation a released piece lies in: its heading kept, flat, turned over when on side B.
    static engine::Quat SettleRotation(const engine::Quat& held, bool flipped);
    // Where in the piece the tool grips it: near its edge on the hand's side.
    static engine::Vec3 ResolvePinchLocal(engine::Vec3 forward, const engine::Quat& meatRotation,
                                          float reach);

    // After the hands' frame steps: a grab made this frame is pinched this frame.
    int ExecutionOrder() const override { return 10; }

protected:
    void OnLateStep() override;
    void OnDestroyed() override;

private:
    void PushSample(engine::Vec3 position);
    float HandSideReach(engine::Vec3 forward) const;

    bool isHeld = false;
    engine::Ref<engine::Transform> attachPoint;
    MeatGrabAttachState attachState;
    engine::Ref<Meat> meat;
    engine::Quat attachStartRotation = engine::Math::Identity;
    engine::Quat meatStartRotation = engine::Math::Identity;
    bool hasHoldOffset = false;
    engine::Quat heldRotation = engine::Math::Identity;
    float lastHeldFlipTime = -INFINITY;
    ReleaseVelocityTracker velocityTracker;
    std::shared_ptr<ControllerVelocitySource> velocitySource;
    bool useDeviceVelocity = false;
    engine::Vec3 lastAverageVelocity{0.0f};
    engine::Vec3 pinchLocal{0.0f};

    static inline std::vector<MeatVRGrabAdapter*> held;
};

}  // namespace qz::vr
