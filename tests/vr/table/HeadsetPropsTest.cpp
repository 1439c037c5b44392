// The headset table's own props in the real grilling scene, as the game builds it in a headset, played
// by the scripted headset's poses and buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrRayInteractor.h"
#include "match/meat/Meat.h"
#include "match/table/CharcoalGlow.h"
#include "match/table/Dish.h"
#include "match/table/HeatController.h"
#include "match/table/Veggy.h"
#include "tests/vr/scene/SceneFixture.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/hands/rig/VRHandTools.h"
#include "vr/table/VRCoalGlowMaterial.h"
#include "vr/table/VRHeatControlBox.h"
#include "vr/table/VRHeaterFixedPanel.h"
#include "vr/table/VRMeatOrphanWatch.h"
#include "vr/table/VRShichirinLayout.h"
#include "vr/table/VRTrashCan.h"

namespace qz::testing {

using namespace engine;
using xr::Hand;

namespace {

const Quat Down = Math::Euler(60, 0, 0);
const Quat Poke = Math::Euler(80, 0, 0);

}  // namespace

class HeadsetProps : public VRSceneTest {
protected:
    void SetUp() override {
        VRSceneTest::SetUp();
        LoadScene("GameFree");
        Run(0.5f);
        box = World::FindFirst<vr::VRHeatControlBox>();
        bin = World::FindFirst<vr::VRTrashCan>();
    }
    vr::VRHeatControlBox* box = nullptr;
    vr::VRTrashCan* bin = nullptr;
};

TEST_F(HeadsetProps, TheTableHasItsLayoutHeatBoxBinWatchdogLemonAndTools) {
    EXPECT_NE(World::FindFirst<vr::VRShichirinLayout>(), nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsPlaced());
    EXPECT_NEAR(box->GetTransform().Position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(box->GetTransform().Position().z, -0.36f, 1e-3f);
    ASSERT_NE(bin, nullptr);
    EXPECT_NEAR(bin->GetTransform().Position().x, 1.35f, 1e-3f) << "beside the table's right edge";
    EXPECT_NE(World::FindFirst<vr::VRMeatOrphanWatch>(), nullptr);
    EXPECT_NE(World::Find("Table/Plate_lemon/LemonDish"), nullptr);
    int tools = 0;
    for (vr::VRHandController* hand : World::FindAll<vr::VRHandController>())
        tools += hand->model.Get() != nullptr;
    EXPECT_EQ(tools, 2);
}

// Seated, without leaning, each hand takes a piece from the dishes on its side and reaches the heat box
// and the cup: the controller stays within an arm's length of its shoulder and the head at the seat.
TEST_F(HeadsetProps, EachDishGivesAPieceToAHandReachingFromTheSeatWithoutLeaning) {
    const Vec3 eyes = HeadPosition();
    ASSERT_NEAR(eyes.y, 0.48f, 0.02f);
    ASSERT_NEAR(eyes.z, -0.70f, 0.02f);
    auto shoulder = [&](Hand hand) { return eyes + Vec3(hand == Hand::Left ? -0.18f : 0.18f, -0.25f, 0.0f); };
    auto controller = [&](Hand hand) { return Rig().Controller(hand)->Position(); };
    constexpr float ArmsLength = 0.6f;  // shoulder to the hand's grip
    const struct {
        const char* item;
        Hand hand;
    } dishes[] = {{"Table/Dish_Beef", Hand::Left},
                  {"Table/Dish_Tongue", Hand::Right},
                  {"Table/Plate_lemon/LemonDish", Hand::Right}};
    for (const auto& c : dishes) {
        SCOPED_TRACE(c.item);
        Object* item = World::Find(c.item);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->GetComponent<Dish>(), nullptr);
        const Vec3 at = item->GetTransform().Position() + Vec3(0.0f, 0.03f, 0.0f);
        PlaceTip(c.hand, at, Down);
        Frames(2);
        EXPECT_LT(glm::distance(controller(c.hand), shoulder(c.hand)), ArmsLength);
        Grip(c.hand, true);
        vr::VRMeatInteractor* hand = nullptr;
        for (vr::VRMeatInteractor* h : World::FindAll<vr::VRMeatInteractor>())
            if (h->HandSide() == c.hand) hand = h;
        ASSERT_NE(hand, nullptr);
        EXPECT_NE(hand->HeldMeat(), nullptr) << "a piece taken";
        EXPECT_LT(glm::distance(HeadPosition(), eyes), 1e-4f) << "the head stays at the seat";
        // Back to the grate with it, out of the next hand's way.
        MoveTip(c.hand, {0.0f, 0.05f, -0.05f}, 0.4f);
        Grip(c.hand, false);
        Run(0.3f);
    }
    ASSERT_NE(box, nullptr);
    for (int direction : {-1, 1}) {
        const Hand hand = direction < 0 ? Hand::Left : Hand::Right;
        PlaceTip(hand, box->ButtonFor(direction)->Top->Position() + Vec3(0.0f, 0.02f, 0.0f), Poke);
        Frames(1);
        EXPECT_LT(glm::distance(controller(hand), shoulder(hand)), ArmsLength) << "heat button " << direction;
    }
    Object* cup = World::Find("Table/SauceCup");
    ASSERT_NE(cup, nullptr);
    PlaceTip(Hand::Left, cup->GetTransform().Position() + Vec3(0.0f, 0.04f, 0.0f), Down);
    Frames(1);
    EXPECT_LT(glm::distance(controller(Hand::Left), shoulder(Hand::Left)), ArmsLength) << "the cup";
}

// A vegetable out of the tool's reach is found along the controller's pointing ray, past the dish and
// any piece on the way: only vegetables answer from afar.
TEST_F(HeadsetProps, APointingHandFindsAVegetableFromAfarButNoDish) {
    vr::VRMeatInteractor* hand = RightHand();
    ASSERT_NE(hand, nullptr);
    Object* veggie = PointFromAfarAtAnOnion();
    ASSERT_NE(veggie, nullptr);
    auto* found = dynamic_cast<Veggy*>(hand->CurrentHoverTarget());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetObject().Parent(), veggie->Parent()) << "one of the plate's vegetables";
    EXPECT_TRUE(hand->IsRayHover());
    EXPECT_TRUE(hand->RayDebug().executed);
    EXPECT_GT(hand->RayDebug().hitDistance, 0.4f);
    const auto* ray = xr::XrRayInteractor::For(Hand::Right);
    ASSERT_NE(ray, nullptr);
    EXPECT_TRUE(ray->LineVisible()) << "the ray shows what it found";

