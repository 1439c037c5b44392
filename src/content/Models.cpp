/*
 * Builds the scene's models, quads and grill light from mesh addresses, surfaces and sizes. The
 * Add functions create an object, attach its component and return a reference for further setup.
 * Lit models get one material per surface, while the unlit and LED ones share AddPlainModel with a
 * single material. FlatQuad works out its corners and leaves the mesh to QuadMesh.
 */
#include "content/Models.h"

#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshData.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"

namespace qz::content {

using namespace engine;

std::shared_ptr<Material> LitMaterial(const Surface& surface) {
    auto material = Material::Create("lit", surface.texture);
    // A surface without a texture gets none set and relies on its colour and the two float
    // parameters.
    if (!surface.texture.empty()) material->SetMainTexture(LoadTextureNow(surface.texture));
    material->SetColor(surface.color);
    material->SetFloat("_Smoothness", surface.smoothness);
    material->SetFloat("_Specular", surface.specular);
    return material;
}

Object& AddModel(Object* parent, std::string name, const std::string& meshAddress,
                 const std::vector<Surface>& surfaces, Vec3 position, Quat rotation) {
    Object& object = Object::Create(std::move(name), parent);
    // Position and rotation are local, so they are relative to the parent when there is one.
    object.GetTransform().SetLocalPositionAndRotation(position, rotation);
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = LoadMeshNow(meshAddress);
    for (const Surface& surface : surfaces) renderer.materials.push_back(LitMaterial(surface));
    return object;
}

// Corners run top left, top right, bottom right, bottom left, as the texture coordinates below
// assume; another order would turn or mirror the picture. The normal is taken as given and not
// derived from the corners.
std::shared_ptr<Mesh> QuadMesh(std::string name, const std::array<Vec3, 4>& corners, Vec3 normal) {
    MeshData quad;
    quad.name = std::move(name);
    quad.positions.assign(corners.begin(), corners.end());
    quad.normals.assign(4, normal);
    quad.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    quad.colors.assign(4, Vec4(1.0f));
    // Two triangles share the diagonal from corner 0 to corner 2, and the one submesh spans all
    // six indices.
    quad.indices = {0, 1, 2, 0, 2, 3};
    quad.subMeshes = {{0, 6}};
    quad.RecalculateBounds();
    return Mesh::Create(std::move(quad));
}

std::shared_ptr<Mesh> FlatQuad(Vec2 size, float z, std::string name) {
    // Half sizes centre the quad on the origin in x and y: a size of 2 by 1 gives corners at x ±1
    // and y ±0.5.
    const Vec2 h = size * 0.5f;
    return QuadMesh(std::move(name), {{{-h.x, h.y, z}, {h.x, h.y, z}, {h.x, -h.y, z}, {-h.x, -h.y, z}}},
                    {0, 0, -1});
}

Light& AddGrillSpotLight(float spotAngle, float innerSpotAngle) {
    Object& spot = Object::Create("Spot Light");
    // The direction is the negated position, which aims the light at the origin about 1.64 units
    // away, well within its range of 4. Change both vectors together to keep that aim.
    spot.GetTransform().SetLocalPositionAndRotation({0.3f, 1.6f, -0.2f},
                                                    Math::LookRotation({-0.3f, -1.6f, 0.2f}));
    auto& light = spot.AddComponent<Light>();
    light.type = LightType::Spot;
    light.spotAngle = spotAngle;
    light.innerSpotAngle = innerSpotAngle;
    light.range = 4;
    light.intensity = 2.2f;
    light.color = {1.0f, 0.86f, 0.7f, 1.0f};
    light.shadows = true;
    return light;
}

namespace {

Object& AddPlainModel(Object& parent, std::string name, const std::string& meshAddress,
                      std::shared_ptr<Material> material) {
    Object& object = Object::Create(std::move(name), &parent);
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = LoadMeshNow(meshAddress);
    renderer.materials = {std::move(material)};
    renderer.castShadows = false;
    return object;
}

}  // namespace

Object& AddUnlitModel(Object& parent, std::string name, const std::string& meshAddress) {
    // The material takes the name in a statement of its own, before the next line moves the string
    // away.
    auto material = Material::Create("unlit", name);
    return AddPlainModel(parent, std::move(name), meshAddress, std::move(material));
}

Object& AddLedFace(Object& parent, std::string name, const std::string& meshAddress) {
    auto material = Material::Create("led", name);
    // The face starts out with a black picture until another texture is set on its material.
    material->SetMainTexture(Texture::Black());
    return AddPlainModel(parent, std::move(name), meshAddress, std::move(material));
}

}  // namespace qz::content
