/*
 * Brings up the real table with a scripted headset for each test and gives the tests their means
 * of moving the hands. SetUp installs the headset and poses both hands, then loads a scene whose
 * builder hands the finished hand rig back through a file-level pointer. After that it swaps in a
 * recording game mode and steps frames until the manager is ready. The helpers only change the
 * scripted driver's input, and the game reacts to it when a frame runs.
 */
#include "tests/vr/hands/HandsFixture.h"

#include "content/table/MeatCuts.h"
#include "content/table/TableBase.h"
#include "content/table/TableFlat.h"
#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/MatchServices.h"
#include "match/table/EatAreaCollider.h"
#include "tests/match/TableFixture.h"

namespace qz::testing {

using namespace engine;
using xr::Hand;

namespace {

// The scene builder is a plain function that cannot see the fixture, so it delivers the hands
// through this pointer. It must be set before the scene loads, as the builder writes through it
// unchecked.
vr::VRHandRig* built = nullptr;

void AddRoomBox(const char* name, Vec3 center, Vec3 size) {
    Object& box = Object::Create(name);
    box.SetLayer(TableLayers::Room);
    box.GetTransform().SetPosition(center);
    box.AddComponent<BoxCollider>().size = size;
}

void BuildHandsTable(Scene&) {
    content::TableBase base = content::BuildTableBase();
    base.manager->cursorTemplate = Assets::LoadNow(content::CursorTemplateAddress).Result<Template>();
    // The headset's add-on: the fixed camera stays but no longer leads, the hands eat at the mouth, not
    // at the flat table's cup, and the room has a wall and a floor.
    World::FindWithTag("MainCamera")->SetTag("Untagged");
    if (Object* cup = World::Find("Table/EatArea_0")) cup->SetActive(false);
    xr::XrRig& rig = xr::XrRig::Create();
    // Must stay equal to Seat, which PlaceTip uses as the rig's origin; otherwise the tips would
    // land beside the points asked for.
    rig.GetTransform().SetPosition({0.0f, 0.0f, -0.70f});
    *built = vr::VRHandRig::Attach(rig);
    // The boxes are placed by their centres, half a thickness behind the surface: the wall's near
    // face is at 2.40 - 0.1 = 2.30, the floor's top at -0.82 + 0.1 = -0.72. These are the
    // fixture's WallZ and FloorY.
    AddRoomBox("Wall_N", {0.0f, 1.0f, 2.30f + 0.1f}, {7.0f, 4.0f, 0.2f});
    AddRoomBox("Floor", {0.0f, -0.72f - 0.1f, 0.0f}, {7.0f, 0.2f, 4.6f});
}

}  // namespace

void HandsTest::SetUp() {
    ResetTableWorld();
    GameDeltaTime::ResetPause();
    content::RegisterMeatTemplates();
    content::RegisterCursorTemplate();

    driver = &InstallScriptedHeadset({0.0f, EyeHeight, 0.0f}, Math::Euler(30, 0, 0));
    // Hands rest low at the sides until a test moves them.
    PlaceTip(Hand::Left, Seat + Vec3(-0.35f, 0.1f, 0.0f), Math::Identity);
    PlaceTip(Hand::Right, Seat + Vec3(0.35f, 0.1f, 0.0f), Math::Identity);

    built = &hands;
    SceneManager::Register("VRHandsTable", BuildHandsTable);
    SceneManager::Load("VRHandsTable");
    FrameLoop::RunFrame(Frame);
    Object* object = World::FindWithTag("GameController");
    ASSERT_NE(object, nullptr);
    manager = object->GetComponent<GameManager>();
    ASSERT_NE(manager, nullptr);
    mode = &Object::Create("Mode").AddComponent<RecordingMode>();
    manager->gameController = Ref<GameControllerBase>(mode);
    // Gives the manager at most ten frames, so one that never gets ready fails the check below
    // instead of hanging the test.
    for (int i = 0; i < 10 && !manager->IsInitialized(); ++i) FrameLoop::RunFrame(Frame);
    ASSERT_TRUE(manager->IsInitialized());
    ASSERT_TRUE(hands.left && hands.right && hands.mouth);
}

void HandsTest::TearDown() {
    FrameLoop::Shutdown();
    SceneManager::Reset();
    // Taken away only after the frame loop and the scenes are gone, so that nothing is still
    // stepped without a driver.
    xr::XrSystem::SetDriver(nullptr);
    MatchServices::ResetProviders();
    built = nullptr;
}

void HandsTest::Frames(int count) {
    FrameLoop::RunFrames(count, Frame);
}

// The rig stands at the seat, unturned, before and after the table comes up.
void HandsTest::PlaceTip(Hand hand, Vec3 tip, Quat rotation) {
    tips[hand] = {tip, rotation};
    tips.Repose(*driver, Seat);
}

// The pose last asked for, not one read back from the scene.
Vec3 HandsTest::Tip(Hand hand) const {
    return tips[hand].tip;
}

Quat HandsTest::Turn(Hand hand) const {
    return tips[hand].rotation;
}

void HandsTest::MoveTip(Hand hand, Vec3 to, float seconds, Quat rotation) {
    const Vec3 from = Tip(hand);
    const Quat start = Turn(hand);
    // At 60 frames a second, 0.8 s makes 48 steps. At least one step is made, so a move of zero
    // seconds still arrives. Counting from 1 makes the last t exactly 1, which ends the move on
    // the target.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / Frame)));
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        PlaceTip(hand, Math::Lerp(from, to, t), Math::Slerp(start, rotation, t));
        Frames(1);
    }
}

// Runs one frame itself, so that a release followed by a press is seen as two separate changes.
void HandsTest::Grip(Hand hand, bool down) {
    driver->hands[static_cast<size_t>(hand)].grip = down ? 1.0f : 0.0f;
    Frames(1);
}

std::vector<Meat*> HandsTest::Pieces() const {
    return LivePieces();
}

Vec3 HandsTest::DishPoint(const char* name) const {
    return TableItemAt(name);
}

// Counts every pulse the driver has recorded so far for this hand, so a test compares it with a
// count taken earlier.
int HandsTest::Pulses(Hand hand) const {
    int count = 0;
    for (const auto& pulse : driver->pulses)
        if (pulse.hand == hand) ++count;
    return count;
}

}  // namespace qz::testing
