/*
 * Counts down on scaled or unscaled time and then acts on the object: one timer deactivates it and
 * may dispose of it, the other holds a component in a chosen state.
 */
#include "foundation/ui/Timers.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "foundation/core/ResourceManager.h"

namespace qz::core {
namespace {
float Frame(bool unscaled) {
    return unscaled ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
}
}  // namespace

void ActiveTimer::Initialize(float activeTime, bool destroy) {
    ActiveTime = activeTime;
    isDestroy = destroy;
    // Stored length and running timer are set together, so the new count starts at once.
    timer = activeTime;
}

void ActiveTimer::OnStep() {
    timer -= Frame(unscaleTime);
    if (timer > 0) return;
    GetObject().SetActive(false);
    if (!isDestroy) return;
    // With a resource manager present the object is handed back to it; only without one is it
    // destroyed directly.
    if (!ResourceManager::IsEmpty())
        ResourceManager::Instance()->ReleaseInstance(&GetObject());
    else
        GetObject().Destroy();
}

void ComponentEnableTimer::Initialize(float activeTime, bool enable) {
    ActiveTime = activeTime;
    setEnable = enable;
    timer = activeTime;
}

void ComponentEnableTimer::OnStep() {
    timer -= Frame(unscaleTime);
    // Once the time is over, the code below runs every frame, so a state changed elsewhere is set
    // back; the comparison avoids needless SetEnabled calls.
    if (timer > 0) return;
    engine::Component* target = nullptr;
    if (type == Type::Animator)
        target = GetComponent<engine::Animator>();
    else
        target = GetComponent<engine::Image>();
    if (target && target->Enabled() != setEnable) target->SetEnabled(setEnable);
}

}  // namespace qz::core
