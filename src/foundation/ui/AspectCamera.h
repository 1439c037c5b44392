// Keeps a camera's picture at a fixed aspect ratio inside any window, with bars of one colour where the
// window is wider or taller. One border camera, shared by every such camera, draws the bars.
#pragma once

#include "engine/render/Camera.h"

namespace qz::core {

class AspectCamera : public engine::Component {
public:
    engine::Vec2 aspect{4, 3};
    engine::Vec4 backgroundColor{0, 0, 0, 1};

    // True when the camera already has the wanted ratio.
    bool IsChangeAspect() const;
    static engine::Camera* BackgroundCamera() { return backgroundCamera.Get(); }
    // A start-up hook forgets the shared border camera.
    static void ClearBackgroundCameraCache() { backgroundCamera = nullptr; }

protected:
    void OnStart() override;
    void OnStep() override;

private:
    void UpdateViewport();
    float aspectRate = 0;
    engine::Ref<engine::Camera> camera;
    static inline engine::Ref<engine::Camera> backgroundCamera;
};

}  // namespace qz::core
