// The head-locked canvas: one world canvas held rigidly 1.2 m in front of the eyes, turning with every
// turn of the head, for the countdown, short toasts and notices. Nothing on it can be pressed.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace qz::vr {

class VRHudLock : public engine::Component {
public:
    static constexpr float Distance = 1.2f;        // metres from the eyes
    static constexpr float CanvasScale = 0.0006f;  // metres a canvas unit
    static constexpr int SortingOrder = 100;
    static inline const engine::Vec2 CanvasSize{1920, 1080};

    // Canvas units from the centre at which a point is seen `degrees` off the view's centre.
    static float CanvasUnitsForAngle(float degrees);
    // The scene's head-locked canvas (an inactive one too), made when there is none.
    static VRHudLock& GetOrCreate();
    // Moves a piece of interface onto the canvas at its centre, its anchors and pivot as they were;
    // its texts draw over the scene.
    void AttachContent(engine::RectTransform* content);

protected:
    void OnLateStep() override;
    int ExecutionOrder() const override { return 100; }

private:
    std::vector<engine::Ref<engine::Label>> trackedTexts;
    engine::Ref<engine::Transform> head;
};

}  // namespace qz::vr
