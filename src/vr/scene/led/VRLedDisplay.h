// The face of an LED board: the board's own copy of its display material, handed the texture that the
// LED text renderer drew, the board's grid of lamp dots and an optional horizontal scroll.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Object.h"

namespace qz::vr {

class VRLedDisplay {
public:
    // The first mesh renderer under `model` (inactive ones too) on an object named `name` gets a copy of
    // its material, named `name` + " (Instance)", and casts no shadow. Null, with a warning naming
    // `owner`, when there is none.
    static std::shared_ptr<engine::Material> SetupMaterial(engine::Object* model, const std::string& name,
                                                           const std::string& owner);
    // `grid`: the face's dots; `source`: the content's size in dots; a speed above 0 scrolls the content
    // to the left, wrapping after its width. No texture shows a dark face.
    static void Apply(engine::Material* material, std::shared_ptr<engine::Texture> texture,
                      engine::IVec2 grid, engine::IVec2 source, float scrollDotsPerSecond);
    static void Apply(engine::Material* material, std::shared_ptr<engine::Texture> texture,
                      engine::IVec2 dots) {
        Apply(material, std::move(texture), dots, dots, 0.0f);
    }
};

}  // namespace qz::vr
