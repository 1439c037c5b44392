// Small helpers that scene builders use to place baked models: a mesh with one lit material a slot, a
// lamp, or a display face.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Object.h"

namespace qz::engine {
class Light;
class Mesh;
}  // namespace qz::engine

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

// A rectangle through four corners, clockwise from the top left as seen from its front, which faces
// `normal`; its picture stands upright on that front.
std::shared_ptr<engine::Mesh> QuadMesh(std::string name, const std::array<engine::Vec3, 4>& corners,
                                       engine::Vec3 normal);

// A flat rectangle `size` metres across in the local xy plane at depth `z`, its front facing -z and its
// picture upright.
std::shared_ptr<engine::Mesh> FlatQuad(engine::Vec2 size, float z = 0, std::string name = {});

// The warm, shadow-casting spot light that hangs over the grill; the cone's angles are in degrees.
engine::Light& AddGrillSpotLight(float spotAngle, float innerSpotAngle);

// A lamp or glowing part: the mesh with one unlit material named after the part, casting no shadow, so
// that a board can light it by setting that material's colour.
engine::Object& AddUnlitModel(engine::Object& parent, std::string name, const std::string& meshAddress);

// A dot-matrix display face: the LED material, black until a board gives it a picture.
engine::Object& AddLedFace(engine::Object& parent, std::string name, const std::string& meshAddress);

}  // namespace qz::content
