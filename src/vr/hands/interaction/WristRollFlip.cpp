/*
 * Turns the tilt of a held piece into single flip requests, and poses an object below the viewer's
 * head that can act as the eating zone. Begin seeds the tilt from the current side. Update then
 * measures it and holds back repeats until the caller reports the new side or a timeout passes,
 * and the last tilt also decides a flip on release. Only an object tagged as eat area with a box
 * collider registers as the shared mouth.
 */
#include "vr/hands/interaction/WristRollFlip.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "match/table/EatAreaCollider.h"

namespace qz::vr {

using namespace engine;

void WristRollFlipDetector::Begin(bool flipped) {
    active = true;
    pending = false;
    tilt = flipped ? 180.0f : 0.0f;
}

float WristRollFlipDetector::TiltAngle(const Quat& rotation) {
    const Vec3 up = rotation * Math::Up;
    const float lengths = glm::length(up) * glm::length(Math::Up);
    if (lengths < 1e-15f) return 0.0f;
    // The clamp keeps a rounded cosine such as 1.0000001 from making acos return NaN.
    return std::acos(std::clamp(glm::dot(up, Math::Up) / lengths, -1.0f, 1.0f)) * Math::Rad2Deg;
}

bool WristRollFlipDetector::Update(const Quat& heldRotation, float time, bool flipped) {
    if (!active) return false;
    tilt = TiltAngle(heldRotation);
    if (pending) {
        if (flipped != pendingFlipped && time < pendingUntil) return false;
        pending = false;
    }
    // Example: side not flipped at tilt 100 gives distance 100, which requests a flip. Once the
    // side reads flipped, the distance is 80, so the same pose does not turn it back.
    if (FaceDistance(tilt, flipped) < FlipAngle) return false;
    pending = true;
    pendingFlipped = !flipped;
    pendingUntil = time + PendingTimeout;
    return true;
}

void WristRollFlipDetector::Observe(const Quat& heldRotation) {
    if (active) tilt = TiltAngle(heldRotation);
}

void VRHeadFollower::OnCreated() {
    auto* box = GetComponent<BoxCollider>();
    if (!GetObject().CompareTag("eat_area") || !box) return;
    localOffsetFromHead = MouthOffset;
    box->center = Vec3(0.0f);
    box->size = MouthSize;
    mouthBox = Ref<BoxCollider>(box);
    eatArea = Ref<EatAreaCollider>(GetComponent<EatAreaCollider>());
    mouth = Ref<VRHeadFollower>(this);
}

void VRHeadFollower::OnDestroyed() {
    // A follower registered later may own the slot, so only the current owner clears it.
    if (mouth.Get() == this) mouth = {};
}

void VRHeadFollower::Follow() {
    if (!head) {
        Camera* camera = Camera::Main();
        if (!camera) return;
        head = Ref<Transform>(camera->GetTransform());
    }
    const Quat yaw = Math::AngleAxis(head->EulerAngles().y, Math::Up);
    GetTransform().SetPositionAndRotation(head->Position() + yaw * localOffsetFromHead, yaw);
}

bool VRHeadFollower::IsInMouthZone(Vec3 position) const {
    BoxCollider* box = mouthBox.Get();
    if (!box || !box->IsActiveAndEnabled()) return false;
    const Vec3 d = box->ClosestPoint(position) - position;
    return glm::dot(d, d) <= MouthTolerance * MouthTolerance;
}

int VRHeadFollower::EatPosId() const {
    const EatAreaCollider* area = eatArea.Get();
    return area ? area->id : 0;
}

}  // namespace qz::vr
