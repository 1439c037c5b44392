/*
 * Swaps each controller's model for a tool and drives the tongs' opening. The applier runs as one
 * restartable routine: it finds the controllers, fits both hands by the handedness known at that
 * moment, and fits them again if the settings were not yet loaded when it began. Each fitting may
 * wait for the controller's own model, so that the model is replaced and does not turn up later
 * beside the tool. The tongs controller looks up its hand among its parents and passes grip and
 * holding state to the visual in the late step.
 */
#include "vr/hands/rig/VRHandTools.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/xr/XrSystem.h"
#include "online/avatars/TongsVisual.h"
#include "shell/app/SystemManager.h"
#include "vr/hands/interaction/VRMeatInteractor.h"

namespace qz::vr {

using namespace engine;

namespace {

bool ContainsNoCase(std::string_view text, std::string_view part) {
    // std::search returns the end iterator when nothing matches. The casts to unsigned char are
    // needed because std::tolower is undefined for negative char values, which bytes of non-ASCII
    // names can be.
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

}  // namespace

// ---- Controllers ----

float VRHandController::GripValue() const {
    // Without a running XR system the answer is -1, which tells the tongs to fall back to the grab
    // button; 0 would mean a released grip.
    return xr::XrSystem::IsActive() ? xr::XrSystem::GetHand(hand).grip : -1.0f;
}

float VRHandController::TriggerValue() const {
    return xr::XrSystem::IsActive() ? xr::XrSystem::GetHand(hand).trigger : -1.0f;
}

// ---- Putting the tools in the hands ----

bool VRHandToolModelApplier::IsLeftHanded() {
    const SystemManager* system = SystemManager::Current();
    // Right-handed is the answer until saved settings exist, which is why ApplyAsync may have to
    // fit the tools twice.
    if (!system || !system->SaveData || !system->SaveData->settings) return false;
    return system->SaveData->settings->isVRLeftHanded;
}

bool VRHandToolModelApplier::IsHandController(const Object& controller, std::string_view side) {
    // Both words may stand anywhere in the name and in any case: "left controller" and "LeftHand
    // Controller" both match the side "Left".
    return ContainsNoCase(controller.Name(), side) && ContainsNoCase(controller.Name(), "Controller");
}

void VRHandToolModelApplier::ApplyToolTransform(Transform& model) const {
    model.SetLocalPositionAndRotation({0.0f, 0.0f, toolForwardOffset}, Math::Identity);
    model.SetLocalScale(Vec3(1.0f));
}

void VRHandToolModelApplier::OnEnabled() {
    Reapply();
}

void VRHandToolModelApplier::OnDisabled() {
    if (applyRoutine) StopRoutine(applyRoutine);
    applyRoutine = 0;
}

void VRHandToolModelApplier::Reapply() {
    if (!IsActiveAndEnabled()) return;
    // Stops a run still in progress, so two routines never fit the same hands at once.
    if (applyRoutine) StopRoutine(applyRoutine);
    applyRoutine = StartRoutine([this] { return ApplyAsync(); });
}

void VRHandToolModelApplier::FindControllers() {
    for (VRHandController* controller : GetObject().GetComponentsInChildren<VRHandController>(true)) {
        // Controllers already assigned are kept; otherwise the first child that matches a side is
        // taken.
        if (!leftController && IsHandController(controller->GetObject(), "Left"))
            leftController = Ref<VRHandController>(*controller);
        if (!rightController && IsHandController(controller->GetObject(), "Right"))
            rightController = Ref<VRHandController>(*controller);
    }
}

Task<> VRHandToolModelApplier::ApplyAsync() {
    if (!tongsModelTemplate || !chopsticksModelTemplate) {
        Log::Warning(
            "[VRHandToolModelApplier] "
            "道具のモデルが設定されていないため、コントローラーのモデルのままにします");
        co_return;
    }
    FindControllers();
    // Sampled before the first fitting, which can take seconds. Settings that arrive during that
    // wait still lead to a second fitting, since the first one read the handedness at its start.
    const bool settingsReady = SystemManager::IsInitialized();
    co_await ApplyHandednessAsync();
    if (settingsReady) co_return;
    const double until = Time::RealSinceStart() + SettingsWaitTimeout;
    while (!SystemManager::IsInitialized() && Time::RealSinceStart() < until)
        co_await NextFrame(DestroyToken());
    // Also reached on timeout, when it goes by whatever IsLeftHanded answers then. If the tools
    // are already right, this pass only resets their transforms.
    co_await ApplyHandednessAsync();
}

Task<> VRHandToolModelApplier::ApplyHandednessAsync() {
    const bool left = IsLeftHanded();
    // The playing hand holds the chopsticks, the other the tongs.
    co_await ApplyToolAsync(leftController, left ? chopsticksModelTemplate : tongsModelTemplate,
                            left ? chopsticksModelName : tongsModelName, "Left");
    co_await ApplyToolAsync(rightController, left ? tongsModelTemplate : chopsticksModelTemplate,
                            left ? tongsModelName : chopsticksModelName, "Right");
}

Task<> VRHandToolModelApplier::ApplyToolAsync(Ref<VRHandController> controller,
                                              std::shared_ptr<Template> tool, std::string toolName,
                                              std::string label) {
    if (!controller) {
        Log::Warning("[VRHandToolModelApplier] {} のハンドコントローラーが見つかりません", label);
        co_return;
    }
    // Waits only for a controller that announces its own model, and gives up after 5 s. The
    // reference is tested on each turn because the controller can go away between frames.
    const double until = Time::RealSinceStart() + ModelWaitTimeout;
    while (controller && controller->expectsOwnModel && !controller->model && Time::RealSinceStart() < until)
        co_await NextFrame(DestroyToken());
    VRHandController* hand = controller.Get();
    if (!hand) co_return;
    // A prefix test, so a name with a suffix, such as "Tongs(Clone)", counts as the right tool. It
    // is then only put back in position, which makes repeated fittings harmless.
    if (Object* current = hand->model.Get(); current && current->Name().starts_with(toolName)) {
        ApplyToolTransform(current->GetTransform());
        co_return;
    }
    // Any other model is removed first: the controller's own, or the other tool after a change of
    // handedness.
    if (Object* current = hand->model.Get()) current->Destroy();
    Transform* parent = hand->modelParent ? hand->modelParent.Get() : &hand->GetTransform();
    Object& made = tool->Instantiate(&parent->GetObject());
    made.SetName(toolName);
    ApplyToolTransform(made.GetTransform());
    // Recorded on the controller so that the next fitting finds this tool by name and can keep or
    // replace it.
    hand->model = Ref<Object>(made);
    hand->modelTemplate = tool;
    Log::Info("[VRHandToolModelApplier] {} hand tool = {}", label, toolName);
}

// ---- The tongs' grip ----

void TongsVisualController::OnCreated() {
    TongsVisual& tongs = GetObject().GetOrAddComponent<TongsVisual>();
    visual = Ref<TongsVisual>(tongs);
    if (movableArm) tongs.SetMovableArm(movableArm.Get());
}

void TongsVisualController::OnStart() {
    controller = Ref<VRHandController>(GetObject().GetComponentInParent<VRHandController>(true));
    interactor = Ref<VRMeatInteractor>(GetObject().GetComponentInParent<VRMeatInteractor>(true));
    // With neither a controller nor an interactor above it there is no grip to read, so the
    // component turns itself off.
    if (!controller && !interactor) SetEnabled(false);
}

float TongsVisualController::ReadAnalog(float value) {
    // Folds negative readings into exactly -1, "not reported", and keeps the rest in 0..1.
    return value < 0 ? -1.0f : std::clamp(value, 0.0f, 1.0f);
}

float TongsVisualController::ReadGrip() {
    if (debugGripOverride >= 0) return debugGripOverride;
    if (const VRHandController* hand = controller.Get()) {
        // The stronger of grip and trigger wins, and -1 loses to any real reading. So a grip of 0
        // with an unreported trigger gives 0 and still counts as analog; the button is used only
        // when both are missing.
        const float analog = std::max(ReadAnalog(hand->GripValue()), ReadAnalog(hand->TriggerValue()));
        if (analog >= 0) return analog;
    }
    const float target = interactor && interactor->IsGrabPressed() ? 1.0f : 0.0f;
    // The button is on or off, so its value is moved at a fixed rate: 12 per second at 60 frames
    // per second is 0.2 a frame, about five frames from open to closed. Within one step of the
    // target it lands exactly, without overshoot.
    const float step = fallbackSmoothingSpeed * Time::DeltaTime();
    smoothedGrip = std::abs(target - smoothedGrip) <= step
                       ? target
                       : smoothedGrip + (target > smoothedGrip ? step : -step);
    return smoothedGrip;
}

void TongsVisualController::OnLateStep() {
    TongsVisual* tongs = visual.Get();
    if (!tongs) return;
    tongs->SetHolding(interactor && interactor->IsHolding());
    tongs->SetGrip01(ReadGrip());
}

}  // namespace qz::vr
