// The base of every component that draws: its material slots (one per sub-mesh), per-renderer value
// overrides, shadow flags, a sorting order and a forced-off switch apart from the enabled flag. Its world
// bounds are known from creation on, active or not, drawn or not.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace qz::engine {

class Renderer : public Component {
public:
    Renderer() = default;
    // A copy shares the materials as they are; its own copies are made again when it asks for them.
    Renderer(const Renderer& other);
    ~Renderer() override;

    // Shared materials, one per slot. Changing one changes every renderer that holds it.
    std::vector<std::shared_ptr<Material>> materials;
    std::shared_ptr<Material> SharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy of a slot's material, made on the first call: changes to it touch no
    // other renderer. Null when the slot is empty.
    Material* OwnMaterial(size_t slot = 0);

    // Values that win over every material of this renderer, such as a colour.
    PropertySet& Overrides() { return overrides; }
    void SetColorOverride(std::string_view name, Vec4 color) { overrides.Set(name, color); }
    void ClearOverrides() { overrides.Clear(); }

    bool forceRenderingOff = false;
    bool castShadows = true;
    // How many sub-meshes, from the first, throw the shadow; all when negative. A closed slab whose
    // halves are sub-meshes of their own throws the shadow of the whole with either half.
    int shadowSubMeshes = -1;
    bool receiveShadows = true;
    int sortingOrder = 0;
    // Set on things that never move or change (walls, the table): cameras that keep a picture of the
    // static scene draw them once.
    bool isStatic = false;

    // Where it is in the world, from its mesh and transform.
    virtual Bounds WorldBounds() const = 0;
    // Whether it draws this frame: enabled, active and not forced off.
    bool Drawing() const { return IsActiveAndEnabled() && !forceRenderingOff; }
    // Adds its draw items to the frame.
    virtual void Collect(Frame& frame) = 0;

    // Every renderer that is enabled on an active object, in the order they were enabled.
    static const std::vector<Renderer*>& Live();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    // One item per sub-mesh that has a material.
    void AddItems(Frame& frame, const Mesh& mesh, const Mat4& world, const Bounds& bounds,
                  std::span<const Mat4> bones = {});

private:
    PropertySet overrides;
    std::vector<bool> owned;
};

}  // namespace qz::engine
