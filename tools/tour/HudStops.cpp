// The headset's heads-up pieces as the seated player sees them: the countdown hanging before the eyes,
// a score floating up from the mouth, and the reminder after a first throw.
#include <memory>

#include "content/table/TableFlat.h"
#include "content/vr/TableVR.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/GameManager.h"
#include "match/hud/CountDown.h"
#include "tests/play/GamePlayer.h"
#include "tools/tour/Stops.h"
#include "vr/hands/interaction/VRHandRig.h"
#include "vr/scene/hud/VRThrowNotice.h"

namespace qz::tour {

using namespace engine;
using xr::Hand;

namespace {

// Each stop puts on a scripted headset, loads a scene, moves the hand and head by writing poses
// into the driver, steps frames, and ends at the moment to be pictured. The helpers share this
// borrowed pointer, which is set by PutOnHeadset and cleared by TakeOffHeadset, so poses can be
// written only between those two calls.
xr::ScriptedDriver* headset = nullptr;
const Quat Down = Math::Euler(60, 0, 0);

void PutOnHeadset() {
    auto driver = std::make_unique<xr::ScriptedDriver>(IVec2{64, 64});
    driver->renderEyes = false;  // the head camera draws the picture
    driver->head.position = {0.0f, 1.2f, 0.0f};
    driver->head.rotation = Math::Euler(12, 0, 0);
    // Taken before the move below, which leaves the local pointer empty; XrSystem holds the driver
    // from then on.
    headset = driver.get();
    xr::XrSystem::SetDriver(std::move(driver));
    content::UseHeadsetTables();
    // Reset here and again on leaving, so that no notice state carries over from one stop to the
    // next.
    vr::VRThrowNotice::ResetSession();
}

void TakeOffHeadset() {
    GameDeltaTime::ResetPause();
    xr::XrSystem::SetDriver(nullptr);
    content::SetTableAddOn(nullptr);
    vr::VRThrowNotice::ResetSession();
    headset = nullptr;
}

// Poses the right hand so that its tool tip is at a world point, through wherever the rig stands.
void PlaceTip(Vec3 tip, Quat rotation) {
    xr::XrRig* rig = World::FindFirst<xr::XrRig>(true);
    if (!rig || !headset) return;
    const Transform& origin = rig->GetTransform();
    auto& input = headset->hands[1];
    // The driver's poses are relative to the rig, so the rig's turn is taken out: with the rig
    // turned 90 degrees, a world turn of 90 becomes 0.
    input.pose.rotation = Math::Inverse(origin.Rotation()) * rotation;
    // The pose belongs to the hand, not the tool, so the turned tip offset is subtracted first.
    input.pose.position = origin.InverseTransformPoint(tip - rotation * vr::VRHandRig::ToolTip);
}

Vec3 DishPoint(const char* name) {
    Object* dish = World::Find(std::string("Table/") + name);
    // A missing dish gives the world origin rather than an error, and the hand then reaches there.
    return dish ? dish->GetTransform().Position() : Vec3(0.0f);
}

Vec3 Eyes() {
    xr::XrRig* rig = World::FindFirst<xr::XrRig>(true);
    return rig && rig->head ? rig->head->Position() : Vec3(0.0f);
}

void Grip(Context& c, bool down) {
    headset->hands[1].grip = down ? 1.0f : 0.0f;
    c.player.Step(1);
}

void SitAt(Context& c, const char* scene) {
    StartApplication(c);
    c.player.Load(scene);
    c.player.RunUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 8);
    PlaceTip({0.20f, 0.14f, -0.46f}, Math::Euler(40, -20, 0));
    c.player.RunFor(0.5);
}

void TakeOne(Context& c) {
    PlaceTip(DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f), Down);
    // The hand has to be over the piece before the grip closes.
    c.player.Step(2);
    Grip(c, true);
}

Stop HudStop(std::string name, std::function<void(Context&)> visit) {
    return {std::move(name),
            [visit = std::move(visit)](Context& c) {
                // Must come first, since the visits use the headset without a null check.
                PutOnHeadset();
                visit(c);
            },
            {},
            TakeOffHeadset};
}

}  // namespace

std::vector<Stop> HudStops() {
    std::vector<Stop> stops;
    stops.push_back(HudStop("vr-hud-countdown", [](Context& c) {
        StartApplication(c);
        c.player.Load("GameTimeAttack");
        c.player.RunUntil(
            [] {
                CountDown* countdown = World::FindFirst<CountDown>(true);
                // The count goes on by itself, so the wait ends as soon as "2" shows, and only two
                // more frames follow.
                return countdown && countdown->IsActive() && countdown->text &&
                       countdown->text->Text() == "2";
            },
            8);
        headset->head.rotation = Math::Euler(4, -20, 0);  // glancing aside: it stays before the eyes
        c.player.Step(2);
    }));
    stops.push_back(HudStop("vr-hud-score", [](Context& c) {
        SitAt(c, "GameScore");
        TakeOne(c);
        // Up to the mouth and let go: eaten, and its score floats up before the eyes.
        const Vec3 from = DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f);
        const Vec3 mouth = Eyes() + Vec3(0.0f, -0.08f, 0.06f);
        // Starts at 1 because the hand is already at the dish; i = 20 is halfway and i = 40
        // exactly the mouth.
        for (int i = 1; i <= 40; ++i) {
            PlaceTip(Math::Lerp(from, mouth, i / 40.0f), Down);
            c.player.Step(1);
        }
        Grip(c, false);
        PlaceTip({0.20f, 0.14f, -0.46f}, Math::Euler(40, -20, 0));
        c.player.RunFor(0.4);
    }));
    stops.push_back(HudStop("vr-hud-notice", [](Context& c) {
        SitAt(c, "GameFree");
        TakeOne(c);
        Vec3 tip{0.2f, 0.25f, -0.3f};
        PlaceTip(tip, Down);
        // Holding still here keeps the jump from the dish apart from the throw's own motion.
        c.player.Step(10);
        // Eight steps carry the tip 0.2 up and 0.48 forward, from (0.2, 0.25, -0.3) to (0.2, 0.45,
        // 0.18).
        for (int i = 0; i < 8; ++i) {
            tip += Vec3(0.0f, 0.025f, 0.06f);
            PlaceTip(tip, Down);
            c.player.Step(1);
        }
        // Let go straight after the last moving frame, with no pause that would bring the hand to
        // rest.
        Grip(c, false);
        PlaceTip({0.20f, 0.14f, -0.46f}, Math::Euler(40, -20, 0));
        headset->head.rotation = Math::Euler(2, 0, 0);
        c.player.RunFor(1.5);
    }));
    return stops;
}

}  // namespace qz::tour
