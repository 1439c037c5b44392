/*
 * Turns one arm of the tongs about its local X axis by a grip value from 0 to 1. The setters clamp
 * what they are given, the late step moves the grip towards its target, and Pose writes the angle
 * on top of the stored rest rotation. Because Pose starts from that rest rotation rather than the
 * current one, repeated calls don't add up.
 */
#include "online/avatars/TongsVisual.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/Object.h"

namespace qz {

using namespace engine;

Transform* TongsVisual::MeatSocket() const {
    return meatSocket ? meatSocket.Get() : &GetTransform();
}

void TongsVisual::OnCreated() {
    if (!meatSocket)
        for (size_t i = 0; i < GetObject().ChildCount(); ++i)
            if (GetObject().Child(i).Name() == "MeatSocket")
                meatSocket = &GetObject().Child(i).GetTransform();
    if (movableArm) SetMovableArm(movableArm.Get());
}

void TongsVisual::SetGripTarget(float value) {
    gripTarget = Math::Clamp01(value);
}

void TongsVisual::SetGrip01(float value) {
    grip = gripTarget = Math::Clamp01(value);
    Pose();
}

void TongsVisual::SetHolding(bool value) {
    if (holding == value) return;
    holding = value;
    Pose();
}

void TongsVisual::SetMovableArm(Transform* arm) {
    movableArm = arm;
    if (!arm) return;
    if (restArm.Get() != arm) {
        initialRotation = arm->LocalRotation();
        restArm = arm;
    }
    Pose();
}

float TongsVisual::PosedAngle() const {
    float g = grip;
    if (holding && !Math::Approximately(holdOpenAngle, closedAngle)) {
        const float span = closedAngle - openAngle;
        // The holding angle becomes an upper limit on the grip. With 18 open, 0 closed and 9 while
        // holding, the cap is (9 - 18) / (0 - 18) = 0.5, so the arm stops at 9 degrees.
        const float cap = span == 0 ? 0.0f : Math::Clamp01((holdOpenAngle - openAngle) / span);
        g = std::min(g, cap);
    }
    g = Math::Clamp01(g);
    return openAngle + (closedAngle - openAngle) * g;
}

void TongsVisual::Pose() {
    if (Transform* arm = movableArm.Get())
        arm->SetLocalRotation(initialRotation * Math::AngleAxis(PosedAngle(), Math::Right));
}

void TongsVisual::Step(float deltaTime) {
    grip = Math::MoveTowards(grip, gripTarget, gripSpeed * deltaTime);
    Pose();
}

void TongsVisual::OnLateStep() {
    Step(Time::DeltaTime());
}

void TongsVisual::RemapReferences(const CloneMap& map) {
    map.Remap(movableArm);
    map.Remap(meatSocket);
    map.Remap(restArm);
}

}  // namespace qz
