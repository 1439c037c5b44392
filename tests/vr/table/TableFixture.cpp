/*
 * Adds the table's own props to the scene that the hands' set-up leaves behind. The pan and the
 * table are found there by tag. The layout is configured before the heat box is created, and the
 * bin takes its place from the table's world bounds. Two frames run before the box's placement is
 * asserted.
 */
#include "tests/vr/table/TableFixture.h"

#include "content/vrtable/VRTableModels.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "match/table/EatAreaCollider.h"

namespace qz::testing {

using namespace engine;

void TablePropsTest::SetUp() {
    HandsTest::SetUp();
    // A fatal assertion leaves just the function that raised it, so a failed base set-up has to be
    // caught here before its objects are used.
    if (HasFatalFailure()) return;
    content::RegisterVRTableTemplates();
    heat = &Object::Create("HeatDial").AddComponent<HeatController>();

    // The surface pieces may rest on: the table's top, on the supports' layer.
    Object& top = Object::Create(vr::VRShichirinLayout::TabletopName);
    top.SetLayer(vr::VRShichirinLayout::SurfaceLayer);
    top.GetTransform().SetPosition({0.0f, -0.01f, 0.0f});
    auto& topBox = top.AddComponent<BoxCollider>();
    // Centred 1 cm below zero and 2 cm thick, the slab has its top face at y = 0 and reaches 0.9 m
    // sideways and 0.44 m in depth.
    topBox.size = {1.8f, 0.02f, 0.88f};
    Object* pan = World::FindWithTag("pan_area");
    Object* table = World::FindWithTag("table");
    layout = &Object::Create("Layout").AddComponent<vr::VRShichirinLayout>();
    layout->Configure(pan->GetComponent<CapsuleCollider>(), {table->GetComponent<Collider>()}, {&topBox},
                      nullptr, nullptr, {});

    EXPECT_TRUE(vr::VRHeatControlBox::TryCreate(heat));
    box = World::FindFirst<vr::VRHeatControlBox>();
    Object& can = Assets::LoadNow(content::TrashCanTemplateAddress).Result<Template>()->Instantiate();
    can.GetTransform().SetPosition(
        vr::VRTrashCan::SolvePlacement(table->GetComponent<Collider>()->WorldBounds(), FloorY, 0.45f, 0.25f));
    bin = can.GetComponent<vr::VRTrashCan>();
    watch = &vr::VRMeatOrphanWatch::Attach(Object::Create("Adapter"));
    Frames(2);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsPlaced());
    ASSERT_NE(bin, nullptr);
}

}  // namespace qz::testing
