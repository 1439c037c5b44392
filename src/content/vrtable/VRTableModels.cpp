#include "content/vrtable/VRTableModels.h"

#include <cmath>
#include <string>

#include "content/Models.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/replication/NetworkObject.h"
#include "engine/scene/Template.h"
#include "match/meat/Meat.h"
#include "match/table/EatAreaCollider.h"
#include "online/avatars/TongsVisual.h"
#include "vr/hands/rig/VRHandTools.h"
#include "vr/table/VRHeatControlBox.h"
#include "vr/table/VRLemonDish.h"
#include "vr/table/VRTrashCan.h"

namespace qz::content {

using namespace engine;

namespace {

constexpr float SlopeDegrees = vr::VRHeatControlBox::SlopeDegrees;

// A point on the box's sloping face, `along` metres toward the player from its middle.
Vec3 OnFace(float x, float along) {
    const float front = 0.07f - 0.1f * std::tan(SlopeDegrees * Math::Deg2Rad);
    const float middle = (0.07f + front) * 0.5f + 0.0016f;
    return {x, middle - along * std::tan(SlopeDegrees * Math::Deg2Rad), along};
}

Object& AddFacePart(Object& root, const std::string& name, const std::string& mesh, Vec3 at, Vec3 colour,
                    float smoothness) {
    return AddModel(&root, name, mesh, {{"common/white.png", Vec4(colour, 1.0f), smoothness, 0.3f}}, at,
                    Math::Euler(SlopeDegrees, 0, 0));
}

// The heat box, its base's middle at the origin, facing the player along +z. From the player's side the
// minus button is on the left and the plus button on the right, the lamps between them rising in heat.
Object& BuildHeatControl(Object* parent) {
    Object& root = Object::Create("HeatControl", parent);
    AddModel(&root, "Body", "vr/heat_box.mesh", {{"common/white.png", Vec4(1.0f), 0.55f, 0.25f}});
    AddFacePart(root, "Button_Minus", "vr/heat_button.mesh", OnFace(0.072f, 0.008f), {0.25f, 0.45f, 0.85f},
                0.6f);
    AddFacePart(root, "Button_Minus_Mark", "vr/heat_mark_minus.mesh", OnFace(0.072f, 0.008f), Vec3(0.96f),
                0.4f);
    AddFacePart(root, "Button_Plus", "vr/heat_button.mesh", OnFace(-0.072f, 0.008f), {0.9f, 0.25f, 0.15f},
                0.6f);
    AddFacePart(root, "Button_Plus_Mark", "vr/heat_mark_plus.mesh", OnFace(-0.072f, 0.008f), Vec3(0.96f),
                0.4f);
    for (int i = 0; i < vr::VRHeatControlBox::LampCount; ++i) {
        const float x = 0.032f - 0.016f * static_cast<float>(i);
        Object& lamp = AddFacePart(root, "Lamp_" + std::to_string(i + 1), "vr/heat_lamp.mesh",
                                   OnFace(x, -0.022f), Vec3(1.0f), 0.85f);
        lamp.GetComponent<MeshRenderer>()->castShadows = false;
    }
    return root;
}

// The bin: its origin at the middle of its base on the floor; throws meet its body on the room's layer.
Object& BuildTrashCan(Object* parent) {
    Object& root = Object::Create("TrashCan", parent);
    root.AddComponent<vr::VRTrashCan>();
    Object& body =
        AddModel(&root, "Body", "vr/trash_can.mesh", {{"common/white.png", Vec4(1.0f), 0.55f, 0.3f}});
    body.SetLayer(TableLayers::Room);
    auto& shape = body.AddComponent<CapsuleCollider>();
    shape.radius = 0.21f;
    shape.height = 0.58f;
    shape.center = {0, 0.29f, 0};
    return root;
}

// A slice of lemon to squeeze over the meat: taken like a piece, never cooked.
Object& BuildLemonPiece(Object* parent) {
    Object& root = Object::Create("Meat_Lemon", parent);
    root.SetLayer(TableLayers::Meat);
    Object& visual = Object::Create("Visual", &root);
    visual.SetLayer(TableLayers::Meat);
    auto& renderer = visual.AddComponent<MeshRenderer>();
    renderer.mesh = LoadMeshNow("meat/lemon_slice.mesh");
    auto look = LitMaterial({"meat/lemon_slice.png", Vec4(1.0f), 0.7f, 0.35f});
    renderer.materials = {look, look};
    auto& collider = root.AddComponent<BoxCollider>();
    const Vec3 size = renderer.mesh->LocalBounds().Size();
    collider.size = {std::max(size.x, 0.03f), 0.03f, std::max(size.z, 0.03f)};
    root.AddComponent<net::NetworkObject>();
    auto& meat = root.AddComponent<Meat>();
    meat.isLemon = true;
    meat.meshRenderer = Ref<MeshRenderer>(renderer);
    meat.materials = std::vector<std::shared_ptr<Material>>(6, look);
    return root;
}

// The hand tools' meshes run along +z from their hand end; the models centre them on their origin, so
// that the rig's forward offset puts the hand end in the palm and the tips well ahead of it.
constexpr float TongsLength = 0.22f, ChopsticksLength = 0.23f;

// The tongs in the hand: the body, and the arm that opens and closes on its hinge at the hand end.
Object& BuildTongs(Object* parent) {
    Object& root = Object::Create("Tongs", parent);
    const Surface steel{"tools/steel.png", Vec4(1.0f), 0.75f, 0.5f};
    const Vec3 hinge{0, 0, -TongsLength * 0.5f};
    AddModel(&root, "Body", "tools/tongs_body.mesh", {steel}, hinge);
    Object& arm = Object::Create("Arm", &root);
    arm.GetTransform().SetLocalPosition(hinge);
    AddModel(&arm, "ArmMesh", "tools/tongs_arm.mesh", {steel});
    Object& socket = Object::Create("MeatSocket", &root);
    socket.GetTransform().SetLocalPosition(hinge + Vec3(0, 0, 0.2f));
    auto& tongs = root.AddComponent<TongsVisual>();
    tongs.holdOpenAngle = 6.0f;
    tongs.meatSocket = Ref<Transform>(socket.GetTransform());
    tongs.SetMovableArm(&arm.GetTransform());
    root.AddComponent<vr::TongsVisualController>().movableArm = Ref<Transform>(arm.GetTransform());
    return root;
}

Object& BuildChopsticks(Object* parent) {
    Object& root = Object::Create("Chopsticks", parent);
    AddModel(&root, "Sticks", "tools/chopsticks.mesh", {{"tools/chopsticks.png", Vec4(1.0f), 0.6f, 0.3f}},
             {0, 0, -ChopsticksLength * 0.5f});
    return root;
}

}  // namespace

void RegisterVRTableTemplates() {
    Template::Register(vr::VRHeatControlBox::TemplatePath, BuildHeatControl);
    Template::Register(TrashCanTemplateAddress, BuildTrashCan);
    Template::Register(vr::VRLemonDish::TemplatePath, BuildLemonPiece);
    Template::Register(TongsTemplateAddress, BuildTongs);
    Template::Register(ChopsticksTemplateAddress, BuildChopsticks);
}

}  // namespace qz::content
