#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"

namespace qz::engine {

RectTransform& AddRect(Object& object) {
    if (RectTransform* existing = object.GetComponent<RectTransform>()) return *existing;
    auto& rect = object.AddComponent<RectTransform>();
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
    return {};
}

Rect RectTransform::GetRect() const {
    if (Canvas* canvas = GetObject().GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        return canvas->RootRect();
    Rect parent = ParentRect();
    Vec2 size = parent.Size() * (anchorMax - anchorMin) + sizeDelta;
    Vec2 min = -pivot * size;
    return {min.x, min.y, size.x, size.y};
}

Vec2 RectTransform::AnchoredPosition() const {
    return anchoredPosition;
}

void RectTransform::ApplyLayout() {
    Object& self = GetObject();
    Canvas* canvas = self.GetComponent<Canvas>();
    if (!(canvas && canvas->IsRootCanvas())) {
        Rect parent = ParentRect();
        Vec2 reference = parent.Min() + parent.Size() * (anchorMin + (anchorMax - anchorMin) * pivot);
        Vec2 at = reference + anchoredPosition;
        Transform& t = self.GetTransform();
        Vec3 local = t.LocalPosition();
        if (local.x != at.x || local.y != at.y) t.SetLocalPosition({at.x, at.y, local.z});
    }
    for (size_t i = 0; i < self.ChildCount(); ++i)
        if (RectTransform* child = RectOf(self.Child(i))) child->ApplyLayout();
}

void RectTransform::SetAnchorMin(Vec2 value) {
    anchorMin = value;
    ApplyLayout();
}

void RectTransform::SetAnchorMax(Vec2 value) {
    anchorMax = value;
    ApplyLayout();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
    ApplyLayout();
}

void RectTransform::SetPivot(Vec2 value) {
    // The rectangle stays put; the pivot moves within it. The share the anchors span already follows the
    // pivot, so only the part of the size beyond them moves the offset.
    anchoredPosition += (value - pivot) * sizeDelta;
    pivot = value;
    ApplyLayout();
}

void RectTransform::SetSizeDelta(Vec2 value) {
    sizeDelta = value;
    ApplyLayout();
}

void RectTransform::SetAnchoredPosition(Vec2 value) {
    anchoredPosition = value;
    ApplyLayout();
}

void RectTransform::SetSize(Vec2 size) {
    Rect parent = ParentRect();
    SetSizeDelta(size - parent.Size() * (anchorMax - anchorMin));
}

Vec2 RectTransform::OffsetMin() const {
    return anchoredPosition - sizeDelta * pivot;
}

Vec2 RectTransform::OffsetMax() const {
    return anchoredPosition + sizeDelta * (Vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMin(Vec2 value) {
    Vec2 offset = value - OffsetMin();
    sizeDelta -= offset;
    anchoredPosition += offset * (Vec2(1.0f) - pivot);
    ApplyLayout();
}

void RectTransform::SetOffsetMax(Vec2 value) {
    Vec2 offset = value - OffsetMax();
    sizeDelta += offset;
    anchoredPosition += offset * pivot;
    ApplyLayout();
}

void RectTransform::Stretch(Vec2 inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    sizeDelta = -inset * 2.0f;
    anchoredPosition = {0, 0};
    ApplyLayout();
}

void RectTransform::Place(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivotValue) {
    anchorMin = anchorMax = anchor;
    pivot = pivotValue;
    sizeDelta = size;
    anchoredPosition = position;
    ApplyLayout();
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    Rect r = GetRect();
    const Transform& t = GetTransform();
    return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.height, 0}),
            t.TransformPoint({r.x + r.width, r.y + r.height, 0}), t.TransformPoint({r.x + r.width, r.y, 0})};
}

}  // namespace qz::engine
