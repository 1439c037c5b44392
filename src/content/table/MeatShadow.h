// The soft shadow under a piece of meat. On the grate it darkens the wires and the coals below the
// piece; a piece in the air leaves it on the grate or the table under it, paler and wider the higher
// it is carried.
#pragma once

#include <memory>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

namespace qz::content {

class MeatShadow final : public engine::Cloneable<MeatShadow> {
public:
    engine::Ref<engine::Transform> piece;
    engine::Ref<engine::MeshRenderer> blob;
    engine::Vec2 size{0.06f};  // the piece's outline, metres
    float halfThickness = 0.004f;

    // Where a shadow falls under a point: the grate's wires inside the pot, the table's top elsewhere.
    static float GroundUnder(engine::Vec3 point);
    // How dark a shadow is, 0 to 1, for a piece whose underside is `height` metres over its ground.
    static float Strength(float height);

    void RemapReferences(const engine::CloneMap& map) override {
        map.Remap(piece);
        map.Remap(blob);
    }

protected:
    void OnLateStep() override;
};

// Adds a shadow under `piece` (whose mesh has `bounds`): one that follows it when `moves`, otherwise
// one laid once under its underside.
void AddMeatShadow(engine::Object& piece, const engine::Bounds& bounds, bool moves);

}  // namespace qz::content
