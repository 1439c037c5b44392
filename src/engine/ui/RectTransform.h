// The rectangle of an interface element inside its parent's: anchors (fractions of the parent's
// rectangle), a pivot, a size and an offset. It drives the x and y of its object's transform, so rotation,
// scale and depth stay the transform's. Units are canvas units: screen pixels of the reference
// resolution on an overlay canvas, and the canvas's own units in the world.
//
// The anchored position is the transform's local x and y less the point the anchors give the pivot, so
// code that moves the transform (a tween, say) moves the anchored position with it, and a subtree moved
// under another parent keeps its anchored position there once laid out again.
#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace qz::engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the bottom-left corner

    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

class RectTransform final : public Cloneable<RectTransform> {
public:
    Vec2 AnchorMin() const { return anchorMin; }
    Vec2 AnchorMax() const { return anchorMax; }
    Vec2 Pivot() const { return pivot; }
    // The size beyond what the anchors span: the whole size when both anchors meet.
    Vec2 SizeDelta() const { return sizeDelta; }
    // The pivot's offset from the point the anchors give it.
    Vec2 AnchoredPosition() const;

    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 value);
    void SetSizeDelta(Vec2 value);
    void SetAnchoredPosition(Vec2 value);
    // Distances of the corners from the anchors' corners.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 value);
    void SetOffsetMax(Vec2 value);
    // Sets the size, keeping anchors and pivot.
    void SetSize(Vec2 size);

    // Presets: stretch over the whole parent, or a fixed size at a point of it.
    void Stretch(Vec2 inset = {0, 0});
    void Place(Vec2 anchor, Vec2 size, Vec2 position = {0, 0}, Vec2 pivot = {0.5f, 0.5f});

    // The rectangle in this element's own space (its pivot at the origin).
    Rect GetRect() const;
    // The four corners in world space: bottom left, top left, top right, bottom right.
    std::array<Vec3, 4> WorldCorners() const;
    // The parent's rectangle, or the canvas's when this is a canvas root.
    Rect ParentRect() const;

    // Puts the transform where the rectangle says, here and below; called when the parent's rectangle
    // changes, and by the interface's drawing every frame.
    void ApplyLayout();

private:
    // The point of the parent's rectangle that the anchors give the pivot.
    Vec2 Reference() const;
    // Sets the anchored position against the current reference point, then lays out.
    void Relayout(Vec2 anchored);

    Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, sizeDelta{100, 100};
    Vec2 reference{0, 0};  // Reference() when last laid out: the transform's x and y less it are the offset
};

// Adds a rectangle to an object and returns it; the object's transform follows it from then on.
RectTransform& AddRect(Object& object);
// The object's rectangle, or null.
RectTransform* RectOf(const Object& object);

}  // namespace qz::engine
