#include "content/Scenes.h"

#include "content/Models.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/Scene.h"

namespace qz::content {

using namespace engine;

namespace {

// The grilling table as the fixed camera sees it: the table, the grill sunk into it, and a few pieces.
void BuildTable(Scene&) {
    Object& cameraObject = Object::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.GetTransform().SetLocalPositionAndRotation({0, 0.95f, -0.45f}, Math::Euler(65, 0, 0));
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.fieldOfView = 50;
    camera.nearClip = 0.05f;
    camera.farClip = 20;

    Object& sun = Object::Create("Spot Light");
    sun.GetTransform().SetLocalPositionAndRotation({0.3f, 1.6f, -0.2f},
                                                   Math::LookRotation({-0.3f, -1.6f, 0.2f}));
    auto& light = sun.AddComponent<Light>();
    light.type = LightType::Spot;
    light.spotAngle = 70;
    light.innerSpotAngle = 40;
    light.range = 4;
    light.intensity = 2.2f;
    light.color = {1.0f, 0.86f, 0.7f, 1.0f};
    light.shadows = true;

    Object& table = Object::Create("Table");
    AddModel(&table, "Table.001", "table/table.mesh", {{"table/table.png"}, {"table/table.png"}});
    AddModel(&table, "Pot", "grill/pot.mesh",
             {{"grill/pot.png"}, {"grill/iron.png", Vec4(1.0f), 0.5f, 0.3f}});
    AddModel(&table, "Charcoal", "grill/charcoal.mesh", {{"grill/charcoal.png"}});
    AddModel(&table, "Grate", "grill/grate.mesh", {{"grill/iron.png", Vec4(1.0f), 0.4f, 0.3f}});

    const char* cuts[] = {"short_rib", "tongue", "loin", "skirt", "pork_belly"};
    for (int i = 0; i < 5; ++i) {
        std::string cut = cuts[i];
        float angle = i * 72.0f * Math::Deg2Rad;
        Vec3 at{0.09f * std::sin(angle), -0.035f + 0.004f, 0.09f * std::cos(angle)};
        AddModel(&table, "Meat_" + cut, "meat/" + cut + ".mesh",
                 {{"meat/" + cut + "_" + std::to_string(i) + ".png", Vec4(1.0f), 0.6f},
                  {"meat/" + cut + "_0.png", Vec4(1.0f), 0.6f}},
                 at, Math::Euler(0, i * 40.0f, 0));
    }
}

}  // namespace

void RegisterScenes() {
    SceneManager::Register("GameFree", BuildTable);
}

}  // namespace qz::content
