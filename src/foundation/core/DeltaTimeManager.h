// Frame times that drop to zero while the manager's pause switch is on, and the same pause-aware time fed
// to the tweens' manual clock each frame, so that tweens on that clock stop with it.
#pragma once

#include "foundation/core/SingletonComponent.h"

namespace qz::core {

class DeltaTimeManager : public SingletonComponent<DeltaTimeManager> {
public:
    bool isPause = false;

    float DeltaTime() const;
    float FixedDeltaTime() const;
    float UnscaledDeltaTime() const;

    // Before the tweens step.
    int ExecutionOrder() const override { return -900; }

protected:
    void OnStep() override;
};

}  // namespace qz::core
