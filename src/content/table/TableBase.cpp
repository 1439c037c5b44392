#include "content/table/TableBase.h"

#include "content/Models.h"
#include "content/table/CharcoalGlowModel.h"
#include "content/table/GrillEffects.h"
#include "content/table/MeatCuts.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "match/table/Dish.h"
#include "match/table/EatAreaCollider.h"
#include "match/table/Veggy.h"

namespace qz::content {

using namespace engine;

namespace {

constexpr float PanRadius = 0.17f;

void AddCamera() {
    Object& cameraObject = Object::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.GetTransform().SetLocalPositionAndRotation({0, 0.95f, -0.45f}, Math::Euler(65, 0, 0));
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.fieldOfView = 50;
    camera.nearClip = 0.05f;
    camera.farClip = 20;
    cameraObject.AddComponent<AudioListener>();
}

Object& AddTrigger(Object& parent, const char* name, const char* tag, Vec3 at) {
    Object& area = Object::Create(name, &parent);
    area.SetLayer(TableLayers::Area);
    area.SetTag(tag);
    area.GetTransform().SetLocalPosition(at);
    return area;
}

Object& AddMarker(Object& parent, const char* name, const char* tag, Vec3 at) {
    Object& marker = Object::Create(name, &parent);
    marker.SetTag(tag);
    marker.GetTransform().SetLocalPosition(at);
    return marker;
}

// A dish of raw pieces: its collider lies on the dishes' layer, under the plate's top.
Dish& AddDish(Object& parent, const char* name, Vec3 at, float yaw, std::initializer_list<Cut> cuts) {
    Object& dishObject =
        AddModel(&parent, name, "tableware/meat_dish.mesh",
                 {{"tableware/dark_glaze.png", Vec4(1.0f), 0.7f, 0.35f}}, at, Math::AngleAxis(yaw, Math::Up));
    dishObject.SetLayer(TableLayers::Dishes);
    auto& collider = dishObject.AddComponent<BoxCollider>();
    collider.size = {0.32f, 0.02f, 0.22f};
    collider.center = {0, 0.006f, 0};
    auto& dish = dishObject.AddComponent<Dish>();
    // The pieces on the plate, two rows along the dish's length.
    int i = 0;
    for (Cut cut : cuts) {
        dish.meatTemplates.push_back(Assets::LoadNow(MeatTemplateAddress(cut)).Result<Template>());
        for (int copy = 0; copy < 2; ++copy, ++i) {
            const float along = -0.105f + 0.07f * static_cast<float>(i % 4);
            const float across = i < 4 ? -0.045f : 0.045f;
            Object& view =
                AddViewMeat(dishObject, cut, {along, 0.016f, across}, 80.0f + 17.0f * static_cast<float>(i));
            dish.viewMeats.push_back(Ref<Object>(view));
        }
    }
    return dish;
}

void AddChairs() {
    Object& chairs = Object::Create("Chairs");
    const Vec3 seats[] = {
        {0, -0.72f, -0.70f}, {0, -0.72f, 0.70f}, {-0.40f, -0.72f, 0.70f}, {0.40f, -0.72f, 0.70f}};
    for (int i = 0; i < 4; ++i) {
        const float yaw = seats[i].z < 0 ? 0.0f : 180.0f;
        Object& chair = AddModel(&chairs, "Chair_" + std::to_string(i), "table/chair.mesh",
                                 {{"table/table.png"}}, seats[i], Math::AngleAxis(yaw, Math::Up));
        for (auto* r : chair.GetComponentsInChildren<Renderer>()) r->isStatic = true;
        // Solo play keeps the near chair; the far ones wait for guests.
        if (i > 0) chair.SetActive(false);
    }
}

}  // namespace

TableBase BuildTableBase() {
    TableBase built;
    AddCamera();
    AddGrillSpotLight(70, 40);

    Object& table = Object::Create("Table");
    built.tableRoot = &table;
    Object& top =
        AddModel(&table, "Table.001", "table/table.mesh", {{"table/table.png"}, {"table/table.png"}});
    top.SetLayer(TableLayers::Table);
    top.SetTag("table");
    // One unbroken slab under the grill, every dish and every area: dragging meets only this.
    auto& slab = top.AddComponent<BoxCollider>();
    slab.size = {1.80f, 0.04f, 0.88f};
    slab.center = {0, -0.02f, 0};

    AddModel(&table, "Pot", "grill/pot.mesh",
             {{"grill/pot.png"}, {"grill/iron.png", Vec4(1.0f), 0.5f, 0.3f}});
    AddModel(&table, "Charcoal", "grill/charcoal.mesh", {{"grill/charcoal.png"}});
    AddModel(&table, "Grate", "grill/grate.mesh", {{"grill/iron.png", Vec4(1.0f), 0.4f, 0.3f}});
    for (auto* r : table.GetComponentsInChildren<Renderer>()) r->isStatic = true;
    AddCharcoalGlow(table);  // it changes with the heat, so it is never part of the kept picture

    // The grate's trigger: an upright capsule whose top stays well below the area probe's start.
    Object& pan = AddTrigger(table, "PanArea", "pan_area", {0, -0.03f, 0});
    auto& panShape = pan.AddComponent<CapsuleCollider>();
    panShape.isTrigger = true;
    panShape.radius = PanRadius;
    panShape.height = 2 * PanRadius;
    pan.AddComponent<PanAreaCollider>();

    AddDish(table, "Dish_Beef", {-0.56f, 0, 0.08f}, 90.0f, {Cut::ShortRib, Cut::Loin, Cut::Skirt});
    AddDish(table, "Dish_Tongue", {0.57f, 0, 0.10f}, 90.0f, {Cut::Tongue, Cut::PorkBelly});

    // The sauce cup where the player eats. A lifted piece hangs toward the camera, so the area lies a
    // little nearer the player than the cup.
    Object& cup = AddModel(&table, "SauceCup", "tableware/sauce_cup.mesh",
                           {{"tableware/porcelain.png"}, {"tableware/sauce.png", Vec4(1.0f), 0.8f, 0.4f}},
                           {0.46f, 0, -0.27f});
    cup.SetLayer(TableLayers::Dishes);
    Object& eat = AddTrigger(table, "EatArea_0", "eat_area", {0.43f, 0.02f, -0.285f});
    auto& eatShape = eat.AddComponent<BoxCollider>();
    eatShape.isTrigger = true;
    eatShape.size = {0.17f, 0.10f, 0.17f};
    eat.AddComponent<EatAreaCollider>().id = 0;
    AddMarker(table, "EatPos", "eat_pos", {0.0f, 0.80f, -0.43f});

    // The lemon and the vegetables on their plates; the vegetables crunch when clicked.
    Object& lemonPlate = AddModel(&table, "Plate_lemon", "tableware/plate.mesh",
                                  {{"tableware/porcelain.png"}}, {-0.50f, 0, -0.20f});
    AddModel(&lemonPlate, "Display_lemon", "tableware/lemon.mesh",
             {{"tableware/lemon_rind.png"}, {"meat/lemon_slice.png", Vec4(1.0f), 0.6f}},
             {0.01f, 0.01f, 0.0f});
    Object& veggiePlate = AddModel(&table, "Plate_veggies", "tableware/plate.mesh",
                                   {{"tableware/porcelain.png"}}, {0.30f, 0, 0.33f});
    const struct {
        const char* name;
        const char* mesh;
        Surface surface;
        Vec3 at;
    } veggies[] = {
        {"Shiitake", "tableware/shiitake.mesh", {"tableware/shiitake.png"}, {-0.03f, 0.01f, 0.02f}},
        {"Onion", "tableware/onion.mesh", {"tableware/onion.png"}, {0.03f, 0.01f, 0.01f}},
        {"Pepper",
         "tableware/pepper.mesh",
         {"common/white.png", Vec4(0.25f, 0.6f, 0.2f, 1.0f), 0.6f},
         {0.0f, 0.012f, -0.035f}},
    };
    for (const auto& v : veggies) {
        Object& veggie = AddModel(&veggiePlate, v.name, v.mesh, {v.surface}, v.at);
        veggie.SetLayer(TableLayers::Dishes);
        auto& shape = veggie.AddComponent<SphereCollider>();
        shape.radius = 0.03f;
        veggie.AddComponent<Veggy>();
    }

    // Pieces that have grilled and are let go over nothing end here, at the table's far right corner.
    AddMarker(table, "TrashPos", "trash_pos", {0.80f, 0.02f, 0.36f});

    // The dishes, the cup and the plates never move: they join the table's still picture.
    for (Object* still :
         {table.Find("Dish_Beef"), table.Find("Dish_Tongue"), &cup, &lemonPlate, &veggiePlate})
        if (still)
            for (auto* r : still->GetComponentsInChildren<Renderer>(true)) r->isStatic = true;

    AddChairs();
    AddGrillEffects(table);

    Object& managerObject = Object::Create("GameManager");
    managerObject.SetTag("GameController");
    built.manager = &managerObject.AddComponent<GameManager>();
    ConnectGrillEffects(*built.manager, table);
    return built;
}

}  // namespace qz::content
