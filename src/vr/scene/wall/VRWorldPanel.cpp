/*
 * Finds walls by testing a ray against the world boxes of live meshes, with no physics query, and
 * builds panels whose parts share one set of defaults. A panel starts with CreateCanvas, whose
 * rectangle can then go to AddBackground; CreateRect supplies the rectangles for the background's
 * images and for labels. Images and labels made here are no raycast targets, and labels look for
 * their font from the flat interface's root canvas.
 */
#include "vr/scene/wall/VRWorldPanel.h"

#include <algorithm>
#include <limits>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "shell/text/TextSetting.h"

namespace qz::vr {

using namespace engine;

namespace {

// Where the ray enters the box (negative when it starts inside), or nothing when it misses.
std::optional<float> EntryDistance(const Bounds& box, Vec3 origin, Vec3 direction) {
    // A ray is inside the box while it is between both planes of each axis, so the latest entry
    // and the earliest exit bound the crossing. For a box from 2 to 3 on z and a ray along +z from
    // 0 that passes within its x and y, the result is 2.
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis], d = direction[axis];
        // Dividing by zero would give infinities or NaN. A parallel ray either misses outright or
        // gets no limit from this axis.
        if (d == 0.0f) {
            if (o < box.min[axis] || o > box.max[axis]) return std::nullopt;
            continue;
        }
        float near = (box.min[axis] - o) / d, far = (box.max[axis] - o) / d;
        if (near > far) std::swap(near, far);
        enter = std::max(enter, near);
        leave = std::min(leave, far);
        if (enter > leave) return std::nullopt;
    }
    // The ray's line crosses the box, but wholly behind the origin.
    if (leave < 0.0f) return std::nullopt;
    return enter;
}

}  // namespace

bool VRWorldPanel::TryFindWall(Vec3 origin, Vec3 direction, float minDistance, float& distance,
                               Vec3& inwardNormal) {
    distance = std::numeric_limits<float>::max();
    inwardNormal = -direction;
    const float length = glm::length(direction);
    // With a unit direction the entry values are true distances, comparable with `minDistance`
    // whatever length the caller passed.
    const Vec3 unit = length > 1e-5f ? direction / length : Vec3(0.0f);
    if (unit == Vec3(0.0f)) return false;
    for (Renderer* renderer : Renderer::Live()) {
        if (!dynamic_cast<MeshRenderer*>(renderer)) continue;
        if (!renderer->GetObject().Name().starts_with(WallPrefix)) continue;
        const Bounds box = renderer->WorldBounds();
        const std::optional<float> t = EntryDistance(box, origin, unit);
        // `distance` doubles as the running minimum, so a farther wall never replaces a nearer
        // one. A ray starting inside a box enters at a negative value and skips that wall when
        // `minDistance` is zero or more.
        if (!t || !(*t > minDistance) || !(*t < distance)) continue;
        distance = *t;
        inwardNormal = WallInwardNormal(box, direction);
    }
    return distance < std::numeric_limits<float>::max();
}

bool VRWorldPanel::TryFindWall(Vec3 origin, Vec3 direction, float minDistance, float& distance) {
    Vec3 normal;
    return TryFindWall(origin, direction, minDistance, distance, normal);
}

// A wall 4 wide, 3 high and 0.1 deep is thinnest on z, so a look along +z gives (0, 0, -1).
Vec3 VRWorldPanel::WallInwardNormal(const Bounds& wall, Vec3 direction) {
    const Vec3 size = wall.Size();
    int axis = 2;
    if (size.x <= size.y && size.x <= size.z)
        axis = 0;
    else if (size.y < size.z)
        axis = 1;
    Vec3 normal(0.0f);
    normal[axis] = direction[axis] > 0.0f ? -1.0f : 1.0f;
    return normal;
}

RectTransform& VRWorldPanel::CreateCanvas(Object* parent, std::string name, Vec2 size) {
    Object& object = Object::Create(std::move(name), parent);
    RectTransform& rect = AddRect(object);
    auto& canvas = object.AddComponent<Canvas>();
    canvas.mode = CanvasMode::World;
    canvas.sortingOrder = 0;
    object.GetTransform().SetLocalPosition(Vec3(0.0f));  // an overlay canvas had centred itself on the screen
    // The parent's forward points into the room, at the viewer; a canvas reads from behind its forward.
    object.GetTransform().SetLocalRotation(Math::AngleAxis(180.0f, Math::Up));
    canvas.SetWorldSize(size);
    // Cancels the parent's scale, read from x alone: under a parent scaled by 2 the local scale is
    // 0.0005, and a unit still spans a millimetre. The floor avoids dividing by zero.
    const float parentScale = parent ? parent->GetTransform().LossyScale().x : 1.0f;
    object.GetTransform().SetLocalScale(Vec3(MetersPerUnit / std::max(parentScale, 0.0001f)));
    return rect;
}

RectTransform& VRWorldPanel::CreateRect(std::string name, Object& parent, Vec2 size, Vec2 position) {
    Object& object = Object::Create(std::move(name), &parent);
    RectTransform& rect = AddRect(object);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

Image& VRWorldPanel::AddImage(RectTransform& rect, Color color) {
    auto& image = rect.GetObject().AddComponent<Image>();
    image.color = color;
    image.raycastTarget = false;
    return image;
}

Label& VRWorldPanel::AddLabel(Object& parent, std::string name, Vec2 size, Vec2 position, float fontSize,
                              Color color, text::HorizontalAlign horizontal, text::VerticalAlign vertical,
                              std::string_view content) {
    RectTransform& rect = CreateRect(std::move(name), parent, size, position);
    auto& label = rect.GetObject().AddComponent<Label>();
    label.SetAlignment(horizontal, vertical);
    label.SetWrap(false);
    label.SetOverflow(text::TextOverflow::Ellipsis);
    label.SetFontSize(fontSize);
    label.SetAutoSize(true, fontSize * 0.5f, fontSize);
    label.raycastTarget = false;
    label.color = color;
    label.SetRichText(true);
    label.SetText(content);
    TextSetting::ApplyBodyFont(&label, FontSearchRoot());
    return label;
}

void VRWorldPanel::AddBackground(RectTransform& canvas) {
    const Vec2 size = canvas.GetRect().Size();
    AddImage(CreateRect("Frame", canvas.GetObject(), size, {0, 0}), ColorFrame);
    // Taking 16 off each dimension leaves 8 on every side: 1000 by 600 becomes 984 by 584.
    AddImage(CreateRect("Background", canvas.GetObject(), size - Vec2(16.0f), {0, 0}), ColorBackground);
}

Object* VRWorldPanel::FontSearchRoot() {
    Object* cursor = World::FindWithTag("cursor_root");
    if (!cursor) return nullptr;
    Canvas* canvas = Canvas::Of(*cursor);
    if (!canvas) return nullptr;
    // The outermost canvas above it.
    Canvas* root = canvas;
    // Each higher canvas replaces the last, so the walk must reach the top.
    for (Object* o = canvas->GetObject().Parent(); o; o = o->Parent())
        if (Canvas* above = o->GetComponent<Canvas>()) root = above;
    return &root->GetObject();
}

}  // namespace qz::vr
