// Small helpers that scene builders use to place baked models: a mesh with one lit material a slot.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Object.h"

namespace qz::content {

struct Surface {
    std::string texture;  // an address, or empty for plain colour
    engine::Vec4 color{1.0f};
    float smoothness = 0.3f;
    float specular = 0.15f;
};

// A lit material for a baked surface.
std::shared_ptr<engine::Material> LitMaterial(const Surface& surface);

// An object showing the mesh at `meshAddress`, one surface a slot.
engine::Object& AddModel(engine::Object* parent, std::string name, const std::string& meshAddress,
                         const std::vector<Surface>& surfaces, engine::Vec3 position = engine::Vec3(0.0f),
                         engine::Quat rotation = engine::Math::Identity);

}  // namespace qz::content