    // Aimed at a dish from as far, the ray finds nothing: a dish must be touched.
    const Vec3 dish = World::Find("Table/Dish_Tongue")->GetTransform().Position();
    const Vec3 above = dish + Vec3(0.0f, 0.45f, -0.45f);
    PlaceTip(Hand::Right, above, Math::LookRotation(dish - above));
    Frames(2);
    EXPECT_EQ(hand->CurrentHoverTarget(), nullptr);
    EXPECT_FALSE(hand->IsRayHover());
    EXPECT_EQ(hand->RayDebug().hitDistance, -1.0f);
    EXPECT_FALSE(ray->LineVisible());
}

// The headset draws the flat table's glowing cracks with a shader that reads the coals' shared values, so
// the glow eases with the heat and goes out when a result covers the grill.
TEST_F(HeadsetProps, TheCharcoalGlowIsDrawnFromTheCoalsSharedValues) {
    Object* glow = World::Find("Table/CharcoalGlow");
    ASSERT_NE(glow, nullptr);
    auto* coal = glow->GetComponent<vr::VRCoalGlowMaterial>();
    ASSERT_NE(coal, nullptr);
    auto* renderer = glow->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer && !renderer->materials.empty());
    EXPECT_EQ(renderer->materials[0], coal->material);
    EXPECT_TRUE(coal->material->IsKeywordEnabled(vr::VRCoalGlowMaterial::Keyword));
    EXPECT_FALSE(glow->GetComponent<CharcoalGlow>()->Enabled()) << "the heat is the shader's, not twice";
    EXPECT_GT(coal->material->Color().x, 1.5f) << "full strength, scaled by the heat in the shader";
}

