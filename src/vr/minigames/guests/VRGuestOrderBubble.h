// A seated guest's speech bubble: a small world-space canvas with a copy of the order display (the cut's
// icon and the order's timer gauge, which the guest's cup drives). It stands above the guest's head,
// turns about the vertical to face the player, flips its background so that the tail points at the head,
// and pulses green while the guest would take the piece in the player's hand.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace qz::vr {

class VRGuestOrderBubble : public engine::Component {
public:
    static inline const engine::Color FeedableColor{0.55f, 1.0f, 0.5f, 0.92f};
    static constexpr float FeedableLerpSpeed = 6.0f;  // per second
    static constexpr float PulsePeriod = 0.6f;        // s
    static constexpr float PulseAmplitude = 0.09f;
    static constexpr float TailFlipDeadzone = 0.02f;  // m
    static constexpr float CanvasSize = 300.0f;       // canvas units a side

    // A bubble named `name` under `parent` holding a copy of `orderTemplate`, at `scale` metres per
    // canvas unit; none without a template.
    static VRGuestOrderBubble* Create(const std::string& name, engine::Object* parent,
                                      const std::shared_ptr<engine::Template>& orderTemplate, float scale);
    // The first image under `root`, inactive ones included, on an object named `name`.
    static engine::Image* FindImage(engine::Object* root, const std::string& name);

    void SetTargetPosition(engine::Vec3 position, engine::Vec3 tailAnchor);
    void SetFeedable(bool value) { feedableTarget = value ? 1.0f : 0.0f; }

    engine::RectTransform* Content() const { return content.Get(); }
    engine::Image* Background() const { return backgroundImage.Get(); }
    float Feedable() const { return feedable; }
    float TailSign() const { return tailSign; }
    bool HasTarget() const { return hasTarget; }

    // The frame's work; public so that tools can drive it.
    void Tick(float unscaledDeltaTime, double unscaledTime);

protected:
    void OnLateStep() override;

private:
    void BindBackground();

    engine::Vec3 targetPosition{0.0f};
    engine::Vec3 tailAnchorPosition{0.0f};
    bool hasTarget = false;
    engine::Ref<engine::Transform> billboardTarget;
    engine::Ref<engine::RectTransform> background;
    engine::Ref<engine::Image> backgroundImage;
    engine::Color idleColor{1.0f, 1.0f, 1.0f, 1.0f};
    float feedable = 0;
    float feedableTarget = 0;
    float tailSign = -1;
    engine::Ref<engine::RectTransform> content;
};

}  // namespace qz::vr
