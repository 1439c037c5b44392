/*
 * Assembles the restaurant under one root object: modelled parts and flat posters on the room's
 * own layer, and three point lights. Parts and posters are marked static as they are made, so they
 * are meant to stay where they are put. The lanterns are the exception to plain surfaces: their
 * materials get an emission colour once the part exists.
 */
#include "content/table/Room.h"

#include <string>

#include "content/Models.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Object.h"

namespace qz::content {

using namespace engine;

namespace {

constexpr int RoomLayer = 10;

const Surface Plaster{"room/plaster.png", Vec4(1.0f), 0.1f, 0.05f};
const Surface DarkWood{"room/dark_wood.png", Vec4(1.0f), 0.4f, 0.2f};
const Surface Menu{"room/menu.png", Vec4(1.0f), 0.1f, 0.05f};
const Surface Floor{"room/floor.png", Vec4(1.0f), 0.45f, 0.2f};
const Surface Metal{"room/metal.png", Vec4(1.0f), 0.6f, 0.4f};
const Surface OtherTable{"table/table.png", Vec4(1.0f), 0.3f, 0.15f};
const Surface Lantern{"room/lantern.png", Vec4(1.0f), 0.2f, 0.1f};

Object& AddPart(Object& room, const std::string& name, std::vector<Surface> surfaces) {
    // The name doubles as the file name: "Duct_3" loads room/Duct_3.mesh, so renaming a part means
    // renaming its mesh as well.
    Object& part = AddModel(&room, name, "room/" + name + ".mesh", surfaces);
    part.SetLayer(RoomLayer);
    // A model may hold renderers in child objects, so the whole tree is marked.
    for (auto* renderer : part.GetComponentsInChildren<Renderer>()) renderer->isStatic = true;
    return part;
}

void AddLight(Object& room, const char* name, Vec3 at, Vec4 color, float intensity, float range) {
    Object& object = Object::Create(name, &room);
    object.GetTransform().SetLocalPosition(at);
    auto& light = object.AddComponent<Light>();
    light.type = LightType::Point;
    light.color = color;
    light.intensity = intensity;
    light.range = range;
}

}  // namespace

Object& AddRoomPoster(Object& room, const char* name, const std::string& picture, Vec3 at, Vec3 outward,
                      float height) {
    std::shared_ptr<Material> material = LitMaterial({picture, Vec4(1.0f), 0.25f, 0.1f});
    std::shared_ptr<Texture> texture = material->MainTexture();
    // The picture sets the width: 700 by 1000 pixels at a height of 0.62 m gives 0.434 m. With no
    // texture, or one of zero height, 0.7 stands in, which also avoids a division by zero.
    const float aspect = texture && texture->Height() > 0
                             ? static_cast<float>(texture->Width()) / static_cast<float>(texture->Height())
                             : 0.7f;
    Object& poster = Object::Create(name, &room);
    poster.SetLayer(RoomLayer);
    // Forward points at the wall, along `outward`; passing the direction into the room instead
    // would turn the picture's face to the wall.
    poster.GetTransform().SetLocalPositionAndRotation(at, Math::LookRotation(outward));
    auto& renderer = poster.AddComponent<MeshRenderer>();
    renderer.mesh = FlatQuad({height * aspect, height}, 0, "poster");
    renderer.materials.push_back(material);
    renderer.isStatic = true;
    return poster;
}

Object& AddRoom() {
    Object& room = Object::Create("BrasolinShopInterior");
    for (const char* side : {"N", "S", "E", "W"}) {
        // The N and S walls carry the menu strip as a third surface after plaster and wood; the
        // order has to match the mesh's material slots.
        const bool menus = side[0] == 'N' || side[0] == 'S';
        std::vector<Surface> wall{Plaster, DarkWood};
        if (menus) wall.push_back(Menu);
        AddPart(room, std::string("Wall_") + side, wall);
        AddPart(room, std::string("Wainscot_") + side, {DarkWood});
    }
    AddPart(room, "Floor", {Floor});
    AddPart(room, "Ceiling", {DarkWood});
    for (int i = 0; i < 5; ++i) AddPart(room, "Duct_" + std::to_string(i), {Metal});
    for (int i = 0; i < 4; ++i) AddPart(room, "OtherTable_" + std::to_string(i), {OtherTable});
    for (int i = 0; i < 6; ++i) {
        Object& lantern = AddPart(room, "Lantern_" + std::to_string(i), {Lantern});
        // The emission makes all six lanterns look lit, though just two of them get a light object
        // below.
        if (auto* renderer = lantern.GetComponent<MeshRenderer>())
            for (auto& material : renderer->materials)
                material->SetColor("_EmissionColor", {0.55f, 0.32f, 0.12f, 1});
    }
    // The restaurant's posters between the rails: two on the back wall, one on each side wall between
    // the other tables.
    AddRoomPoster(room, "Poster_N0", "posters/reward.png", {-1.50f, 0.86f, -2.285f}, {0, 0, -1}, 0.62f);
    AddRoomPoster(room, "Poster_N1", "posters/interstitial.png", {1.50f, 0.86f, -2.285f}, {0, 0, -1}, 0.62f);
    // On the side walls `outward` runs along x, which turns these two a quarter from those on the
    // back wall.
    AddRoomPoster(room, "Poster_E", "posters/interstitial.png", {3.485f, 0.86f, 0.0f}, {1, 0, 0}, 0.62f);
    AddRoomPoster(room, "Poster_W", "posters/reward.png", {-3.485f, 0.86f, 0.0f}, {-1, 0, 0}, 0.62f);
    // The duct's lamp over the grill and the glow of two lanterns; the table's spot does the rest.
    AddLight(room, "VR_DuctLight", {0.0f, 1.0f, 0.0f}, {1.0f, 0.82f, 0.62f, 1.0f}, 0.5f, 3.0f);
    // The lantern lights hang about 3.2 m from the table's centre, so their 4 m range still
    // reaches it; the duct light's 3 m ends short of the side posters, 3.485 m out.
    AddLight(room, "LanternLight_0", {-1.9f, 1.8f, 1.9f}, {1.0f, 0.62f, 0.32f, 1.0f}, 0.8f, 4.0f);
    AddLight(room, "LanternLight_1", {1.9f, 1.8f, 1.9f}, {1.0f, 0.62f, 0.32f, 1.0f}, 0.8f, 4.0f);
    return room;
}

}  // namespace qz::content
