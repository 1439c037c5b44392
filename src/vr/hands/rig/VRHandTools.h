// The tools in a headset player's hands: the chopsticks in the playing hand and the tongs in the other,
// by the saved handedness, put in place of each controller's model; and the tongs' grip, which follows
// the controller's analog grip and trigger (or the grab button) and stops at the holding angle while a
// piece is held.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/xr/XrDevice.h"

namespace qz {
class TongsVisual;
}

namespace qz::vr {

class VRMeatInteractor;

// A controller of the rig as the hand tools see it: which hand, what model it shows and where models go.
class VRHandController : public engine::Component {
public:
    engine::xr::Hand hand = engine::xr::Hand::Right;
    engine::Ref<engine::Object> model;
    engine::Ref<engine::Transform> modelParent;
    std::shared_ptr<engine::Template> modelTemplate;
    // Whether a model of the controller's own is still to come (the tools wait for it a while).
    bool expectsOwnModel = false;

    // The controller's analog grip and trigger, -1 where the controller reports none.
    float GripValue() const;
    float TriggerValue() const;
};

class VRHandToolModelApplier : public engine::Component {
public:
    static constexpr float ModelWaitTimeout = 5.0f;      // s
    static constexpr float SettingsWaitTimeout = 10.0f;  // s

    std::shared_ptr<engine::Template> tongsModelTemplate, chopsticksModelTemplate;
    std::string tongsModelName = "Tongs", chopsticksModelName = "Chopsticks";
    float toolForwardOffset = 0.13f;  // m along the controller's z
    engine::Ref<VRHandController> leftController, rightController;

    void Reapply();
    static bool IsLeftHanded();
    static bool IsHandController(const engine::Object& controller, std::string_view side);
    void ApplyToolTransform(engine::Transform& model) const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    engine::Task<> ApplyAsync();
    engine::Task<> ApplyHandednessAsync();
    engine::Task<> ApplyToolAsync(engine::Ref<VRHandController> controller,
                                  std::shared_ptr<engine::Template> tool, std::string toolName,
                                  std::string label);
    void FindControllers();

    int applyRoutine = 0;
};

class TongsVisualController : public engine::Component {
public:
    engine::Ref<engine::Transform> movableArm;
    float fallbackSmoothingSpeed = 12.0f;  // per second
    float debugGripOverride = -1;

    float ReadGrip();
    static float ReadAnalog(float value);
    TongsVisual* Visual() const { return visual.Get(); }

    int ExecutionOrder() const override { return 100; }

protected:
    void OnCreated() override;
    void OnStart() override;
    void OnLateStep() override;

private:
    engine::Ref<VRHandController> controller;
    engine::Ref<VRMeatInteractor> interactor;
    engine::Ref<TongsVisual> visual;
    float smoothedGrip = 0;
};

}  // namespace qz::vr
