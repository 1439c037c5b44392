/*
 * Holds a canvas in front of the head while ignoring small head movements. The first usable head
 * pose snaps it into place; after that each late step updates a smoothed yaw and height, and Place
 * turns them into a position and rotation. Sideways movement of the head is followed at once,
 * since x and z are read fresh every time.
 */
#include "vr/scene/hud/VRUIFollower.h"

#include <cmath>

#include "engine/core/Time.h"
#include "vr/scene/VRSceneBootstrap.h"

namespace qz::vr {

using namespace engine;

VRUIFollower* VRUIFollower::Attach(Canvas* canvas, float distance, float heightOffset, float yawDeadZoneDeg,
                                   float pitchDeg) {
    if (!canvas) return nullptr;
    // An existing follower is reused, so a second call only changes its settings; a canvas already
    // placed takes them up in its next late step.
    auto& follower = canvas->GetObject().GetOrAddComponent<VRUIFollower>();
    follower.distance = distance;
    follower.heightOffset = heightOffset;
    follower.yawDeadZoneDeg = yawDeadZoneDeg;
    follower.pitchDeg = pitchDeg;
    return &follower;
}

void VRUIFollower::OnEnabled() {
    recenterSubscription = VRSceneBootstrap::Recentered().Subscribe([this] {
        // Before the first snap a recentre is ignored, as the wait for a valid pose is still
        // running.
        if (wait.snapped)
            if (Transform* h = head.Get()) Snap(*h);
    });
}

void VRUIFollower::OnDisabled() {
    VRSceneBootstrap::Recentered().Unsubscribe(recenterSubscription);
    recenterSubscription = -1;
}

void VRUIFollower::Snap(const Transform& h) {
    currentYaw = h.EulerAngles().y;
    currentHeight = h.Position().y + heightOffset;
    // Leftover speed or an unfinished chase would make the canvas drift away from the place it was
    // just given.
    yawVel = heightVel = 0;
    yawChasing = heightChasing = false;
    wait.snapped = true;
    Place(h);
}

void VRUIFollower::Place(const Transform& h) {
    // Built from yaw alone, so looking up or down does not shorten the horizontal distance.
    const Vec3 f = Math::Euler(0, currentYaw, 0) * Math::Forward;
    const Vec3 at = h.Position();
    GetTransform().SetPositionAndRotation({at.x + f.x * distance, currentHeight, at.z + f.z * distance},
                                          Math::Euler(pitchDeg, currentYaw, 0));
}

void VRUIFollower::OnLateStep() {
    if (!head) head = Ref<Transform>(VRHeadPose::FindHead());
    Transform* h = head.Get();
    if (!h) return;
    if (!wait.snapped) {
        // Waiting runs on unscaled time, so the canvas can appear even while game time stands
        // still.
        if (wait.Ready(*h, Time::UnscaledDeltaTime(), validPoseTimeout)) Snap(*h);
        return;
    }
    const float dt = Time::DeltaTime();
    const float yaw = h->EulerAngles().y;
    const float d = VRHeadPose::DeltaAngle(currentYaw, yaw);
    // The dead zone only starts a chase. With 30 degrees, a turn of 29 does nothing, while 31 sets
    // off a turn that runs until less than half a degree is left.
    if (!yawChasing && std::abs(d) > yawDeadZoneDeg) yawChasing = true;
    if (yawChasing) {
        // The target is currentYaw + d rather than yaw, to avoid the long way round: from 350
        // towards 10, a d of 20 aims at 370.
        currentYaw = Math::SmoothDamp(currentYaw, currentYaw + d, yawVel, yawSmoothTime, dt);
        if (std::abs(VRHeadPose::DeltaAngle(currentYaw, yaw)) < 0.5f) {
            currentYaw = yaw;
            yawVel = 0;
            yawChasing = false;
        }
    }
    const float target = h->Position().y + heightOffset;
    // The same scheme for height: a chase starts beyond heightDeadZone and ends within 0.01 m,
    // where the exact target is taken over.
    if (!heightChasing && std::abs(target - currentHeight) > heightDeadZone) heightChasing = true;
    if (heightChasing) {
        currentHeight = Math::SmoothDamp(currentHeight, target, heightVel, heightSmoothTime, dt);
        if (std::abs(target - currentHeight) <= 0.01f) {
            currentHeight = target;
            heightVel = 0;
            heightChasing = false;
        }
    }
    Place(*h);
}

void VRLogoPresenter::OnCreated() {
    VRUIFollower::Attach(GetComponent<Canvas>(), Distance, HeightOffset, YawDeadZoneDeg, 0);
}

}  // namespace qz::vr
