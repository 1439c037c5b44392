// A pair of tongs that opens and closes: one arm turns between an open and a closed angle by a grip value
// from 0 to 1, stopping at a holding angle while it holds meat. Held meat sits at its "MeatSocket" child.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace qz {

class TongsVisual final : public engine::Cloneable<TongsVisual> {
public:
    engine::Ref<engine::Transform> movableArm;
    float openAngle = 18.0f;     // degrees at grip 0
    float closedAngle = 0.0f;    // degrees at grip 1
    float gripSpeed = 8.0f;      // grip per second
    float holdOpenAngle = 0.0f;  // degrees the tongs stop at while holding
    engine::Ref<engine::Transform> meatSocket;

    engine::Transform* MeatSocket() const;
    void SetGripTarget(float value);
    void SetGrip01(float value);
    void SetHolding(bool value);
    void SetMovableArm(engine::Transform* arm);
    float Grip() const { return grip; }
    float GripTarget() const { return gripTarget; }
    // The arm's angle for the current grip and holding state, in degrees.
    float PosedAngle() const;
    void Step(float deltaTime);

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void OnCreated() override;
    void OnLateStep() override;

private:
    void Pose();

    engine::Quat initialRotation = engine::Math::Identity;
    // The arm whose rest rotation initialRotation holds: a copy of posed tongs, or the same arm handed
    // over again, keeps that rest rotation instead of taking the posed one for it.
    engine::Ref<engine::Transform> restArm;
    float grip = 0, gripTarget = 0;
    bool holding = false;
};

}  // namespace qz
