// Turns its object to face the same way as the main camera every frame.
#pragma once

#include "engine/render/Camera.h"

namespace qz::core {

class Billboard : public engine::Component {
public:
    // A start-up hook forgets the cached camera.
    static void ClearCameraCache() { mainCamera = nullptr; }

protected:
    void OnStep() override;

private:
    static inline engine::Ref<engine::Camera> mainCamera;
};

}  // namespace qz::core
