/*
 * Decides whether a release counts as a throw, which board it is aimed at and how far its
 * direction bends toward that board. Targets sit as unowned pointers in one static list, so a
 * target must unregister before it is destroyed. The aim assist goes through ApplyToward to
 * IdealDirection, which finds the launch wanted for the point, and then to Steer, which turns the
 * velocity toward it while keeping its speed.
 */
#include "vr/hands/throwing/ThrowTuning.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/scene/Object.h"
#include "vr/minigames/VRDartBoard.h"

namespace qz::vr {

using namespace engine;

namespace {

float AngleBetween(Vec3 a, Vec3 b) {
    const float lengths = glm::length(a) * glm::length(b);
    if (lengths < 1e-15f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)) * Math::Rad2Deg;
}

Vec3 Flat(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

}  // namespace

void VRThrowTargets::Register(IVRThrowTarget* target) {
    // Repeats are ignored, so a target is listed once however often it registers.
    if (!target || std::find(targets.begin(), targets.end(), target) != targets.end()) return;
    targets.push_back(target);
}

void VRThrowTargets::Unregister(IVRThrowTarget* target) {
    std::erase(targets, target);
}

bool VRThrowTargets::IsUsable(const IVRThrowTarget* target, const Scene* scene) {
    if (!target) return false;
    // The interface itself knows nothing of component state, so targets that are also components
    // are tested for it before their own IsAvailable is asked.
    if (auto* component = dynamic_cast<const Component*>(target))
        if (!component->IsActiveAndEnabled() || component->GetObject().IsBeingDestroyed()) return false;
    return target->IsAvailable() && target->TargetScene() == scene;
}

IVRThrowTarget* VRThrowTargets::ForScene(const Scene* scene) {
    for (IVRThrowTarget* target : targets)
        if (IsUsable(target, scene)) return target;
    return nullptr;
}

// Angles are measured on the horizontal plane, so the steepness of the throw and the height of the
// board play no part. A board 10 degrees off beats one 15 degrees off even if it is farther away,
// provided it lies within its own profile's cone.
IVRThrowTarget* VRThrowTargets::FindAimed(const Scene* scene, Vec3 origin, Vec3 velocity) {
    const Vec3 heading = Flat(velocity);
    if (glm::dot(heading, heading) < 1e-6f) return nullptr;
    IVRThrowTarget* best = nullptr;
    float bestAngle = INFINITY;
    for (IVRThrowTarget* target : targets) {
        if (!IsUsable(target, scene)) continue;
        const Vec3 toTarget = Flat(target->AimPoint() - origin);
        if (glm::dot(toTarget, toTarget) < 1e-6f) continue;
        const float angle = AngleBetween(heading, toTarget);
        if (angle <= target->Profile().aimConeAngle && angle < bestAngle) {
            best = target;
            bestAngle = angle;
        }
    }
    return best;
}

MeatThrowSettings& MeatThrowSettings::FindOrDefault(const Component* context) {
    if (context)
        if (auto* own = context->GetComponentInParent<MeatThrowSettings>()) return *own;
    if (auto* any = World::FindFirst<MeatThrowSettings>()) return *any;
    // Reusing the remembered default keeps repeated calls from piling up holder objects; one
    // already being destroyed is replaced.
    if (MeatThrowSettings* made = runtimeDefault.Get(); made && !made->GetObject().IsBeingDestroyed())
        return *made;
    Object& holder = Object::Create("[MeatThrowSettings]");
    auto& made = holder.AddComponent<MeatThrowSettings>();
    runtimeDefault = Ref<MeatThrowSettings>(made);
    return made;
}

// Passes on either of two tests. With the default settings, (0, 1, 1.5) has speed 1.80 and upward
// ratio 0.55 and passes as an upward throw; (0, -1, 2.2) has speed 2.42 and ratio -0.41 and passes
// as a swing.
bool MeatThrowSettings::IsThrowGesture(Vec3 velocity, float speedThreshold, float upwardSpeed,
                                       float upwardRatio, float swingSpeedThreshold, float maxDownwardRatio) {
    const float speed = glm::length(velocity);
    if (speed <= 0) return false;
    const float ratio = velocity.y / speed;
    const bool upward = speed >= speedThreshold && velocity.y >= upwardSpeed && ratio >= upwardRatio;
    const bool swing = speed >= swingSpeedThreshold && ratio >= -maxDownwardRatio;
    return upward || swing;
}

float MeatThrowSettings::RandomHitPitch() const {
    return hitSEPitch * Random::Shared().Range(0.92f, 1.08f);
}

float MeatStickSlip::RandomStickiness() {
    return Random::Shared().Range(MinStickiness, MaxStickiness);
}

bool MeatThrowAimAssist::TrySolveLaunchDirection(Vec3 origin, Vec3 target, float speed, float gravity,
                                                 Vec3& direction) {
    direction = Vec3(0.0f);
    const Vec3 delta = target - origin;
    const Vec3 h = Flat(delta);
    const float dist = glm::length(h);
    // A target straight above or below gives no horizontal heading, and h / dist below would
    // divide by nearly zero.
    if (speed <= 0 || dist < 1e-4f) return false;
    if (gravity <= 0) {
        if (glm::length(delta) > 1e-5f) direction = delta / glm::length(delta);
        return true;
    }
    const float v2 = speed * speed, dy = delta.y;
    // Discriminant of the projectile equation in tan(elevation); negative means the speed can't
    // reach the target. With speed 5, gravity 10, distance 2 and no height difference it is 625 -
    // 400 = 225, so the elevation is atan((25 - 15) / 20), about 26.6 degrees.
    const float disc = v2 * v2 - gravity * (gravity * dist * dist + 2 * dy * v2);
    if (disc < 0) return false;
    const float elevation = std::atan2(v2 - std::sqrt(disc), gravity * dist);
    direction = (h / dist) * std::cos(elevation) + Math::Up * std::sin(elevation);
    return true;
}

// Out of reach, the throw keeps its own elevation and turns only its heading toward the target.
// Without a usable heading or speed it keeps its own direction, or gets zero, which Steer ignores.
Vec3 MeatThrowAimAssist::IdealDirection(Vec3 origin, Vec3 target, Vec3 velocity, float gravity) {
    const float speed = glm::length(velocity);
    Vec3 direction;
    if (TrySolveLaunchDirection(origin, target, speed, gravity, direction)) return direction;
    const Vec3 h = Flat(target - origin);
    if (glm::dot(h, h) < 1e-6f || speed * speed < 1e-6f) return speed > 1e-5f ? velocity / speed : Vec3(0.0f);
    const float elevation = speed > 1e-5f ? std::asin(std::clamp(velocity.y / speed, -1.0f, 1.0f)) : 0.0f;
    return glm::normalize(h) * std::cos(elevation) + Math::Up * std::sin(elevation);
}

Vec3 MeatThrowAimAssist::Steer(Vec3 velocity, Vec3 idealDirection, float cone, float strength) {
    const float speed = glm::length(velocity);
    if (speed < 1e-4f || cone <= 0 || strength <= 0 || glm::dot(idealDirection, idealDirection) < 1e-8f)
        return velocity;
    const float angle = AngleBetween(velocity, idealDirection);
    if (angle > cone) return velocity;
    float s = std::clamp(strength, 0.0f, 1.0f);
    const float fadeStart = FadeStartRatio * cone;
    // Fades the pull to nothing at the cone's edge, so there is no jump between throws just inside
    // and just outside. With a cone of 20 and strength 0.5, an angle of 17.5 gives 0.5 * (1 - 2.5
    // / 5) = 0.25, a turn of about 4.4 degrees.
    if (angle > fadeStart) s *= 1.0f - (angle - fadeStart) / (cone - fadeStart);
    return Math::Slerp(velocity / speed, glm::normalize(idealDirection), s) * speed;
}

Vec3 MeatThrowAimAssist::ApplyToward(Vec3 origin, Vec3 velocity, float gravity, float coneAngle,
                                     float strength, Vec3 target) {
    if (strength <= 0) return velocity;
    return Steer(velocity, IdealDirection(origin, target, velocity, gravity), coneAngle, strength);
}

Vec3 MeatThrowAimAssist::ApplyToward(Vec3 origin, Vec3 velocity, const MeatThrowSettings& settings,
                                     Vec3 target) {
    return ApplyToward(origin, velocity, settings.gravity, settings.aimAssistConeAngle,
                       settings.aimAssistStrength, target);
}

Vec3 MeatThrowAimAssist::Apply(Vec3 origin, Vec3 velocity, const MeatThrowSettings& settings,
                               const VRDartBoard* board) {
    if (!board) return velocity;
    return ApplyToward(origin, velocity, settings, board->AimPoint());
}

}  // namespace qz::vr
