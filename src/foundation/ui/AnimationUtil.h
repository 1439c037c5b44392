// Waiting for an animator to play a state to its end.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Task.h"

namespace qz::core {

class AnimationUtil {
public:
    // Completes once the awaited state of the layer has played to its end: `nextState` is a state's name
    // hash, or -1 for the state playing when the wait starts. Completes at once for a missing or hidden
    // animator, and when the animator goes away; with `isDisableEnd` also when its object is hidden.
    static engine::Task<> WaitForAnimationAsync(engine::Ref<engine::Animator> animator, int layerNo,
                                                int nextState, engine::CancellationToken token,
                                                bool isDisableEnd);
};

}  // namespace qz::core
