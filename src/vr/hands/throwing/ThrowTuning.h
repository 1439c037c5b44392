// What every throw consults: the tuning of releases and flights, the throw-gesture test, the boards a
// throw can be aimed at with their flight profiles, the aim assist that bends a launch toward an aimed
// board, and how sticky a piece is on the wall it hits.
#pragma once

#include <random>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "shell/sound/SoundManager.h"

namespace qz::vr {

class VRDartBoard;

// The flight of throws at one board, in place of the general tuning.
struct VRThrowProfile {
    float gravity = 3.0f;  // m/s²
    float velocityScale = 1.5f;
    float speedThreshold = 1.4f;       // m/s, upward throw
    float swingSpeedThreshold = 1.8f;  // m/s, swing throw
    float minUpwardRatio = 0.25f;
    float aimAssistStrength = 0.5f;  // 0..1
    float aimConeAngle = 25.0f;      // degrees

    static VRThrowProfile Default() { return {}; }
    bool IsValid() const { return velocityScale > 0 && aimConeAngle > 0; }
};

// A board that throws can be aimed at. Implementations register while enabled.
class IVRThrowTarget {
public:
    virtual ~IVRThrowTarget() = default;
    virtual engine::Vec3 AimPoint() const = 0;
    virtual VRThrowProfile Profile() const = 0;
    virtual bool IsAvailable() const = 0;
    virtual const engine::Scene* TargetScene() const = 0;
};

class VRThrowTargets {
public:
    static void ResetRegistry() { targets.clear(); }
    static void Register(IVRThrowTarget* target);
    static void Unregister(IVRThrowTarget* target);
    static bool IsUsable(const IVRThrowTarget* target, const engine::Scene* scene);
    static IVRThrowTarget* ForScene(const engine::Scene* scene);
    // The board within whose cone the throw's heading lies, nearest in angle; none for a throw with no
    // heading.
    static IVRThrowTarget* FindAimed(const engine::Scene* scene, engine::Vec3 origin, engine::Vec3 velocity);

private:
    static inline std::vector<IVRThrowTarget*> targets;
};

class MeatThrowSettings : public engine::Component {
public:
    float releasePeakWindow = 0.12f;  // s
    bool useDeviceVelocity = true;
    float throwSpeedThreshold = 1.7f;  // m/s
    float throwVelocityScale = 1.15f;
    float maxReleaseSpeed = 8.0f;  // m/s
    float minThrowUpwardSpeed = 0.3f;
    float minThrowUpwardRatio = 0.4f;
    float swingThrowSpeedThreshold = 2.2f;
    float overPanThrowSpeedMultiplier = 1.25f;
    float overSurfaceForwardThrowSpeed = 1.6f;
    bool suppressThrowOverSurface = true;
    float swingMaxDownwardRatio = 0.5f;
    float aimAssistStrength = 0.0f;
    float aimAssistConeAngle = 20.0f;
    float gravity = 9.81f;
    float castRadius = 0.05f;  // m
    float maxFlightTime = 3.0f;
    float minY = -3.0f;
    float spinSpeed = 540.0f;  // degrees per second
    float surfaceOffset = 0.015f;
    float wallNormalMaxY = 0.45f;
    float stickDuration = 0.4f;
    float splatSquashScale = 0.55f;
    bool vanishAfterWallStick = false;
    float slideSpeed = 0.1f;
    float slideAccel = 0.06f;
    float slideMaxSpeed = 0.35f;
    engine::Vec2 catchInterval{0.4f, 1.1f};
    engine::Vec2 catchDuration{0.12f, 0.35f};
    float minSlideSpeed = 0.12f;
    float slideTimeout = 8.0f;
    float slideStallTimeout = 2.0f;
    float vanishGrace = 1.0f;
    float maxLifetime = 30.0f;
    float faceHitRadius = 0.18f;
    float faceStickDuration = 1.2f;
    float faceSplatDistance = 0.16f;
    float faceSplatHold = 2.0f;
    float faceSplatSlide = 1.2f;
    float floorRestDuration = 3.0f;
    float vanishDuration = 0.4f;
    bool playHitSE = true;
    SE_ID hitSE = SE_ID::MeatWallSplat;
    float hitSEPitch = 1.0f;
    bool playHitSmoke = true;
    bool verboseLog = false;

    // The settings on the context or its nearest ancestor, else the first in the loaded scenes, else a
    // default made at run time.
    static MeatThrowSettings& FindOrDefault(const engine::Component* context);

    static bool IsThrowGesture(engine::Vec3 velocity, float speedThreshold, float upwardSpeed,
                               float upwardRatio, float swingSpeedThreshold, float maxDownwardRatio);
    bool IsThrowGesture(engine::Vec3 velocity) const {
        return IsThrowGesture(velocity, throwSpeedThreshold, minThrowUpwardSpeed, minThrowUpwardRatio,
                              swingThrowSpeedThreshold, swingMaxDownwardRatio);
    }
    float RandomHitPitch() const;

private:
    static inline engine::Ref<MeatThrowSettings> runtimeDefault;
};

// How long a piece clings to a wall and how slowly it slides: a factor drawn at each impact.
class MeatStickSlip {
public:
    static constexpr float MinStickiness = 0.65f;
    static constexpr float MaxStickiness = 1.4f;

    static float RandomStickiness();
    template <typename Generator>
    static float RandomStickiness(Generator* rng) {
        if (!rng) return 1.0f;
        return MinStickiness + (MaxStickiness - MinStickiness) * static_cast<float>(rng->NextDouble());
    }
    static float SpeedScale(float stickiness) { return 1.0f / std::max(stickiness, 0.1f); }
};

class MeatThrowAimAssist {
public:
    static constexpr float FadeStartRatio = 0.75f;

    static engine::Vec3 ApplyToward(engine::Vec3 origin, engine::Vec3 velocity, float gravity,
                                    float coneAngle, float strength, engine::Vec3 target);
    static engine::Vec3 IdealDirection(engine::Vec3 origin, engine::Vec3 target, engine::Vec3 velocity,
                                       float gravity);
    // The flatter of the two ballistic launch directions at this speed; false out of reach.
    static bool TrySolveLaunchDirection(engine::Vec3 origin, engine::Vec3 target, float speed, float gravity,
                                        engine::Vec3& direction);
    static engine::Vec3 Steer(engine::Vec3 velocity, engine::Vec3 idealDirection, float coneAngleDegrees,
                              float strength);
    // The same bend by the general tuning's own strength, cone and gravity (off by default), toward a
    // point or a dart board's aim point.
    static engine::Vec3 ApplyToward(engine::Vec3 origin, engine::Vec3 velocity,
                                    const MeatThrowSettings& settings, engine::Vec3 target);
    static engine::Vec3 Apply(engine::Vec3 origin, engine::Vec3 velocity, const MeatThrowSettings& settings,
                              const VRDartBoard* board);
};

}  // namespace qz::vr
