/*
 * Checks the geometry behind grabbing things in VR with small shapes whose distances can be worked
 * out by hand. Corner points become a hull with a thickness axis, a scaled instance of it measures
 * distances, and a grab volume asks that instance whether it is touched. For dishes, a touch
 * becomes a request with a path and a local point, which is then resolved back to the dish in the
 * scene. The last tests cover the shift between where the table logically is and where it is
 * shown, which has to be undone exactly for a touch to land in the right place.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/replication/NetworkObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/table/Dish.h"
#include "match/vr/MeatHoverShape.h"
#include "match/vr/VRGrabContact.h"
#include "match/vr/VRTabletop.h"
#include "tests/engine/scene/EmptyScene.h"

namespace qz {
namespace {

using namespace engine;
using vr::MeatHoverShape;

class VRGeometryTest : public engine::testing::EmptySceneTest {
protected:
    void SetUp() override {
        // Cleared before the scene is set up, so that no test works with a hull kept from an
        // earlier one.
        MeatHoverShape::ClearCache();
        EmptySceneTest::SetUp();
    }
};

Bounds Box(Vec3 min, Vec3 max) {
    Bounds b;
    b.min = min;
    b.max = max;
    return b;
}

TEST_F(VRGeometryTest, AFlatSquareGetsAFourCornerHullAndDistancesToItsSurface) {
    const Bounds bounds = Box({-0.05f, -0.005f, -0.05f}, {0.05f, 0.005f, 0.05f});
    std::vector<Vec3> corners;
    // Eight corners, but those above one another fall together when seen along the thickness,
    // which leaves four columns.
    for (float x : {-0.05f, 0.05f})
        for (float y : {-0.005f, 0.005f})
            for (float z : {-0.05f, 0.05f}) corners.push_back({x, y, z});
    MeatHoverShape::Instance shape;
    shape.data = MeatHoverShape::BuildHullData(corners, bounds);
    // Axis 1 is y, the thinnest extent: 0.01 against 0.1 on the other two.
    ASSERT_EQ(shape.data->thicknessAxis, 1);
    EXPECT_EQ(shape.ColumnCount(), 4);
    Vec3 closest;
    // The top face is at 0.005, so a point at 0.02 is 0.015 above it.
    EXPECT_NEAR(shape.SurfaceDistance({0, 0.02f, 0}, closest), 0.015f, 1e-6f);
    // A point inside the shape has distance zero, not a negative one.
    EXPECT_FLOAT_EQ(shape.SurfaceDistance({0, 0, 0}, closest), 0);
    shape.scale = Vec3(2.0f);
    // Scaled by two, the top face is at 0.01 and the distance from 0.03 is 0.02: the result is in
    // the scaled size, not the hull's own.
    EXPECT_NEAR(shape.SurfaceDistance({0, 0.03f, 0}, closest), 0.02f, 1e-6f);
}

TEST_F(VRGeometryTest, ARoundOutlineIsSimplifiedToSixteenCornersAndALineFallsBackToItsBounds) {
    std::vector<Vec3> rim;
    // 64 directions with a lower and an upper point each, 128 points in all.
    for (int i = 0; i < 64; ++i) {
        const float a = static_cast<float>(i) / 64 * 2 * Math::Pi;
        rim.push_back({0.04f * std::cos(a), 0.0f, 0.04f * std::sin(a)});
        rim.push_back({0.04f * std::cos(a), 0.008f, 0.04f * std::sin(a)});
    }
    auto disc = MeatHoverShape::BuildHullData(rim, Box({-0.04f, 0, -0.04f}, {0.04f, 0.008f, 0.04f}));
    EXPECT_LE(disc->hull.size(), 16u);
    // The lower bound keeps the simplification from going too far and turning the disc into a box.
    EXPECT_GE(disc->hull.size(), 8u);
    // Three points in a row enclose no area, so the hull is made from the four corners of the
    // bounds.
    std::vector<Vec3> line{{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}};
    auto flat = MeatHoverShape::BuildHullData(line, Box({0, 0, -0.01f}, {0.2f, 0.001f, 0.01f}));
    EXPECT_EQ(flat->hull.size(), 4u);
}

TEST_F(VRGeometryTest, TheGrabVolumeTouchesBesideThePieceOrAheadOfTheTool) {
    MeatHoverShape::Instance shape;
    shape.data = MeatHoverShape::BuildRectHullData(Box({-0.05f, -0.005f, -0.05f}, {0.05f, 0.005f, 0.05f}));
    float distance;
    Vec3 contact;
    // Beside the piece, pointing away from it: only the sphere around the grab point counts.
    EXPECT_TRUE(VRGrabContact::Volume({0.09f, 0, 0}, {1, 0, 0}).Touches(shape, distance, contact));
    // The piece ends at x 0.05. The grab point before was 0.04 from it and touched, this one is
    // 0.05 away and does not, so the sphere's reach lies between the two.
    EXPECT_FALSE(VRGrabContact::Volume({0.10f, 0, 0}, {1, 0, 0}).Touches(shape, distance, contact));
    // Pointing at it, the ellipsoid reaches 0.15 m ahead.
    EXPECT_TRUE(VRGrabContact::Volume({0.19f, 0, 0}, {-1, 0, 0}).Touches(shape, distance, contact));
    // From 0.19 the edge is 0.14 ahead, within the reach of 0.15; from 0.21 it is 0.16 ahead and
    // out of reach.
    EXPECT_FALSE(VRGrabContact::Volume({0.21f, 0, 0}, {-1, 0, 0}).Touches(shape, distance, contact));
    // A forward too short to be a direction makes no volume.
    EXPECT_FALSE(VRGrabContact::Volume({0.0f, 0, 0}, {0.00005f, 0, 0}).valid);
}

TEST_F(VRGeometryTest, ADishIsFoundByItsPathOnlyWhenEveryNameOnTheWayIsUnique) {
    Object& table = Object::Create("Table");
    Object& dishObject = Object::Create("Dish_Beef", &table);
    dishObject.AddComponent<BoxCollider>().size = {0.3f, 0.02f, 0.2f};
    Dish& dish = dishObject.AddComponent<Dish>();
    Scene* scene = table.GetScene();
    EXPECT_EQ(VRGrabContact::PathOf(dishObject), "Table/Dish_Beef");
    EXPECT_EQ(VRGrabContact::FindDish(scene, "Table/Dish_Beef"), &dish);
    // An empty or unknown path gives null and not some nearest dish.
    EXPECT_EQ(VRGrabContact::FindDish(scene, ""), nullptr);
    EXPECT_EQ(VRGrabContact::FindDish(scene, "Table/Missing"), nullptr);

    // A request made here resolves to the same dish; one naming a path that became ambiguous does not.
    const VRGrabRequest request = VRGrabContact::CreateRequest(&dish, {0.0f, 0.02f, 0.0f}, {0, -1, 0});
    // The target is checked first, since a request of another kind would make the refusals below
    // prove nothing.
    ASSERT_EQ(request.kind, VRGrabTargetKind::Dish);
    Component* target = nullptr;
    Vec3 contact;
    EXPECT_TRUE(VRGrabContact::TryResolve(request, scene, target, contact, false));
    EXPECT_EQ(target, &dish);
    dish.SetDisable();
    EXPECT_FALSE(VRGrabContact::TryResolve(request, scene, target, contact, false));
    // Enabled again, so that the refusal below can come only from the ambiguous name and not from
    // the disabled dish.
    dish.SetEnable();
    // A second root named Table is enough to make the path ambiguous, even though it has no
    // Dish_Beef below it.
    Object::Create("Table");
    FrameLoop::RunFrame(1.0 / 60);
    EXPECT_FALSE(VRGrabContact::TryResolve(request, scene, target, contact, false));
}

// A dish shown elsewhere, turned and moved: a touch on its copy is a touch on the dish itself, so the
// request resolves there; the dish's own collider is not touchable while the copy stands.
TEST_F(VRGeometryTest, ATouchOnADishsMovedCopyIsATouchOnTheDish) {
    Object& table = Object::Create("Table");
    Object& dishObject = Object::Create("Dish_Beef", &table);
    // Turned a quarter as well as moved, so a mapping that forgets the rotation gives a wrong
    // point below.
    dishObject.GetTransform().SetPositionAndRotation({-0.56f, 0, 0.08f}, Math::AngleAxis(90, Math::Up));
    auto& plate = dishObject.AddComponent<MeshRenderer>();
    auto& collider = dishObject.AddComponent<BoxCollider>();
    collider.size = {0.32f, 0.02f, 0.22f};
    Dish& dish = dishObject.AddComponent<Dish>();
    Object& copyObject = Object::Create("Served");
    auto& shown = copyObject.AddComponent<MeshRenderer>();
    auto& contact = copyObject.AddComponent<BoxCollider>();
    // Both colliders have the same size, so a local point means the same spot on the dish and on
    // its copy.
    contact.size = collider.size;
    auto& copy = copyObject.AddComponent<VRTabletopProp>();
    copy.Configure(&plate, &shown, &collider, &contact, &dish);
    // The shift takes the dish's pose to the wanted one, so it also turns the quarter back to no
    // rotation.
    copy.SetDisplayShift(
        VRTabletopProp::ShiftBetween(dishObject.GetTransform(), {-0.40f, 0, -0.30f}, Math::Identity));
    FrameLoop::RunFrame(1.0 / 60);
    EXPECT_NEAR(glm::distance(copyObject.GetTransform().Position(), Vec3(-0.40f, 0, -0.30f)), 0.0f, 1e-5f);
    // The real plate is not drawn while the copy stands, or the dish would be seen twice.
    EXPECT_TRUE(plate.forceRenderingOff);
    EXPECT_EQ(VRTabletopProp::Resolve(&contact), &dish);
    EXPECT_EQ(VRTabletopProp::Resolve(&collider), nullptr);

    // A tip pointing down just over the copy's end, 0.1 m along its length.
    const Vec3 touched = copyObject.GetTransform().TransformPoint({0.10f, 0.02f, 0.0f});
    const VRGrabRequest request = VRGrabContact::CreateRequest(&dish, touched, {0, -1, 0});
    // The touch was given in world space over the copy, and the request holds it in the dish's own
    // space: the same 0.10 along and 0.02 up as on the copy.
    EXPECT_NEAR(glm::distance(request.localGrabPoint, Vec3(0.10f, 0.02f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(request.localGrabForward, Vec3(0, -1, 0)), 0.0f, 1e-5f);
    Component* target = nullptr;
    Vec3 point;
    ASSERT_TRUE(VRGrabContact::TryResolve(request, table.GetScene(), target, point, false));
    EXPECT_EQ(target, &dish);
    // The contact is expected on the dish's top face, at y 0.01, half the collider's height of
    // 0.02, and at the dish's own place in the world, not the copy's.
    EXPECT_NEAR(glm::distance(point, dishObject.GetTransform().TransformPoint({0.10f, 0.01f, 0.0f})), 0.0f,
                0.02f)
        << "on the dish where it stands";

    // Without a move the copy is the lowered one: straight down, and a touch maps 0.16 m up.
    copy.SetDisplayShift({});
    EXPECT_NEAR(copyObject.GetTransform().Position().y, -VRTabletopPresentation::TableDrop, 1e-6f);
    // -0.15 on the lowered copy plus the drop of 0.16 is 0.01 on the dish.
    EXPECT_NEAR(VRTabletopProp::LogicalContact(&dish, {0, -0.15f, 0}).y, 0.01f, 1e-6f);
    copyObject.SetActive(false);
    // Once the copy is switched off, the plate is drawn again.
    EXPECT_FALSE(plate.forceRenderingOff);
}

TEST_F(VRGeometryTest, TheLoweredTabletopDropsSmoothlyBeyondTheGrillAndMapsBackExactly) {
    Object& holder = Object::Create("Presentation");
    // The mapping needs this component active in the scene; the end of the test shows that without
    // it points stay as they are.
    holder.AddComponent<VRTabletopPresentation>();
    FrameLoop::RunFrame(1.0 / 60);
    Scene* scene = holder.GetScene();
    // At x 0.2 nothing is lowered, at 0.4 the full 0.16, and at 0.285, halfway down the slope,
    // 0.08. Height fades the drop out too: at 0.3 half of it is left, so 0.3 becomes 0.22, and at
    // 0.6 none. Below the tabletop the full drop holds, so -0.04 becomes -0.2.
    const struct {
        Vec3 logical, display;
    } cases[] = {
        {{0.2f, 0.0f, 0}, {0.2f, 0.0f, 0}},       {{0.4f, 0.0f, 0}, {0.4f, -0.16f, 0}},
        {{0.285f, 0.0f, 0}, {0.285f, -0.08f, 0}}, {{0.4f, 0.3f, 0}, {0.4f, 0.22f, 0}},
        {{0.4f, 0.6f, 0}, {0.4f, 0.6f, 0}},       {{0.4f, -0.04f, 0}, {0.4f, -0.2f, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 shown = VRTabletopPresentation::ToDisplay(scene, c.logical);
        EXPECT_NEAR(shown.y, c.display.y, 1e-5f) << c.logical.x << ", " << c.logical.y;
        // Taken back from the point as shown, so the inverse has to find the same drop without
        // knowing the logical height.
        EXPECT_NEAR(VRTabletopPresentation::ToLogical(scene, shown).y, c.logical.y, 1e-5f);
    }
    holder.SetActive(false);
    EXPECT_EQ(VRTabletopPresentation::ToDisplay(scene, {0.4f, 0, 0}), Vec3(0.4f, 0, 0));
}

TEST_F(VRGeometryTest, ADisplayAnchorTakesTheDrawnChildrenAndLeavesTheNetworkedOnes) {
    Object& head = Object::Create("Head");
    Object& model = Object::Create("Model", &head);
    Object& synced = Object::Create("Synced", &head);
    synced.AddComponent<net::NetworkObject>();
    Transform* display = VRTabletopAnchor::Create(&head.GetTransform());
    // Both the name and the new parent are read through this pointer, so a null has to stop the
    // test here.
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetObject().Name(), "TabletopDisplay");
    EXPECT_EQ(model.Parent(), &display->GetObject());
    // The networked child keeps its place directly under the head.
    EXPECT_EQ(synced.Parent(), &head);
    EXPECT_EQ(VRTabletopAnchor::Create(nullptr), nullptr);
}

}  // namespace
}  // namespace qz
