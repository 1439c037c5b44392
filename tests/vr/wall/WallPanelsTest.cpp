#include <gtest/gtest.h>

#include <limits>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "tests/vr/wall/WallFixture.h"
#include "vr/scene/wall/VRWallProps.h"
#include "vr/scene/wall/VRWorldPanel.h"

namespace qz::testing {
namespace {

using namespace engine;
using vr::VRWorldPanel;

using WallFinderTest = WallTest;

TEST_F(WallFinderTest, FindsTheNearestWallBeyondTheLeastDistanceAndItsInwardFace) {
    AddRoomWalls();
    AddBox("Wall_Near", {0.0f, 0.78f, 1.10f}, {1.0f, 1.0f, 0.2f});
    AddBox("wall_Lower", {0.0f, 0.78f, 0.50f}, {1.0f, 1.0f, 0.2f});  // not a wall: the case differs
    AddBox("WallBoard", {0.0f, 0.78f, 0.70f}, {1.0f, 1.0f, 0.2f});   // nor without the underscore
    const Vec3 eye{0.0f, 0.48f, -0.70f};
    struct Case {
        Vec3 direction;
        float minDistance;
        float distance;
        Vec3 normal;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0.3f, 1.70f, {0, 0, -1}},   // the board in front of the north wall
        {{0, 0, 1}, 1.70f, 3.00f, {0, 0, -1}},  // entering exactly at the least distance is not found
        {{0, 0, 2}, 1.69f, 1.70f, {0, 0, -1}},  // just before it is; the direction need not be unit
        {{0, 0, -1}, 0.3f, 1.60f, {0, 0, 1}},   // the south wall behind the seat
        {{1, 0, 0}, 0.3f, 3.50f, {-1, 0, 0}},   // the east wall, thin along x
        {{-1, 0, 0}, 0.3f, 3.50f, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        float distance = 0;
        Vec3 normal;
        ASSERT_TRUE(VRWorldPanel::TryFindWall(eye, c.direction, c.minDistance, distance, normal))
            << c.direction.z << " " << c.minDistance;
        EXPECT_NEAR(distance, c.distance, 1e-4f) << c.direction.x << "," << c.direction.z;
        EXPECT_EQ(normal, c.normal);
    }
}

TEST_F(WallFinderTest, MissingReportsTheLargestDistanceAndTheReversedDirection) {
    AddBox("Wall_N", {0.0f, 0.78f, 2.40f}, {7.2f, 3.0f, 0.2f});
    float distance = 0;
    Vec3 normal;
    EXPECT_FALSE(VRWorldPanel::TryFindWall({0, 0.5f, 0}, {0, 0, -2}, 0.3f, distance, normal));
    EXPECT_EQ(distance, std::numeric_limits<float>::max());
    EXPECT_EQ(normal, Vec3(0, 0, 2));
    // A hidden wall is not there either.
    World::Find("Wall_N")->SetActive(false);
    EXPECT_FALSE(VRWorldPanel::TryFindWall({0, 0.5f, 0}, {0, 0, 1}, 0.3f, distance));
}

TEST_F(WallFinderTest, InwardNormalLiesAcrossTheThinnestSide) {
    const Bounds slab{{-2, 0, 2.3f}, {2, 3, 2.5f}};  // 4 wide, 3 high, 0.2 thick in z
    EXPECT_EQ(VRWorldPanel::WallInwardNormal(slab, {0, 0, 1}), Vec3(0, 0, -1));
    EXPECT_EQ(VRWorldPanel::WallInwardNormal(slab, {0, 0, -1}), Vec3(0, 0, 1));
    EXPECT_EQ(VRWorldPanel::WallInwardNormal(slab, {1, 0, 0}), Vec3(0, 0, 1));  // no z: +1
    const Bounds floor{{-3, -0.8f, -2}, {3, -0.72f, 2}};
    EXPECT_EQ(VRWorldPanel::WallInwardNormal(floor, {0, -1, 0}), Vec3(0, 1, 0));
    const Bounds cube{{0, 0, 0}, {1, 1, 1}};  // a tie picks x
    EXPECT_EQ(VRWorldPanel::WallInwardNormal(cube, {1, 0, 0}), Vec3(-1, 0, 0));
}

TEST_F(WallTest, CanvasIsAMillimetreAUnitWhateverItsParentsScaleAndFacesTheRoom) {
    Object& board = Object::Create("Board");
    board.GetTransform().SetLocalScale(Vec3(2.0f));
    RectTransform& canvas = VRWorldPanel::CreateCanvas(&board, "Canvas", {1600, 900});
    EXPECT_NEAR(canvas.GetTransform().LocalScale().x, 0.0005f, 1e-7f);
    EXPECT_EQ(canvas.GetObject().GetComponent<Canvas>()->mode, CanvasMode::World);
    // The canvas's forward points away from the viewer, who stands in front of the board.
    EXPECT_TRUE(Math::Approximately(canvas.GetTransform().Forward(), Vec3(0, 0, -1)));
    RectTransform& rect = VRWorldPanel::CreateRect("Panel", canvas.GetObject(), {1000, 200}, {300, -100});
    const auto corners = rect.WorldCorners();
    EXPECT_NEAR(glm::distance(corners[0], corners[3]), 1.0f, 1e-4f);  // 1,000 units span a metre
    // Its centre lies 0.3 m to the viewer's right, which is -x for a viewer looking along +z at it.
    const Vec3 centre = (corners[0] + corners[2]) * 0.5f;
    EXPECT_NEAR(centre.x, -0.3f, 1e-4f);
    EXPECT_NEAR(centre.y, -0.1f, 1e-4f);
}

TEST_F(WallTest, PanelLabelsTakeTheBodyFontOfTheFlatInterface) {
    AddFontRoot();
    ASSERT_NE(VRWorldPanel::FontSearchRoot(), nullptr);
    EXPECT_EQ(VRWorldPanel::FontSearchRoot()->Name(), "Canvas");
    RectTransform& canvas = VRWorldPanel::CreateCanvas(nullptr, "Canvas", {800, 600});
    VRWorldPanel::AddBackground(canvas);
    Label& label =
        VRWorldPanel::AddLabel(canvas.GetObject(), "Title", {600, 80}, {0, 200}, 64, Colors::White,
                               text::HorizontalAlign::Center, text::VerticalAlign::Middle, "スコア");
    EXPECT_EQ(label.GetFont(), bodyFont);
    EXPECT_EQ(label.Settings().minSize, 32.0f);
    EXPECT_FALSE(label.raycastTarget);
    EXPECT_EQ(canvas.GetObject().Find("Background")->GetComponent<RectTransform>()->SizeDelta(),
              Vec2(784, 584));
}

TEST_F(WallTest, BoundsColliderEnclosesThePropOnceAndLeavesOutTheExcludedParts) {
    Object& prop = Object::Create("Prop");
    prop.GetTransform().SetPositionAndRotation({1, 1, 2}, Math::Euler(0, 90, 0));
    AddBox("Face", {0, 0, 0}, {1.0f, 0.6f, 0.1f}).GetObject().SetParent(&prop, false);
    MeshRenderer& cable = AddBox("Cable", {0, -1, 0}, {0.05f, 1.0f, 0.05f});
    cable.GetObject().SetParent(&prop, false);
    cable.GetObject().SetActive(false);  // hidden parts count too, unless excluded
    const std::vector<std::string> none, leaveCable{"Cable"};

    BoxCollider* collider = vr::VRWallProps::AddBoundsCollider(&prop, leaveCable);
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->GetObject().Layer(), 10);
    EXPECT_TRUE(Math::Approximately(collider->size, Vec3(1.0f, 0.6f, 0.1f)));
    EXPECT_LT(glm::length(collider->center), 1e-5f);
    EXPECT_EQ(vr::VRWallProps::AddBoundsCollider(&prop, none), collider);
    EXPECT_EQ(prop.ChildCount(), 3u);

    Object& bare = Object::Create("Bare");
    AddBox("Cable", {0, 0, 0}, Vec3(0.1f)).GetObject().SetParent(&bare, false);
    EXPECT_EQ(vr::VRWallProps::AddBoundsCollider(&bare, leaveCable), nullptr);
    EXPECT_EQ(bare.ChildCount(), 1u);
    EXPECT_EQ(vr::VRWallProps::AddBoundsCollider(nullptr, none), nullptr);
}

}  // namespace
}  // namespace qz::testing
