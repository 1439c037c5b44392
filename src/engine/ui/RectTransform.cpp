/*
 * Works out each rectangle from its parent's on demand and keeps the transform's x and y in step
 * with it. The cached reference is the anchor point of the last layout: the offset is measured
 * from it, so it survives a change of the parent until ApplyLayout adds it to the new point.
 * Setters change the fields and end in Relayout or ApplyLayout, which also lay out the rectangles
 * below.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"

namespace qz::engine {

RectTransform& AddRect(Object& object) {
    if (RectTransform* existing = object.GetComponent<RectTransform>()) return *existing;
    auto& rect = object.AddComponent<RectTransform>();
    // The reference is still zero here, so the object's present local x and y become its offset:
    // one at (10, 20) ends up at the reference point plus (10, 20).
    rect.ApplyLayout();
    return rect;
}

RectTransform* RectOf(const Object& object) {
    return object.GetComponent<RectTransform>();
}

Rect RectTransform::ParentRect() const {
    Object& self = GetObject();
    if (Canvas* canvas = self.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        return canvas->RootRect();
    if (Object* parent = self.Parent())
        if (RectTransform* rect = RectOf(*parent)) return rect->GetRect();
    // With an empty parent the size is sizeDelta alone and the reference point is the origin.
    return {};
}

// A parent 800 wide, anchors 0 to 1, a sizeDelta of -20 and a pivot of 0.5 give a width of 780 and
// an x of -390. Nothing is cached, so each call climbs through the parents again.
Rect RectTransform::GetRect() const {
    if (Canvas* canvas = GetObject().GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        return canvas->RootRect();
    Rect parent = ParentRect();
    Vec2 size = parent.Size() * (anchorMax - anchorMin) + sizeDelta;
    Vec2 min = -pivot * size;
    return {min.x, min.y, size.x, size.y};
}

Vec2 RectTransform::Reference() const {
    Rect parent = ParentRect();
    return parent.Min() + parent.Size() * (anchorMin + (anchorMax - anchorMin) * pivot);
}

Vec2 RectTransform::AnchoredPosition() const {
    Vec3 local = GetTransform().LocalPosition();
    return Vec2(local.x, local.y) - reference;
}

void RectTransform::SetAnchoredPosition(Vec2 value) {
    Transform& t = GetTransform();
    Vec3 local = t.LocalPosition();
    t.SetLocalPosition({reference.x + value.x, reference.y + value.y, local.z});
    ApplyLayout();
}

void RectTransform::ApplyLayout() {
    Object& self = GetObject();
    Canvas* canvas = self.GetComponent<Canvas>();
    if (!(canvas && canvas->IsRootCanvas())) {
        // The offset must be read against the old reference before the next line replaces it, or a
        // change of the parent would turn into a change of the offset.
        Vec2 offset = AnchoredPosition();
        reference = Reference();
        Vec2 at = reference + offset;
        Transform& t = self.GetTransform();
        Vec3 local = t.LocalPosition();
        if (local.x != at.x || local.y != at.y) t.SetLocalPosition({at.x, at.y, local.z});
    }
    // A child without a rectangle ends the walk on its branch.
    for (size_t i = 0; i < self.ChildCount(); ++i)
        if (RectTransform* child = RectOf(self.Child(i))) child->ApplyLayout();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    // Offset and sizeDelta are kept, so the rectangle itself changes: 100 wide with its anchors
    // together, it becomes 900 wide when stretched over a parent of 800.
    Vec2 anchored = AnchoredPosition();
    anchorMin = min;
    anchorMax = max;
    Relayout(anchored);
}

// With a sizeDelta of 100, going from pivot 0.5 to 0 moves the offset by -50, which is where the
// left edge already was.
void RectTransform::SetPivot(Vec2 value) {
    // The rectangle stays put; the pivot moves within it. The share the anchors span already follows the
    // pivot, so only the part of the size beyond them moves the offset.
    Vec2 offset = AnchoredPosition() + (value - pivot) * sizeDelta;
    pivot = value;
    Relayout(offset);
}

void RectTransform::SetSizeDelta(Vec2 value) {
    sizeDelta = value;
    ApplyLayout();
}

void RectTransform::SetSize(Vec2 size) {
    Rect parent = ParentRect();
    // If the anchors span 400 and 300 is asked for, sizeDelta becomes -100.
    SetSizeDelta(size - parent.Size() * (anchorMax - anchorMin));
}

Vec2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - sizeDelta * pivot;
}

Vec2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + sizeDelta * (Vec2(1.0f) - pivot);
}

// The opposite corner stays: moving the minimum by 10 at pivot 0.5 takes 10 off sizeDelta and adds
// 5 to the offset, so OffsetMax gains 5 and loses 5.
void RectTransform::SetOffsetMin(Vec2 value) {
    Vec2 offset = value - OffsetMin();
    Vec2 anchored = AnchoredPosition() + offset * (Vec2(1.0f) - pivot);
    sizeDelta -= offset;
    Relayout(anchored);
}

void RectTransform::SetOffsetMax(Vec2 value) {
    Vec2 offset = value - OffsetMax();
    Vec2 anchored = AnchoredPosition() + offset * pivot;
    sizeDelta += offset;
    Relayout(anchored);
}

void RectTransform::Stretch(Vec2 inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // An inset of 10 takes 20 off the size, 10 at each edge around the centred pivot.
    sizeDelta = -inset * 2.0f;
    Relayout({0, 0});
}

void RectTransform::Place(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivotValue) {
    anchorMin = anchorMax = anchor;
    pivot = pivotValue;
    sizeDelta = size;
    Relayout(position);
}

void RectTransform::Relayout(Vec2 anchored) {
    // Puts the pivot at `anchored` from the new reference point in one step.
    reference = Reference();
    Transform& t = GetTransform();
    Vec3 local = t.LocalPosition();
    t.SetLocalPosition({reference.x + anchored.x, reference.y + anchored.y, local.z});
    // The offset just written reads back the same apart from rounding, so this call is there for
    // the children.
    ApplyLayout();
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    Rect r = GetRect();
    const Transform& t = GetTransform();
    return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.height, 0}),
            t.TransformPoint({r.x + r.width, r.y + r.height, 0}), t.TransformPoint({r.x + r.width, r.y, 0})};
}

}  // namespace qz::engine
