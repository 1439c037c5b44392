// The hand of a solo headset player, one on each controller. Each frame it finds what the tool tip is
// over (a piece, a dish or a vegetable), takes it on the press of grip or trigger, carries a held piece,
// cues the mouth with a buzz and turns the piece over on a roll of the wrist. On letting go it decides
// where the piece goes: eaten at the mouth, thrown, or laid on the grate or the table.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/xr/XrDevice.h"
#include "engine/xr/XrRayInteractor.h"
#include "match/cursor/Cursor.h"
#include "match/vr/MeatHoverShape.h"
#include "vr/hands/interaction/HoverHighlight.h"
#include "vr/hands/interaction/WristRollFlip.h"
#include "vr/hands/throwing/ReleaseVelocity.h"

namespace qz {
class Meat;
}

namespace qz::vr {

class MeatVRGrabAdapter;
class MeatThrowSettings;

class VRMeatInteractor : public engine::Component, public IDirectMeatInteractor, public IHoverTargetProvider {
public:
    static constexpr float GrabSurfaceDistance = 0.045f;  // m: a piece this near wins outright
    static constexpr int OverlapMax = 16;
    static constexpr float PriorityDishBias = 0.025f;  // m
    static constexpr float MeatSweepRadius = 0.0975f;
    static constexpr uint32_t DishMask = 5;    // layers 0 and 2
    static constexpr uint32_t MeatMask = 128;  // layer 7

    engine::Ref<engine::Transform> attachPoint;
    float grabRadius = 0.09f;
    float hoverStickyMargin = 0.02f;
    float panSnapMargin = 0.1f;
    bool isEndress = true;
    bool haptics = true;
    float hapticAmplitude = 0.3f;
    float hapticDuration = 0.05f;
    engine::Ref<MeatThrowSettings> throwSettings;
    // The controller's pointing ray: a hand pointing at a panel takes nothing, and its far reach finds
    // a vegetable to click. Found on the hand's controller when unset.
    engine::Ref<engine::xr::XrRayInteractor> rayInteractor;
    float rayGrabMaxDistance = 1.5f;  // m; 0 or less: the ray's own reach
    float raySphereRadius = 0.04f;    // m

    struct RayDebugInfo {
        bool executed = false;
        engine::Vec3 origin{0.0f}, direction{0.0f};
        float maxDistance = 0;
        float hitDistance = -1;  // nothing found
    };

    struct MeatHoverCandidate {
        float surfaceDistance = 0;
        float centerSqrDistance = 0;
        bool isCurrentHover = false;
    };
    enum class MeatHoverDebugState { Excluded = 0, OutOfRange = 1, InRange = 2, Hovered = 3 };
    struct MeatHoverDebugEntry {
        MeatHoverShape::Instance shape;
        float surfaceDistance = 0;
        engine::Vec3 closestPoint{0.0f};
        MeatHoverDebugState state = MeatHoverDebugState::Excluded;
    };

    engine::Transform* AttachPoint() const { return attachPoint.Get(); }
    float GrabRadius() const { return grabRadius; }
    float HoverStickyMargin() const { return hoverStickyMargin; }
    ControllerVelocitySource* VelocitySource() const { return velocitySource.get(); }
    engine::xr::Hand HandSide() const { return hand; }
    bool IsGrabPressed() const;
    bool IsHolding() const { return heldMeat.Get() != nullptr; }
    Meat* HeldMeat() const { return heldMeat.Get(); }
    engine::Component* CurrentHoverTarget() const override { return hoverTarget.Get(); }
    // The hover target came from the far ray.
    bool IsRayHover() const { return isRayHover; }
    const RayDebugInfo& RayDebug() const { return rayDebug; }
    float RaySphereRadius() const { return raySphereRadius; }
    const std::vector<MeatHoverDebugEntry>& HoverDebugEntries() const { return debugEntries; }
    // A buzz on this hand's controller, when its haptics are on.
    void SendHaptic(float amplitude, float duration);

    static const std::vector<VRMeatInteractor*>& Active() { return active; }

    // The piece or dish that a tool tip at `point`, pointing along `forward`, would take now.
    static engine::Component* FindContactTarget(engine::Vec3 point, engine::Vec3 forward,
                                                engine::Component* currentHover, const engine::Scene* scene,
                                                engine::Collider*& hitCollider,
                                                std::vector<MeatHoverDebugEntry>* debugEntries,
                                                float searchRadius, float stickyMargin);
    // The player's forward, for telling a forward throw from a placement.
    static engine::Vec3 ThrowForward(const engine::Component* context);
    static bool ShouldSuppressThrowOverSurface(bool isOverSurface, engine::Vec3 velocity,
                                               float minUpwardSpeed, float overSurfaceThrowSpeed,
                                               engine::Vec3 forward, float forwardThrowSpeed);
    // Whether a point lies over the grate's area, widened by a margin.
    static bool IsOverPan(engine::Vec3 point, float margin);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;
    void OnDestroyed() override;

private:
    void EnsureVelocitySource();
    void ClearHover();
    void SearchHover();
    engine::xr::XrRayInteractor* PointingRay();
    engine::Component* FarRayTarget(engine::Collider*& hit);
    void Press(engine::Component* target, engine::Collider* collider);
    void GrabMeat(Meat& meat);
    void UpdateCues();
    void Release();
    bool ShouldThrow(const Meat& meat, engine::Vec3 velocity, const MeatThrowSettings& settings) const;
    void Pulse();
    void Forget();
    MeatThrowSettings& Settings();

    engine::xr::Hand hand = engine::xr::Hand::Right;
    engine::Ref<engine::Component> hoverTarget;
    engine::Ref<engine::Collider> hoverCollider;
    bool isRayHover = false;
    RayDebugInfo rayDebug;
    std::vector<MeatHoverDebugEntry> debugEntries;
    engine::Ref<Meat> heldMeat;
    engine::Ref<MeatVRGrabAdapter> heldAdapter;
    bool holding = false;
    bool prevGrab = false;
    std::shared_ptr<ControllerVelocitySource> velocitySource;
    WristRollFlipDetector wristFlip;
    bool heldInMouthZone = false;
    bool heldInGuestFeedZone = false;

    static inline std::vector<VRMeatInteractor*> active;
    static std::array<engine::Ref<engine::Collider>, OverlapMax> overlapBuffer;
    static std::vector<engine::Ref<engine::Collider>> contactOverlapBuffer;
    static std::vector<MeatHoverCandidate> candidateBuffer;
    static std::vector<engine::Ref<engine::Collider>> candidateColliders;
    static std::vector<int> candidateDebugIndices;
};

}  // namespace qz::vr
