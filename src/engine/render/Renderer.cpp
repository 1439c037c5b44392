/*
 * Keeps the list of enabled renderers and turns a renderer's material slots into draw items.
 * Enabling adds to the list, and disabling or destruction takes away. Materials start out shared,
 * and the owned flags record which slots have since been given a private copy.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/Mesh.h"
#include "engine/scene/Object.h"

namespace qz::engine {
namespace {

std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> live;
    return live;
}

}  // namespace

// The owned flags are left out: with them, the new renderer would take the other's private
// material for its own and change it in place.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      materials(other.materials),
      forceRenderingOff(other.forceRenderingOff),
      castShadows(other.castShadows),
      shadowSubMeshes(other.shadowSubMeshes),
      receiveShadows(other.receiveShadows),
      sortingOrder(other.sortingOrder),
      isStatic(other.isStatic),
      overrides(other.overrides) {}

Renderer::~Renderer() {
    // Repeats what OnDisabled does, so that no dangling pointer stays in the list whichever way
    // the renderer goes.
    std::erase(Registry(), this);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials.empty()) {
        materials.push_back(std::move(material));
    } else {
        materials[0] = std::move(material);
    }
    // Slot 0 holds a shared material again, so the next OwnMaterial must make a new copy.
    if (!owned.empty()) owned[0] = false;
}

Material* Renderer::OwnMaterial(size_t slot) {
    if (slot >= materials.size() || !materials[slot]) return nullptr;
    // The slots are public and may have grown since the last call; added flags start as not owned.
    if (owned.size() < materials.size()) owned.resize(materials.size(), false);
    if (!owned[slot]) {
        materials[slot] = materials[slot]->Copy();
        owned[slot] = true;
    }
    return materials[slot].get();
}

const std::vector<Renderer*>& Renderer::Live() {
    return Registry();
}

void Renderer::OnEnabled() {
    auto& live = Registry();
    // A second entry would make the renderer collect its items twice a frame.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void Renderer::OnDisabled() {
    std::erase(Registry(), this);
}

void Renderer::AddItems(Frame& frame, const Mesh& mesh, const Mat4& world, const Bounds& bounds,
                        std::span<const Mat4> bones) {
    const int layer = GetObject().Layer();
    // Surplus on either side is ignored: three sub-meshes with two materials give two items.
    const size_t slots = std::min(mesh.SubMeshCount(), materials.size());
    for (size_t i = 0; i < slots; ++i) {
        if (!materials[i]) continue;
        DrawItem item;
        // The item points at the mesh, material and overrides without owning them, so they must
        // outlive the drawing of the frame.
        item.mesh = &mesh;
        item.subMesh = static_cast<uint32_t>(i);
        item.material = materials[i].get();
        item.world = world;
        item.bounds = bounds;
        item.layer = layer;
        item.sortOrder = sortingOrder;
        item.overrides = overrides.Empty() ? nullptr : &overrides;
        item.bones = bones;
        // With shadowSubMeshes at 1 only sub-mesh 0 casts, with 0 none does, and with -1 they all
        // follow castShadows.
        item.castShadows = castShadows && (shadowSubMeshes < 0 || static_cast<int>(i) < shadowSubMeshes);
        item.receiveShadows = receiveShadows;
        item.isStatic = isStatic;
        frame.items.push_back(item);
    }
}

}  // namespace qz::engine
