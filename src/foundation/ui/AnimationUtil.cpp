/*
 * Polls an animator layer once a frame until the awaited state has played through, the animator is
 * gone or the token is cancelled.
 */
#include "foundation/ui/AnimationUtil.h"

#include "engine/scene/Object.h"

namespace qz::core {

engine::Task<> AnimationUtil::WaitForAnimationAsync(engine::Ref<engine::Animator> animator, int layerNo,
                                                    int nextState, engine::CancellationToken token,
                                                    bool isDisableEnd) {
    if (!animator || !animator->GetObject().ActiveSelf()) co_return;
    const int playing = animator->GetCurrentStateInfo(layerNo).nameHash;
    // With -1 the state playing at the call is awaited, even if the layer changes later.
    const int awaited = nextState == -1 ? playing : nextState;
    bool first = true;
    while (true) {
        if (!first) co_await engine::NextFrame(token);
        first = false;
        token.ThrowIfCancelled();
        // The animator may have been destroyed during the wait for the frame.
        if (!animator) co_return;
        engine::Animator::StateInfo info = animator->GetCurrentStateInfo(layerNo);
        if (isDisableEnd && !animator->GetObject().ActiveInHierarchy()) co_return;
        if (info.nameHash == awaited && info.normalizedTime >= 1) co_return;
    }
}

}  // namespace qz::core
