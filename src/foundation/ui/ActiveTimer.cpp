/*
 * Once its countdown ends, deactivates the object and, if isDestroy is set, releases it through
 * the ResourceManager, or destroys it directly when ResourceManager::IsEmpty() holds.
 */
#include "foundation/ui/ActiveTimer.h"

#include "engine/scene/Object.h"
#include "foundation/core/ResourceManager.h"

namespace qz::core {

void ActiveTimer::Initialize(float activeTime, bool destroy) {
    isDestroy = destroy;
    Restart(activeTime);
}

void ActiveTimer::OnElapsed() {
    GetObject().SetActive(false);
    if (!isDestroy) return;
    if (!ResourceManager::IsEmpty())
        ResourceManager::Instance()->ReleaseInstance(&GetObject());
    else
        GetObject().Destroy();
}

}  // namespace qz::core
