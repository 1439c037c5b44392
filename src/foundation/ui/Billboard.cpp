/*
 * Copies the main camera's rotation every frame; the static reference is looked up again whenever
 * it is empty.
 */
#include "foundation/ui/Billboard.h"

#include "engine/scene/Object.h"

namespace qz::core {

void Billboard::OnStep() {
    if (!mainCamera) mainCamera = engine::Ref<engine::Camera>(engine::Camera::Main());
    if (engine::Camera* camera = mainCamera.Get())
        GetTransform().SetRotation(camera->GetTransform().Rotation());
}

}  // namespace qz::core
