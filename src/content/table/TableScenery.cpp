/*
 * Builds the restaurant and a dressed grilling table as plain scenery, with no game manager, dish
 * logic or cursor behind it. BuildTableScenery works from the outside in: camera, light and room
 * first, then the table with its tableware as children, then the far chairs. The renderers
 * standing under the table and chairs by then are flagged static. The meat on the grate, the
 * charcoal glow and the grill effects join the table only afterwards, so they stay unflagged.
 */
#include "content/table/TableScenery.h"

#include <string>

#include "content/Models.h"
#include "content/table/CharcoalGlowModel.h"
#include "content/table/GrillEffects.h"
#include "content/table/MeatCuts.h"
#include "content/table/MeatShadow.h"
#include "content/table/Room.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Object.h"

namespace qz::content {

using namespace engine;

namespace {

// Walks the whole subtree, but only as it stands at the time of the call: a child added later
// keeps its own flag.
void MakeStatic(Object& object) {
    for (auto* renderer : object.GetComponentsInChildren<Renderer>()) renderer->isStatic = true;
}

// A piece on the grate showing the look of `level` on its upper side.
void AddGrilling(Object& table, Cut cut, int level, Vec3 at, float yaw) {
    // AddViewMeat places the piece with its usual look; the steps below then change what it shows.
    Object& piece = AddViewMeat(table, cut, at, yaw);
    const CutLooks& looks = LooksOf(cut);
    // Only material slot 0 of the first mesh renderer is swapped, and any further slots keep what
    // the model gave them. The level indexes the cut's looks, so it must be one that the cut has.
    if (auto* renderer = piece.GetComponentInChildren<MeshRenderer>();
        renderer && !renderer->materials.empty())
        renderer->materials[0] = looks.looks.at(static_cast<size_t>(level));
    // The shadow hangs on the renderer's own object rather than on the piece's root, because the
    // mesh bounds handed over are in that object's local space.
    if (auto* renderer = piece.GetComponentInChildren<MeshRenderer>())
        AddStillMeatShadow(renderer->GetObject(), renderer->mesh->LocalBounds());
}

}  // namespace

Object& BuildTableScenery() {
    // From behind the near chair, a little above a diner's eyes: the grill low in the picture, the far
    // wall above it.
    Object& cameraObject = Object::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    // The view pitches down 19.4 degrees from a height of 0.80, so its centre line reaches the
    // table top's height 0.80 / tan(19.4°) = 2.27 m ahead, at z = 1.22. That is well past the
    // grill at the origin, which therefore sits low in the picture.
    cameraObject.GetTransform().SetLocalPositionAndRotation(
        TableView.position, Math::Euler(TableView.euler.x, TableView.euler.y, TableView.euler.z));
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.fieldOfView = 48;
    camera.nearClip = 0.05f;
    camera.farClip = 20;

    AddGrillSpotLight(80, 45);

    Object& room = AddRoom();
    // The restaurant's own posters on the far wall, either side of the supporters' board.
    AddRoomPoster(room, "Poster_0", "posters/interstitial.png", {-1.50f, 0.86f, 2.285f}, {0, 0, 1}, 0.62f);
    AddRoomPoster(room, "Poster_1", "posters/reward.png", {1.50f, 0.86f, 2.285f}, {0, 0, 1}, 0.62f);

    Object& table = Object::Create("Table");
    AddModel(&table, "Table.001", "table/table.mesh", {{"table/table.png"}, {"table/table.png"}});
    AddModel(&table, "Pot", "grill/pot.mesh",
             {{"grill/pot.png"}, {"grill/iron.png", Vec4(1.0f), 0.5f, 0.3f}});
    AddModel(&table, "Charcoal", "grill/charcoal.mesh", {{"grill/charcoal.png"}});
    AddModel(&table, "Grate", "grill/grate.mesh", {{"grill/iron.png", Vec4(1.0f), 0.4f, 0.3f}});
    Object& dish = AddModel(&table, "Dish", "tableware/meat_dish.mesh",
                            {{"tableware/dark_glaze.png", Vec4(1.0f), 0.7f, 0.35f}}, {-0.56f, 0, 0.08f},
                            Math::AngleAxis(90.0f, Math::Up));
    // The loop below runs over exactly these four, so its bound must change with the list.
    // Positions are in the dish's space: x goes -0.09, -0.03, 0.03, 0.09 with yaws of 0, 10, 20
    // and 30 degrees. The dish itself is turned a quarter round, so the row runs along the table's
    // depth.
    const Cut onDish[] = {Cut::ShortRib, Cut::Loin, Cut::Skirt, Cut::ShortRib};
    for (int i = 0; i < 4; ++i)
        AddViewMeat(dish, onDish[i], {-0.09f + 0.06f * static_cast<float>(i), 0.006f, 0.0f}, 10.0f * i);
    AddModel(&table, "SauceCup", "tableware/sauce_cup.mesh",
             {{"tableware/porcelain.png"}, {"tableware/sauce.png", Vec4(1.0f), 0.8f, 0.4f}},
             {0.46f, 0, -0.27f});
    Object& lemonPlate = AddModel(&table, "Plate_lemon", "tableware/plate.mesh",
                                  {{"tableware/porcelain.png"}}, {-0.50f, 0, -0.20f});
    AddModel(&lemonPlate, "Lemon", "tableware/lemon.mesh",
             {{"tableware/lemon_rind.png"}, {"meat/lemon_slice.png", Vec4(1.0f), 0.6f}},
             {0.01f, 0.01f, 0.0f});
    Object& veggies = AddModel(&table, "Plate_veggies", "tableware/plate.mesh", {{"tableware/porcelain.png"}},
                               {0.30f, 0, 0.33f});
    AddModel(&veggies, "Shiitake", "tableware/shiitake.mesh", {{"tableware/shiitake.png"}},
             {-0.03f, 0.01f, 0.02f});
    AddModel(&veggies, "Onion", "tableware/onion.mesh", {{"tableware/onion.png"}}, {0.03f, 0.01f, 0.01f});
    AddModel(&veggies, "Pepper", "tableware/pepper.mesh",
             {{"common/white.png", Vec4(0.25f, 0.6f, 0.2f, 1.0f), 0.6f}}, {0.0f, 0.012f, -0.035f});
    Object& chairs = Object::Create("Chairs");
    for (float x : {-0.40f, 0.40f})
        AddModel(&chairs, "Chair", "table/chair.mesh", {{"table/table.png"}}, {x, -0.72f, 0.70f},
                 Math::AngleAxis(180.0f, Math::Up));
    // This has to come before the grilling pieces and effects are added, or they would be flagged
    // static too. The meat on the side dish is already a descendant and is included.
    MakeStatic(table);
    MakeStatic(chairs);

    // Dinner under way: pieces from raw to golden on the grate, its coals glowing, smoke rising.
    const struct {
        Cut cut;
        // Index into the cut's looks, 0 being raw; the list uses 0 to 4.
        int level;
        // In the table's space: y = -0.035 puts the pieces 3.5 cm below the table top, down on the
        // grate, and they all lie within 16 cm of the grill's centre.
        Vec3 at;
        float yaw;
    } grilling[] = {
        {Cut::ShortRib, 4, {-0.06f, -0.035f, 0.05f}, 20},  {Cut::Tongue, 3, {0.06f, -0.035f, 0.06f}, 0},
        {Cut::PorkBelly, 2, {0.11f, -0.035f, -0.04f}, 70}, {Cut::Loin, 1, {-0.02f, -0.035f, -0.07f}, 95},
        {Cut::Skirt, 4, {-0.12f, -0.035f, -0.03f}, -30},   {Cut::Tongue, 0, {0.02f, -0.035f, 0.13f}, 0},
        {Cut::ShortRib, 2, {0.10f, -0.035f, 0.12f}, -50},
    };
    for (const auto& g : grilling) AddGrilling(table, g.cut, g.level, g.at, g.yaw);
    AddCharcoalGlow(table);
    AddGrillEffects(table);
    return cameraObject;
}

}  // namespace qz::content
