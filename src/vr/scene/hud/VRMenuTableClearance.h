// Lifts a world-space menu panel so that its lowest visible edge stays above the table top and not too
// far below the eyes; it sinks back as far as it can when there is room again.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace qz::vr {

class VRMenuTableClearance : public engine::Component {
public:
    static constexpr float DefaultTableClearance = 0.08f;         // metres above the table top
    static constexpr float DefaultBottomOffsetFromHead = -0.36f;  // metres from the head's height
    static constexpr float MaxLiftUi = 700;                       // canvas units
    static constexpr float ResolveInterval = 1.0f;  // seconds between searches for what is missing

    static VRMenuTableClearance* Attach(engine::RectTransform* target);
    float CurrentLiftUi() const;

    // The renderer of the "table" object whose bounds' centre is nearest to `head` (any head: the first).
    static engine::Renderer* FindNearestTableRenderer(const engine::Transform* head);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateStep() override;
    int ExecutionOrder() const override { return 110; }

private:
    void Resolve();

    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::Transform> head;
    engine::Ref<engine::Renderer> tableRenderer;
    engine::Vec2 baseAnchoredPosition{0.0f};
    double nextResolveTime = 0;
};

}  // namespace qz::vr
