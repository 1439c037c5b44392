// Shows what a hand would take: the hovered piece, dish or vegetable drawn once more, slightly larger,
// in a translucent material whose opacity pulses. A target may name the renderers that make it up and
// ask to be preferred over other dishes.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

namespace qz::vr {

class IHoverTargetProvider {
public:
    virtual ~IHoverTargetProvider() = default;
    // The piece, dish, vegetable or button the hand would take or press now.
    virtual engine::Component* CurrentHoverTarget() const = 0;
};

class VRHoverHighlightSource : public engine::Component {
public:
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    bool priority = false;

    static VRHoverHighlightSource& Attach(engine::Object& host, bool priority,
                                          std::vector<engine::MeshRenderer*> renderers = {});
    bool Priority() const { return priority; }
};

class VRGrabHighlighter : public engine::Component {
public:
    static constexpr int MaxGhosts = 8;

    std::shared_ptr<engine::Material> highlightMaterial;
    float scaleMultiplier = 1.06f;
    float pulseSpeed = 4.0f;  // radians per second
    float alphaMin = 0.15f, alphaMax = 0.45f;

    void SetProvider(IHoverTargetProvider* provider);
    int ActiveCount() const { return activeCount; }
    engine::Object* Ghost(int i) const;

    int ExecutionOrder() const override { return 150; }

protected:
    void OnCreated() override;
    void OnLateStep() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    struct GhostSlot {
        engine::Ref<engine::Object> go;
        engine::Ref<engine::MeshRenderer> meshRenderer;
        engine::Ref<engine::Transform> source;
    };
    void Assign(engine::Component& target);
    void HideAll();

    IHoverTargetProvider* provider = nullptr;
    engine::Ref<engine::Component> providerLife;
    std::vector<GhostSlot> pool;
    int activeCount = 0;
    engine::Ref<engine::Component> lastTarget;
};

}  // namespace qz::vr
