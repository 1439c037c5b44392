// A controller's pointing ray for world-space interfaces. Each frame it casts from the hand's pointing
// pose into the world canvases that take controller rays and feeds the event system as one pointer of its own
// (hover, and the trigger as press and release), so a button of a world canvas is pressed as a mouse would
// press it. A line on the same object runs from the hand to what the ray meets; the game decides when it
// shows and when the ray may press anything at all.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/Event.h"
#include "engine/core/Ray.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiEvents.h"
#include "engine/xr/XrDevice.h"

namespace qz::engine {
class LineRenderer;
}

namespace qz::engine::xr {

class XrRayInteractor final : public Component {
public:
    Hand hand = Hand::Right;
    float maxDistance = 10.0f;  // metres: canvases farther away are not met
    // Colliders on these layers stop the ray, so that nothing behind them is hovered; none by default.
    uint32_t blockingMask = 0;
    float lineLength = 1.5f;  // metres of line drawn when the ray meets nothing

    // The interactor of a controller object, made with its line when there is none yet.
    static XrRayInteractor& Attach(Object& controller, Hand hand);
    // The first live interactor of a hand, or null.
    static XrRayInteractor* For(Hand hand);

    // Off: the ray leaves what it hovers, a press in progress clicks nothing, and it hovers and presses
    // nothing until switched on again. The line is not touched.
    void SetUiInteraction(bool on);
    bool UiInteraction() const { return uiInteraction; }
    // The line's visibility, the game's to switch (it starts hidden).
    void SetLineVisible(bool on);
    bool LineVisible() const;
    LineRenderer* Line() const { return line.Get(); }

    // This frame's ray in the world, and the front graphic of a world canvas that it meets (none while
    // the ray is off, the hand lost or nothing is met).
    const Ray& CurrentRay() const { return ray; }
    const std::optional<UiHit>& CurrentUiHit() const { return uiHit; }
    bool IsOverUi() const { return uiHit.has_value(); }
    // The event system's pointer id of this ray.
    int PointerId() const { return 100 + static_cast<int>(hand); }

    // Raised when the ray starts and stops meeting an interface.
    Event<> uiHoverEntered, uiHoverExited;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;
    void OnLateStep() override;

private:
    // The hand's pointing pose through the rig's origin; without a headset the object's own position
    // and forward. None while the hand's pose is unknown.
    std::optional<Ray> ComputeRay() const;
    void SetHit(std::optional<UiHit> hit);
    void Forget();

    Ref<LineRenderer> line;
    bool uiInteraction = true;
    bool hasRay = false;
    Ray ray;
    std::optional<UiHit> uiHit;
    float blockedAt = INFINITY;
};

}  // namespace qz::engine::xr
