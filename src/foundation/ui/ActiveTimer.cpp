#include "foundation/ui/ActiveTimer.h"

#include "engine/core/Time.h"
#include "engine/scene/Object.h"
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
    timer = activeTime;
}

void ActiveTimer::OnStep() {
    timer -= Frame(unscaleTime);
    if (timer > 0) return;
    GetObject().SetActive(false);
    if (!isDestroy) return;
    if (!ResourceManager::IsEmpty())
        ResourceManager::Instance()->ReleaseInstance(&GetObject());
    else
        GetObject().Destroy();
}

}  // namespace qz::core
