// The flight of a thrown piece of meat, simulated by hand: a component added to the piece at launch and
// removed when the flight ends. Each frame it applies gravity and sweeps a small sphere along the step
// against the table and the walls; the first contact decides what happens: the piece lands on the table
// (and is then treated like a released piece), comes to rest on the floor and vanishes, sticks to a wall
// and slides down it, glances off and flies on. A watchdog ends a flight that runs too long, stalls on a
// wall, or whose vanish never finishes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "vr/hands/throwing/ThrowTuning.h"

namespace qz {
class Meat;
class PlayerAvatarSync;
}  // namespace qz

namespace qz::vr {

class MeatThrowSettings;
class VRShichirinLayout;

class MeatThrowController : public engine::Component {
public:
    enum class Phase { Flight = 0, WallStick = 1, WallSlide = 2, FloorRest = 3, Vanish = 4, FaceStick = 5 };

    static constexpr uint32_t HitMask = 1280;  // layers 8 (table) and 10 (walls and boards)
    static constexpr float GroundNormalMinY = 0.5f;
    static constexpr float SquashPunchDuration = 0.15f;
    static constexpr float FloorSettleDuration = 0.15f;
    static constexpr float SurfaceProbeOffset = 0.2f;
    static constexpr float SurfaceProbeDistance = 0.4f;
    static constexpr float CatchResumeVelocityRate = 0.3f;
    static constexpr float ThinLedgeDepth = 0.1f;  // m: a ledge shallower than this is skimmed over
    static constexpr float StallDistanceSqr = 1e-8f;
    static constexpr float DartRimBounce = 0.2f;
    static constexpr float TrashCanBounceSpeed = 0.25f;  // m/s sideways off the bin's side
    static constexpr float SupportSideBounceSpeed = 0.25f;
    static constexpr float SupportSideSkin = 0.005f;

    // Raised at most once a flight, at its first contact that counts.
    static engine::Event<Meat*, engine::RaycastHit>& Hit();

    // Lets the chopstick cursor of an online table fly its players' throws.
    static void RegisterNetworkLauncher();
    static bool LaunchFromNetwork(Meat& meat, engine::Vec3 velocity, engine::Vec3 origin, int throwerOwnerId);
    // Starts a flight; none without the right to move the piece, while it flies already or while a tween
    // still moves it.
    static MeatThrowController* Launch(Meat* meat, engine::Vec3 velocity, MeatThrowSettings* settings,
                                       int throwerOwnerId);
    static bool IsThrown(const engine::Component* component);
    static bool HasAuthority(const Meat* meat);
    // The board the throw was aimed at, or none; and that of the flight on a piece.
    IVRThrowTarget* AimTarget() const { return dynamic_cast<IVRThrowTarget*>(aimTarget.Get()); }
    static IVRThrowTarget* AimTargetOf(const Meat* meat);

    void Detach(const std::string& reason);
    void Recover();
    bool CanSimulate() const;

    Phase CurrentPhase() const { return phase; }
    engine::Vec3 Velocity() const { return velocity; }
    float WallStickiness() const { return wallStickiness; }
    float SlideVelocity() const { return slideVelocity; }
    engine::Vec3 WallNormal() const { return wallNormal; }

    static float DepthAlongDirection(const engine::Collider& collider, engine::Vec3 direction);
    static bool IsOverEatArea(engine::Vec3 point);

    // Face hits: a head within this of a flight step is hit.
    float FaceHitRadius() const;
    bool TryFindFaceHit(engine::Vec3 from, engine::Vec3 to, PlayerAvatarSync*& face);
    void EnterFaceStick(PlayerAvatarSync& face);
    void UpdateFaceStick(float dt);
    PlayerAvatarSync* StuckFace() const { return stuckFace.Get(); }
    size_t FaceTargetCount() const { return faceTargets.size(); }

protected:
    void OnStep() override;
    void OnDestroyed() override;

private:
    std::optional<engine::RaycastHit> Sweep(engine::Vec3 origin, engine::Vec3 direction,
                                            float distance) const;
    void StepFlight(float dt);
    void HandleHit(const engine::RaycastHit& hit, engine::Vec3 from);
    void FlyOn(const engine::RaycastHit& hit);
    void LandOnTable(const engine::RaycastHit& hit);
    void EnterFloorRest(const engine::RaycastHit& hit);
    void UpdateFloorRest(float dt);
    void EnterWallStick(const engine::RaycastHit& hit);
    void UpdateWallStick(float dt);
    void UpdateWallSlide(float dt);
    void StepOverLedge(const engine::Collider& ledge);
    bool TryResolveLandingSurface(const engine::RaycastHit& hit, engine::Vec3& surface) const;
    void CollectFaceTargets();
    void Squash();
    void BeginVanish();
    void Abort(const std::string& reason);
    void Terminate(const std::string& reason, const std::function<void()>& body);
    void RecoverBody();
    void ReportHit(const engine::RaycastHit& hit);
    void ReportDartsMiss();
    engine::Ref<engine::Component> aimTarget;
    void Log(const std::string& message) const;
    void WarnWatchdog(const std::string& reason, const std::string& error = {}) const;
    engine::Quat LyingRotation() const;

    engine::Ref<Meat> meat;
    engine::Ref<MeatThrowSettings> settings;
    engine::Ref<VRShichirinLayout> layout;
    std::vector<engine::Ref<PlayerAvatarSync>> faceTargets;
    engine::Ref<PlayerAvatarSync> stuckFace;
    engine::Vec3 stuckFaceLocalOffset{0.0f};
    Phase phase = Phase::Flight;
    float gravity = 9.81f;
    engine::Vec3 velocity{0.0f};
    engine::Vec3 spinAxis{1.0f, 0.0f, 0.0f};
    float flightTime = 0, phaseTime = 0;
    engine::Vec3 wallNormal{0.0f};
    engine::Quat wallRoll = engine::Math::Identity;
    float slideVelocity = 0, wallStickiness = 1, catchWait = 0, catchRemain = 0;
    bool catching = false;
    engine::Vec3 baseScale{1.0f};
    engine::Vec3 floorStartPosition{0.0f}, floorRestPosition{0.0f};
    engine::Quat floorStartRotation = engine::Math::Identity, floorRestRotation = engine::Math::Identity;
    bool recovering = false, hitReported = false, dartsMissReported = false, disposeAfterVanish = false,
         vanished = false;
    float lifeTime = 0, stallTime = 0;
    int vanishTweenId = -1;
    int throwerOwnerId = -1;
};

}  // namespace qz::vr
