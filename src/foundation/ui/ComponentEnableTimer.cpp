#include "foundation/ui/ComponentEnableTimer.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"

namespace qz::core {
namespace {
float Frame(bool unscaled) {
    return unscaled ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
}
}  // namespace

void ComponentEnableTimer::Initialize(float activeTime, bool enable) {
    ActiveTime = activeTime;
    setEnable = enable;
    timer = activeTime;
}

void ComponentEnableTimer::OnStep() {
    timer -= Frame(unscaleTime);
    if (timer > 0) return;
    engine::Component* target = nullptr;
    if (type == Type::Animator)
        target = GetComponent<engine::Animator>();
    else
        target = GetComponent<engine::Image>();
    if (target && target->Enabled() != setEnable) target->SetEnabled(setEnable);
}

}  // namespace qz::core
