/*
 * Builds invisible box colliders from the world bounds of the room's named meshes. Install finds
 * the room by name, walks its tree and adds a box for each matching renderer, then InstallTrim
 * derives the rails and battens from the walls' inner faces. The container object holds all the
 * boxes and also marks the work as done.
 */
#include "match/vr/VRWallColliderInstaller.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace qz::vr {

using namespace engine;

namespace {

Object* FindActiveNamed(std::string_view name) {
    for (Object* object : World::AllObjects())
        if (object->ActiveInHierarchy() && object->Name() == name && !object->IsBeingDestroyed())
            return object;
    return nullptr;
}

// Depth first, parent before children; FindRenderer's choice of the first match rests on this
// order.
void Walk(Object& object, const std::function<void(Object&)>& visit) {
    visit(object);
    for (size_t i = 0; i < object.ChildCount(); ++i) Walk(object.Child(i), visit);
}

Object& AddBox(Object& container, const std::string& name, Vec3 center, Vec3 size) {
    Object& box = Object::Create(name, &container);
    box.SetLayer(VRWallColliderInstaller::Layer);
    box.GetTransform().SetPosition(center);
    box.AddComponent<BoxCollider>().size = size;
    return box;
}

}  // namespace

// The first object with the name decides, even if it has no renderer: the result is then null and
// later namesakes are not tried.
Renderer* VRWallColliderInstaller::FindRenderer(Object& root, std::string_view childName) {
    Renderer* found = nullptr;
    bool seen = false;
    Walk(root, [&](Object& object) {
        if (seen || object.Name() != childName) return;
        seen = true;
        found = object.GetComponent<Renderer>();
    });
    return found;
}

void VRWallColliderInstaller::Install() {
    if (FindActiveNamed(ContainerName)) return;
    Object* interior = FindActiveNamed(InteriorRootName);
    // Nothing has been created yet, so a later call can still install once the room exists.
    if (!interior) return;
    Object& container = Object::Create(ContainerName);
    Walk(*interior, [&](Object& object) {
        if (std::find_if(TargetNames.begin(), TargetNames.end(),
                         [&](const char* name) { return object.Name() == name; }) == TargetNames.end())
            return;
        Renderer* renderer = object.GetComponent<Renderer>();
        if (!renderer) return;
        const Bounds bounds = renderer->WorldBounds();
        AddBox(container, "VRWallCollider_" + object.Name(), bounds.Center(), bounds.Size());
    });
    InstallTrim(container, *interior);
}

// Needs the floor for the room's middle and the battens' lower edge; without it no trim is built.
// A missing wall is skipped alone.
void VRWallColliderInstaller::InstallTrim(Object& container, Object& interior) {
    Renderer* floor = FindRenderer(interior, "Floor");
    if (!floor) return;
    const Bounds f = floor->WorldBounds();
    const float baseY = interior.GetTransform().Position().y;
    for (const char* letter : {"N", "S", "E", "W"}) {
        Renderer* wall = FindRenderer(interior, std::string("Wall_") + letter);
        if (!wall) continue;
        const Bounds w = wall->WorldBounds();
        const Vec3 size = w.Size(), center = w.Center(), floorCenter = f.Center();
        // The wall runs along its longer side; `face` is its inner surface, `inward` points into the room.
        const bool alongZ = size.x <= size.z;
        const int thin = alongZ ? 0 : 2, along = alongZ ? 2 : 0;
        // The sign points from the wall to the floor's center. A wall centered at x = 5 and 0.2
        // thick, with the floor centered at 0, gives inward -1 and face 4.9.
        const float inward = floorCenter[thin] - center[thin] >= 0 ? 1.0f : -1.0f;
        const float face = center[thin] + inward * size[thin] * 0.5f;
        for (float h : RailHeights)
            AddTrimBox(container, fmt::format("VRWallTrim_Rail_{}{:.2f}", letter, h), thin, along, inward,
                       face, center[along], size[along], baseY + h - RailHeight / 2,
                       baseY + h + RailHeight / 2, RailDepth);
        AddTrimBox(container, std::string("VRWallTrim_Battens_") + letter, thin, along, inward, face,
                   center[along], size[along], f.max.y, baseY + BattenTop, BattenDepth);
    }
}

void VRWallColliderInstaller::AddTrimBox(Object& container, const std::string& name, int thin, int along,
                                         float inward, float face, float alongCenter, float alongSize,
                                         float bottom, float top, float depth) {
    Vec3 center{0.0f}, size{0.0f};
    // Together with the size below, the box reaches from Embed behind the face to `depth` in front
    // of it. For a rail, center offset 0.03375 and size 0.0875 span -0.01 to 0.0775.
    center[thin] = face + inward * (depth - Embed) / 2;
    center[along] = alongCenter;
    center.y = (bottom + top) / 2;
    size[thin] = depth + Embed;
    size[along] = alongSize;
    // Keeps the height positive when the floor's top reaches or passes the battens' top.
    size.y = std::max(top - bottom, 0.01f);
    AddBox(container, name, center, size);
}

}  // namespace qz::vr