TEST_F(HeadsetProps, ATouchOnPlusTurnsTheHeatUpAndAPieceGoesInTheBin) {
    ASSERT_NE(box, nullptr);
    HeatController* heat = HeatController::Instance();
    ASSERT_NE(heat, nullptr);
    const int before = heat->HeatLevel();
    const Vec3 plus = box->ButtonFor(1)->Top->Position();
    PlaceTip(Hand::Right, plus + Vec3(0.0f, 0.12f, 0.0f), Poke);
    Frames(2);
    MoveTip(Hand::Right, plus + Vec3(0.0f, 0.01f, 0.0f), 0.4f);
    EXPECT_EQ(heat->HeatLevel(), before + 1);
    MoveTip(Hand::Right, plus + Vec3(0.0f, 0.15f, 0.0f), 0.3f);

    PlaceTip(Hand::Right, DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f), Down);
    Frames(2);
    Grip(Hand::Right, true);
    Meat* meat = RightHand()->HeldMeat();
    ASSERT_NE(meat, nullptr);
    ASSERT_NE(bin, nullptr);
    MoveTip(Hand::Right, bin->RimCenter() + Vec3(0.0f, 0.25f, 0.0f), 1.0f);
    const Ref<Meat> kept(*meat);
    Grip(Hand::Right, false);
    Run(1.0f);
    EXPECT_FALSE(kept) << "sucked into the bin and finished";
}

TEST_F(HeadsetProps, AStrayPieceIsRecoveredByTheWatchdog) {
    Dish* dish = World::Find("Table/Dish_Tongue")->GetComponent<Dish>();
    Meat* stray = dish->CreateMeat(DishPoint("Dish_Tongue"), {0.3f, 0.3f, -0.2f}, true, true);
    ASSERT_NE(stray, nullptr);
    const Ref<Meat> kept(*stray);
    Run(1.5f);
    EXPECT_TRUE(kept);
    Run(1.0f);
    EXPECT_FALSE(kept) << "moving with nobody holding it, for two seconds";
}

// A prop looking for room on the table (the darts call button, the result stand) counts the table, meat
// and the player's own hands as room, and a dish as taken.
TEST_F(HeadsetProps, ASpotOnTheTableIsFreeUnlessSomethingButMeatStandsThere) {
    Object* dishObject = World::Find("Table/Dish_Tongue");
    ASSERT_NE(dishObject, nullptr);
    Collider* table = vr::VRHeaterFixedPanel::ResolveTable();
    ASSERT_NE(table, nullptr);
    Vec3 spot = dishObject->GetTransform().Position();
    spot.y = table->WorldBounds().max.y;
    const Vec3 toPlayer{0, 0, -1};
    // The box dips a centimetre into the table, which must not count.
    auto isFree = [&] {
        return vr::VRHeaterFixedPanel::IsTabletopSpotFree(spot, 0.03f, {0.08f, 0.04f, 0.075f}, toPlayer,
                                                          table);
    };
    EXPECT_FALSE(isFree()) << "the dish stands there";
    std::vector<Collider*> dishColliders = dishObject->GetComponentsInChildren<Collider>();
    ASSERT_FALSE(dishColliders.empty());
    for (Collider* c : dishColliders) c->SetEnabled(false);
    EXPECT_TRUE(isFree()) << "only the table is left";
    Meat* piece = dishObject->GetComponent<Dish>()->CreateMeat(spot, spot + Vec3(0, 0.03f, 0), true, false);
    ASSERT_NE(piece, nullptr);
    piece->GetTransform().SetPosition(spot + Vec3(0, 0.02f, 0));
    Frames(1);
    EXPECT_TRUE(isFree()) << "a piece of meat there is pushed aside, not in the way";
    for (Collider* c : dishColliders) c->SetEnabled(true);
}

}  // namespace qz::testing
