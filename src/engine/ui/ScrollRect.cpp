/*
 * Scrolls by moving the content's transform, with MoveContentTo as the one place that clamps,
 * writes and raises onValueChanged. Drags, the wheel, code and the glide all work out a target
 * position and hand it over. Positions are the content's local x and y, compared directly with the
 * viewport's rectangle, so the content has to be an unscaled, unrotated child of the viewport.
 * OnLateStep measures the speed during a drag and spends it afterwards.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"

namespace qz::engine {
namespace {

Vec2 PivotAt(const RectTransform& rect) {
    Vec3 p = rect.GetTransform().LocalPosition();
    return {p.x, p.y};
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return RectOf(GetObject());
}

Vec2 ScrollRect::Range() const {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return Vec2(0.0f);
    return glm::max(c->GetRect().Size() - v->GetRect().Size(), Vec2(0.0f));
}

// Callers check content and viewport first; nothing is checked here. With a viewport from y -150
// to 150 and content 1000 high whose pivot is at its top, the start is y = 150.
Vec2 ScrollRect::Start() const {
    // The pivot's place when the content's top-left corner meets the viewport's.
    RectTransform* c = content.Get();
    Rect view = View()->GetRect();
    Rect own = c->GetRect();
    return {view.x - own.x, view.y + view.height - (own.y + own.height)};
}

void ScrollRect::MoveContentTo(Vec2 pivotAt) {
    RectTransform* c = content.Get();
    if (!c || !View()) return;
    Vec2 start = Start(), range = Range();
    // Left of the start shows more of the right; above it shows more of the bottom.
    Vec2 at = pivotAt;
    // With a viewport 300 high, content 1000 high and a start of 150, y runs from 150 (top shown)
    // to 850 (bottom shown). An axis that is switched off keeps its present place.
    at.x = horizontal ? std::clamp(at.x, start.x - range.x, start.x) : PivotAt(*c).x;
    at.y = vertical ? std::clamp(at.y, start.y, start.y + range.y) : PivotAt(*c).y;
    Vec2 before = PivotAt(*c);
    // A move that the clamp cancels raises no event.
    if (at == before) return;
    Transform& t = c->GetTransform();
    t.SetLocalPosition({at.x, at.y, t.LocalPosition().z});
    c->ApplyLayout();
    onValueChanged.Raise(NormalizedPosition());
}

Vec2 ScrollRect::NormalizedPosition() const {
    RectTransform* c = content.Get();
    if (!c || !View()) return {0, 1};
    Vec2 start = Start(), range = Range(), at = PivotAt(*c);
    // An axis with nothing to scroll reports its start, 0 or 1, instead of dividing by zero. With
    // a start of 150 and a range of 700, y = 500 gives 1 - 350 / 700 = 0.5.
    return {range.x > 0 ? (start.x - at.x) / range.x : 0.0f,
            range.y > 0 ? 1.0f - (at.y - start.y) / range.y : 1.0f};
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    RectTransform* c = content.Get();
    if (!c || !View()) return;
    Vec2 start = Start(), range = Range();
    MoveContentTo({start.x - Math::Clamp01(position.x) * range.x,
                   start.y + (1.0f - Math::Clamp01(position.y)) * range.y});
}

void ScrollRect::ScrollBy(Vec2 delta) {
    if (RectTransform* c = content.Get()) MoveContentTo(PivotAt(*c) + delta);
}

void ScrollRect::ScrollIntoView(const Rect& inContent) {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return;
    Vec2 at = PivotAt(*c);
    Rect view = v->GetRect();
    // Where the rectangle is now, in the viewport's units.
    Rect shown{at.x + inContent.x, at.y + inContent.y, inContent.width, inContent.height};
    // When the rectangle sticks out at both ends, the later test wins: its top edge is lined up
    // vertically, its right edge horizontally.
    Vec2 move{0.0f};
    if (shown.y < view.y) move.y = view.y - shown.y;
    if (shown.y + shown.height > view.y + view.height)
        move.y = view.y + view.height - (shown.y + shown.height);
    if (shown.x < view.x) move.x = view.x - shown.x;
    if (shown.x + shown.width > view.x + view.width) move.x = view.x + view.width - (shown.x + shown.width);
    if (move != Vec2(0.0f)) {
        // A glide still under way would carry the rectangle out of view again.
        StopMovement();
        MoveContentTo(at + move);
    }
}

bool ScrollRect::PointerInView(const PointerEventData& data, Vec2& local) const {
    RectTransform* v = View();
    return v && PointerToLocal(*v, data, local);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    RectTransform* c = content.Get();
    if (!c || data.button != PointerEventData::Button::Left || !PointerInView(data, dragFrom)) return;
    dragging = true;
    // lastContent starts here too, so the first speed measured does not include movement from
    // before the drag.
    contentFrom = lastContent = PivotAt(*c);
    velocity = Vec2(0.0f);
}

void ScrollRect::OnDrag(PointerEventData& data) {
    Vec2 now;
    if (!dragging || !content || !PointerInView(data, now)) return;
    // Measured from where the drag began, not added up frame by frame: a pointer 50 units past an
    // end must come back those 50 before the content follows.
    MoveContentTo(contentFrom + (now - dragFrom));
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    // The wheel scrolls the way the view can move; away from the player shows what is above.
    Vec2 steps = data.scroll;
    // With horizontal scrolling alone, the vertical step serves when the wheel has no sideways
    // one.
    if (vertical && !horizontal) {
        ScrollBy({0, -steps.y * scrollSensitivity});
    } else if (horizontal && !vertical) {
        ScrollBy({(steps.x != 0 ? steps.x : -steps.y) * scrollSensitivity, 0});
    } else {
        ScrollBy(Vec2(steps.x, -steps.y) * scrollSensitivity);
    }
    StopMovement();
    data.used = true;
}

void ScrollRect::OnLateStep() {
    RectTransform* c = content.Get();
    if (!c) return;
    float dt = Time::UnscaledDeltaTime();
    // A frame without time would divide by zero below.
    if (dt <= 0) return;
    Vec2 at = PivotAt(*c);
    if (dragging) {
        // The speed the content had while dragged, smoothed, for gliding on after release.
        Vec2 frameVelocity = (at - lastContent) / dt;
        // The weight follows the frame time: at 60 frames a second each frame counts for about a
        // sixth. Since the content is measured and not the pointer, pulling against an end or
        // holding still lets the speed die away.
        velocity = glm::mix(velocity, frameVelocity, std::min(dt * 10.0f, 1.0f));
    } else if (inertia && glm::length(velocity) > 1.0f) {
        // The power makes the slowdown independent of the frame rate: at 0.135, a speed of 1000 is
        // 135 after one second and about 18 after two.
        velocity *= std::pow(decelerationRate, dt);
        Vec2 before = at;
        MoveContentTo(at + velocity * dt);
        Vec2 moved = PivotAt(*c) - before;
        // Stopped at an end: no more speed that way.
        if (std::abs(moved.x) < 1e-4f) velocity.x = 0;
        if (std::abs(moved.y) < 1e-4f) velocity.y = 0;
    } else {
        velocity = Vec2(0.0f);
    }
    lastContent = PivotAt(*c);
}

}  // namespace qz::engine
