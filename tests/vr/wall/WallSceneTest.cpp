// The wall displays in the real headset tables: found walls, places clear of the room's fixtures and of
// each other, within the bare stretch of the long wall between the lower two rails.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "tests/vr/scene/SceneFixture.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/wall/IVRWallHanger.h"
#include "vr/scene/wall/VRPosterRail.h"
#include "vr/scene/wall/VRWallGameBoard.h"
#include "vr/scene/wall/VRWallGuidePoster.h"
#include "vr/scene/wall/VRWallProps.h"

namespace qz::testing {
namespace {

using namespace engine;

using WallScene = VRSceneTest;

// The world box of a prop's wall collider.
Bounds PropBox(const Object& prop) {
    Object* holder = prop.Find(vr::VRWallProps::ColliderName);
    EXPECT_NE(holder, nullptr) << prop.Name();
    if (!holder) return {};
    const auto* box = holder->GetComponent<BoxCollider>();
    return Bounds{box->center - box->size * 0.5f, box->center + box->size * 0.5f}.Transformed(
        holder->GetTransform().LocalToWorld());
}

bool Overlap(const Bounds& a, const Bounds& b) {
    for (int i = 0; i < 3; ++i)
        if (a.max[i] <= b.min[i] || b.max[i] <= a.min[i]) return false;
    return true;
}

// `side` 1 for the north wall, -1 for the south one.
void ExpectOnTheBareWall(const Bounds& box, const char* what, float side = 1) {
    EXPECT_GE(box.min.x, -3.0f) << what;
    EXPECT_LE(box.max.x, 3.0f) << what;
    EXPECT_GE(box.min.y, 0.20f) << what;
    EXPECT_LE(box.max.y, 1.48f) << what;
    // The front stands out of the wall's trim; the back meets the plaster at z ±2.30.
    const float front = side > 0 ? box.min.z : -box.max.z, back = side > 0 ? box.max.z : -box.min.z;
    EXPECT_LT(front, 2.27f) << what;
    EXPECT_GE(back, 2.30f) << what;
    for (Object* object : World::AllObjects()) {
        const std::string& name = object->Name();
        if (!(name.starts_with("Duct_") || name.starts_with("Lantern_") || name.starts_with("OtherTable_")))
            continue;
        if (auto* fixture = object->GetComponent<MeshRenderer>())
            EXPECT_FALSE(Overlap(box, fixture->WorldBounds())) << what << " meets " << name;
    }
}

TEST_F(WallScene, MonitorAndControlsPosterHangOnTheWallAheadClearOfTheFixtures) {
    LoadScene("GameScore");
    Run(1.0f);
    std::vector<vr::VRWallGameBoard*> boards = vr::VRWallGameBoard::All();
    ASSERT_EQ(boards.size(), 1u);
    vr::VRWallGameBoard& board = *boards[0];
    // The room's north wall, found along the seat's forward: its trim rails stand 3 cm out of the
    // plaster at z 2.30.
    EXPECT_NEAR(board.GetTransform().Position().z, 2.267f, 2e-3f);
    EXPECT_NEAR(board.GetTransform().Position().y, 0.88f, 1e-4f);
    EXPECT_TRUE(Math::Approximately(board.GetTransform().Forward(), Vec3(0, 0, -1)));

    ASSERT_EQ(vr::VRWallGuidePoster::Live().size(), 1u);
    vr::VRWallGuidePoster& poster = *vr::VRWallGuidePoster::Live()[0];
    EXPECT_EQ(poster.GetObject().Name(), "VRWallGuidePoster");
    EXPECT_GT(poster.GetTransform().Position().x, 1.6f);  // right of the monitor
    const Bounds monitorBox = PropBox(board.GetObject()), posterBox = PropBox(poster.GetObject());
    EXPECT_FALSE(Overlap(monitorBox, posterBox));
    ExpectOnTheBareWall(monitorBox, "the monitor");
    ExpectOnTheBareWall(posterBox, "the poster");
}

TEST_F(WallScene, MonitorHangsAgainBeforeASeatThatMoved) {
    LoadScene("GameScore");
    Run(0.5f);
    vr::VRWallGameBoard& board = *vr::VRWallGameBoard::All().at(0);
    // An online table puts the player on the far side, facing the other way.
    vr::VRSceneBootstrap::Find()->SetSeatAnchor({0.0f, 0.0f, 0.70f}, Math::Euler(0, 180, 0));
    board.Place();
    EXPECT_NEAR(board.GetTransform().Position().z, -2.267f, 2e-3f);
    EXPECT_TRUE(Math::Approximately(board.GetTransform().Forward(), Vec3(0, 0, 1)));
    ExpectOnTheBareWall(PropBox(board.GetObject()), "the monitor", -1);
}

TEST_F(WallScene, FreeTableHasNoMonitorAndThePosterStraightAhead) {
    LoadScene("GameFree");
    Run(1.0f);
    EXPECT_TRUE(vr::VRWallGameBoard::All().empty());
    ASSERT_EQ(vr::VRWallGuidePoster::Live().size(), 1u);
    Object& poster = vr::VRWallGuidePoster::Live()[0]->GetObject();
    EXPECT_NEAR(poster.GetTransform().Position().x, 0.0f, 1e-4f);
    // The free table's dart board comes down before the middle of this wall, so the poster rides the
    // rail that takes it aside, a little out of the plaster.
    ASSERT_NE(vr::IVRWallHanger::Current(), nullptr);
    EXPECT_NE(World::FindFirst<vr::VRPosterRail>(true), nullptr);
    const Bounds box = PropBox(poster);
    EXPECT_GE(box.min.y, 0.20f);
    EXPECT_LE(box.max.y, 1.48f);
    EXPECT_LT(box.min.z, 2.27f);
}

}  // namespace
}  // namespace qz::testing
