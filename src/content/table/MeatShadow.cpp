/*
 * Lays a flat, dark, blended quad under a piece of meat. For a moving piece, a separate root
 * object reads the piece's pose each late step, picks the ground below it and sets its own
 * position, turn, width and darkness from the height. A still piece gets a child that is placed
 * once. The blobs share one mesh and one material, so what differs between pieces goes into the
 * transform and a colour override.
 */
#include "content/table/MeatShadow.h"

#include <algorithm>
#include <cmath>

#include "content/Models.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Object.h"

namespace qz::content {

using namespace engine;

namespace {

constexpr float GrateRadius = 0.165f;
constexpr float GrateTop = -0.0392f;  // just under a piece lying on the wires
constexpr float TableTop = 0.0006f;
constexpr float FadeHeight = 0.12f;
constexpr float Darkest = 0.62f;

// A unit square lying flat, facing up.
const std::shared_ptr<Mesh>& Quad() {
    static std::shared_ptr<Mesh> mesh = QuadMesh(
        "meat_shadow", {{{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}}}, {0, 1, 0});
    return mesh;
}

const std::shared_ptr<Material>& ShadowMaterial() {
    static std::shared_ptr<Material> material = [] {
        auto made = Material::Create("unlit", "meat shadow");
        made->SetMainTexture(LoadTextureNow("fx/contact_shadow.png"));
        made->SetColor(Vec4(0.05f, 0.02f, 0.01f, Darkest));
        made->blend = BlendMode::Alpha;
        made->depthWrite = false;
        made->cull = CullMode::Off;
        made->queue = RenderQueue::Transparent;
        return made;
    }();
    return material;
}

}  // namespace

float MeatShadow::GroundUnder(Vec3 point) {
    // Measured from the world's origin, so the grate has to be centred there. A point at x 0.1, z
    // 0.1 gives 0.02 against 0.0272 and falls on the grate.
    return point.x * point.x + point.z * point.z < GrateRadius * GrateRadius ? GrateTop : TableTop;
}

float MeatShadow::Strength(float height) {
    // Fades in a straight line: 1 on the ground, 0.5 at 0.06 m, 0 from 0.12 m up.
    return std::clamp(1.0f - height / FadeHeight, 0.0f, 1.0f);
}

void MeatShadow::OnLateStep() {
    Object* from = piece.Get();
    MeshRenderer* renderer = blob.Get();
    if (!from) {
        GetObject().Destroy();
        return;
    }
    if (!renderer) return;
    const Transform& t = from->GetTransform();
    const Vec3 at = t.Position();
    const float ground = GroundUnder(at);
    // The position is taken as the middle of the piece's thickness. Without the lower limit, a
    // piece sunk below the ground would shrink its shadow under full size.
    const float height = std::max(at.y - halfThickness - ground, 0.0f);
    const float strength = Strength(height);
    renderer->forceRenderingOff = strength <= 0.01f || !from->ActiveInHierarchy();
    const Vec3 forward = t.Forward();
    // Only the turn about the vertical is kept, so the blob stays flat when the piece tilts.
    const float yaw = std::atan2(forward.x, forward.z) * Math::Rad2Deg;
    Transform& own = GetTransform();
    own.SetPositionAndRotation({at.x, ground, at.z}, Math::AngleAxis(yaw, Math::Up));
    const float grow = 1.0f + 2.5f * height;
    own.SetLocalScale({size.x * grow, 1.0f, size.y * grow});
    // Set on this renderer alone: the material is shared, so fading its colour would fade the
    // other shadows too.
    renderer->SetColorOverride("_Color", Vec4(0.05f, 0.02f, 0.01f, Darkest * strength));
}

namespace {

MeshRenderer& AddBlob(Object& object) {
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = Quad();
    renderer.materials = {ShadowMaterial()};
    renderer.castShadows = false;
    renderer.receiveShadows = false;
    renderer.sortingOrder = -10;  // under the smoke and the glass
    return renderer;
}

// A little wider than the piece, so that its soft edge shows round it.
Vec2 BlobSize(const Bounds& bounds) {
    // A piece 0.06 by 0.04 m gets a blob 0.087 by 0.06 m.
    return Vec2(bounds.Size().x, bounds.Size().z) * 1.35f + Vec2(0.006f);
}

}  // namespace

MeatShadow& AddMeatShadow(Object& piece, const Bounds& bounds) {
    Object& object = Object::Create(piece.Name() + "_Shadow");
    object.SetLayer(piece.Layer());
    auto& shadow = object.AddComponent<MeatShadow>();
    shadow.piece = Ref<Object>(piece);
    shadow.blob = Ref<MeshRenderer>(AddBlob(object));
    shadow.size = BlobSize(bounds);
    shadow.halfThickness = bounds.Size().y * 0.5f;
    object.GetTransform().SetPosition({0, -10, 0});  // out of sight until it has followed once
    return shadow;
}

void AddStillMeatShadow(Object& piece, const Bounds& bounds) {
    Object& object = Object::Create("Shadow", &piece);
    object.SetLayer(piece.Layer());
    AddBlob(object);
    const Vec2 size = BlobSize(bounds);
    // Lifted 0.4 mm above the mesh's underside, so that it does not flicker against the surface
    // below.
    object.GetTransform().SetLocalPosition({0, bounds.Center().y - bounds.Size().y * 0.5f + 0.0004f, 0});
    object.GetTransform().SetLocalScale({size.x, 1.0f, size.y});
}

}  // namespace qz::content
