/*
 * Picks the component by type once the countdown is over and gives it the wanted state; OnElapsed
 * repeats every frame, so a switch made elsewhere is undone.
 */
#include "foundation/ui/ComponentEnableTimer.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"

namespace qz::core {

void ComponentEnableTimer::Initialize(float activeTime, bool enable) {
    setEnable = enable;
    Restart(activeTime);
}

void ComponentEnableTimer::OnElapsed() {
    engine::Component* target = nullptr;
    if (type == Type::Animator)
        target = GetComponent<engine::Animator>();
    else
        target = GetComponent<engine::Image>();
    if (target && target->Enabled() != setEnable) target->SetEnabled(setEnable);
}

}  // namespace qz::core
