// A scroll view: its content moves inside a viewport when dragged, when the wheel turns over it, or when
// code scrolls it, and never further than to show the content's ends. A drag that ends moving glides
// on and slows down. The viewport clips (give it a RectMask) and catches the pointer over empty parts
// (give it an image, which may be fully transparent).
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvents.h"

namespace qz::engine {

class ScrollRect final : public Component, public DragHandler, public ScrollHandler {
public:
    ScrollRect() = default;
    // A copy keeps the settings, not the listeners or the motion.
    ScrollRect(const ScrollRect& other)
        : Component(other),
          content(other.content),
          viewport(other.viewport),
          horizontal(other.horizontal),
          vertical(other.vertical),
          scrollSensitivity(other.scrollSensitivity),
          inertia(other.inertia),
          decelerationRate(other.decelerationRate) {}

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: the scroll view's own rectangle
    bool horizontal = false;
    bool vertical = true;
    float scrollSensitivity = 40;  // canvas units for one step of the wheel
    bool inertia = true;
    float decelerationRate = 0.135f;  // the share of speed left after one second

    // The content's offset, 0 to 1: horizontally 0 shows its left end; vertically 1 shows its top.
    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    // Moves the content by a distance in the viewport's units, within its ends.
    void ScrollBy(Vec2 delta);
    // Moves the content the least so that a rectangle of it (in the content's own units) is shown whole.
    void ScrollIntoView(const Rect& inContent);
    Vec2 Velocity() const { return velocity; }
    void StopMovement() { velocity = Vec2(0.0f); }
    // How far the content can move: its size beyond the viewport's, never below zero.
    Vec2 Range() const;

    // After every move of the content.
    Event<Vec2> onValueChanged;

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

    void RemapReferences(const CloneMap& map) override {
        map.Remap(content);
        map.Remap(viewport);
    }
    std::shared_ptr<Component> Clone() const override { return std::make_shared<ScrollRect>(*this); }

protected:
    void OnLateStep() override;

private:
    RectTransform* View() const;
    // Where the pointer is in the viewport's plane, in its units.
    bool PointerInView(const PointerEventData& data, Vec2& local) const;
    void MoveContentTo(Vec2 anchored);
    // The content's anchored position when it shows its top-left end.
    Vec2 Start() const;

    bool dragging = false;
    Vec2 dragFrom{0.0f}, contentFrom{0.0f}, lastContent{0.0f};
    Vec2 velocity{0.0f};
};

}  // namespace qz::engine
