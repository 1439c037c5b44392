// The soft shadow under a piece of meat. On the grate it darkens the wires and the coals below the
// piece; a piece in the air leaves it on the grate or the table under it, paler and wider the higher
// it is carried. A moving piece's shadow is an object of its own beside the piece, not under it, so
// that what measures or copies a piece's renderers finds only the piece; it goes when the piece goes.
#pragma once

#include <memory>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

namespace qz::content {

class MeatShadow final : public engine::Cloneable<MeatShadow> {
public:
    engine::Ref<engine::Object> piece;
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

// A shadow that follows `piece` (whose mesh has `bounds`) wherever it goes.
MeatShadow& AddMeatShadow(engine::Object& piece, const engine::Bounds& bounds);
// A shadow laid once under a piece that never moves, as its child.
void AddStillMeatShadow(engine::Object& piece, const engine::Bounds& bounds);

}  // namespace qz::content
