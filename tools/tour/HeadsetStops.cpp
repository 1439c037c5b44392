// The tour's headset stops: the real grilling table dressed for the headset and played by the scripted
// headset's poses and buttons, seen from the seat, and once through both eyes side by side.
#include <memory>

#include "content/table/TableFlat.h"
#include "content/vr/TableVR.h"
#include "engine/render/Texture.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/GameManager.h"
#include "match/meat/Meat.h"
#include "tests/play/GamePlayer.h"
#include "tools/tour/Stops.h"
#include "vr/hands/interaction/VRHandRig.h"
#include "vr/hands/throwing/MeatThrowController.h"

namespace qz::tour {

using namespace engine;
using xr::Hand;

namespace {

xr::ScriptedDriver* headset = nullptr;
constexpr IVec2 EyeSize{640, 720};

// The game started in a headset: every grilling table dressed for it, the scripted headset on.
void PutOnHeadset(bool eyes) {
    auto driver = std::make_unique<xr::ScriptedDriver>(EyeSize);
    driver->renderEyes = eyes;
    driver->head.position = {0.0f, 1.2f, 0.0f};
    driver->head.rotation = Math::Euler(38, 0, 0);  // looking down at the grill
    headset = driver.get();
    xr::XrSystem::SetDriver(std::move(driver));
    content::UseHeadsetTables();
}

void TakeOffHeadset() {
    GameDeltaTime::ResetPause();  // a stop may end in the pause menu
    xr::XrSystem::SetDriver(nullptr);
    content::SetTableAddOn(nullptr);
    headset = nullptr;
}

xr::XrRig* Rig() {
    return World::FindFirst<xr::XrRig>(true);
}

// Poses a hand so that its tool tip is at a world point, through wherever the rig stands.
void PlaceTip(Hand hand, Vec3 tip, Quat rotation) {
    xr::XrRig* rig = Rig();
    if (!rig || !headset) return;
    const Transform& origin = rig->GetTransform();
    auto& input = headset->hands[static_cast<size_t>(hand)];
    input.pose.rotation = Math::Inverse(origin.Rotation()) * rotation;
    input.pose.position = origin.InverseTransformPoint(tip - rotation * vr::VRHandRig::ToolTip);
}

// Turns the head toward the pieces that stick to or slide down a wall, when there are any.
void LookAtStuckPieces() {
    xr::XrRig* rig = Rig();
    if (!rig || !rig->head) return;
    Vec3 sum(0.0f);
    int count = 0;
    for (auto* flight : World::FindAll<vr::MeatThrowController>()) {
        const auto phase = flight->CurrentPhase();
        if (phase != vr::MeatThrowController::Phase::WallStick &&
            phase != vr::MeatThrowController::Phase::WallSlide)
            continue;
        sum += flight->GetTransform().Position();
        ++count;
    }
    if (count == 0) return;
    const Vec3 look = sum / static_cast<float>(count) - rig->head->Position();
    headset->head.rotation = Math::Inverse(rig->GetTransform().Rotation()) * Math::LookRotation(look);
}

Vec3 DishPoint(const char* name) {
    Object* dish = World::Find(std::string("Table/") + name);
    return dish ? dish->GetTransform().Position() : Vec3(0.0f);
}

void Grip(Context& c, bool down) {
    headset->hands[1].grip = down ? 1.0f : 0.0f;
    c.player.Step(1);
}

// The free table with the hands at rest over its near edge, clear of the plates.
void SitAtTable(Context& c) {
    StartApplication(c);
    c.player.Load("GameFree");
    c.player.RunUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 6);
    PlaceTip(Hand::Left, {-0.20f, 0.14f, -0.46f}, Math::Euler(40, 20, 0));
    PlaceTip(Hand::Right, {0.20f, 0.14f, -0.46f}, Math::Euler(40, -20, 0));
    c.player.RunFor(1.0);
}

// Takes a piece from a dish with the right hand and lays it on the grate at `at`.
void GrillOne(Context& c, const char* dish, Vec3 at) {
    const Quat down = Math::Euler(60, 0, 0);
    PlaceTip(Hand::Right, DishPoint(dish) + Vec3(0.0f, 0.03f, 0.0f), down);
    c.player.Step(2);
    Grip(c, true);
    for (int i = 1; i <= 30; ++i) {
        PlaceTip(Hand::Right, Math::Lerp(DishPoint(dish) + Vec3(0.0f, 0.03f, 0.0f), at, i / 30.0f), down);
        c.player.Step(1);
    }
    Grip(c, false);
    c.player.RunFor(0.5);
}

Stop SeatedStop(std::string name, std::function<void(Context&)> visit, bool eyes = false) {
    return {std::move(name),
            [visit = std::move(visit), eyes](Context& c) {
                PutOnHeadset(eyes);
                visit(c);
            },
            {},
            TakeOffHeadset};
}

// Both eyes' last images side by side, left first.
bool EyesPicture(const std::filesystem::path& file) {
    if (!headset || headset->EyeTextures().size() < 2) return false;
    std::vector<uint8_t> joined(static_cast<size_t>(EyeSize.x) * 2 * EyeSize.y * 4);
    for (int eye = 0; eye < 2; ++eye) {
        std::vector<uint8_t> pixels = headset->EyeTextures()[static_cast<size_t>(eye)]->ReadPixels();
        if (pixels.size() < static_cast<size_t>(EyeSize.x) * EyeSize.y * 4) return false;
        for (int y = 0; y < EyeSize.y; ++y)
            std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * EyeSize.x * 4, EyeSize.x * 4,
                        joined.begin() + (static_cast<ptrdiff_t>(y) * EyeSize.x * 2 + eye * EyeSize.x) * 4);
    }
    std::filesystem::create_directories(file.parent_path());
    return PngFile::Write(file, EyeSize.x * 2, EyeSize.y, joined);
}

}  // namespace

std::vector<Stop> HeadsetStops() {
    std::vector<Stop> stops;
    stops.push_back(SeatedStop("vr-table", [](Context& c) {
        SitAtTable(c);
        GrillOne(c, "Dish_Beef", {-0.05f, 0.05f, 0.02f});
        GrillOne(c, "Dish_Tongue", {0.06f, 0.05f, -0.03f});
        // One more held up over the grill, about to go down.
        const Quat down = Math::Euler(60, 0, 0);
        PlaceTip(Hand::Right, DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f), down);
        c.player.Step(2);
        Grip(c, true);
        PlaceTip(Hand::Right, {0.10f, 0.16f, -0.12f}, Math::Euler(35, -15, 0));
        c.player.RunFor(2.0);
    }));
    stops.push_back(SeatedStop("vr-wall", [](Context& c) {
        SitAtTable(c);
        // Thrown at the far wall, where it sticks; then the eyes look up at it.
        for (int throws = 0; throws < 2; ++throws) {
            const Quat down = Math::Euler(60, 0, 0);
            PlaceTip(Hand::Right, DishPoint("Dish_Tongue") + Vec3(0.0f, 0.03f, 0.0f), down);
            c.player.Step(2);
            Grip(c, true);
            Vec3 tip{0.2f + 0.1f * throws, 0.25f, -0.3f};
            PlaceTip(Hand::Right, tip, down);
            c.player.Step(10);
            for (int i = 0; i < 8; ++i) {
                tip += Vec3(0.0f, 0.025f, 0.06f);
                PlaceTip(Hand::Right, tip, down);
                c.player.Step(1);
            }
            Grip(c, false);
            c.player.RunFor(1.0);
        }
        headset->head.rotation = Math::Euler(-4, 8, 0);
        PlaceTip(Hand::Right, {0.20f, 0.14f, -0.46f}, Math::Euler(40, -20, 0));
        c.player.Step(1);
        LookAtStuckPieces();
        c.player.RunFor(0.5);
    }));
    stops.push_back(SeatedStop("vr-pause", [](Context& c) {
        SitAtTable(c);
        c.player.RunFor(1.0);
        headset->hands[0].menu = true;
        c.player.Step(1);
        headset->hands[0].menu = false;
        headset->head.rotation = Math::Euler(14, 0, 0);
        // The right hand points its ray at the menu's new button.
        PlaceTip(Hand::Right, {0.12f, 0.12f, -0.40f}, Math::Euler(-5, -8, 0));
        c.player.RunFor(1.0);
    }));
    Stop eyes = SeatedStop(
        "vr-eyes",
        [](Context& c) {
            SitAtTable(c);
            GrillOne(c, "Dish_Beef", {-0.04f, 0.05f, 0.0f});
            PlaceTip(Hand::Right, {0.06f, 0.14f, -0.30f}, Math::Euler(40, -10, 0));
            c.player.RunFor(1.0);
        },
        true);
    eyes.picture = EyesPicture;
    stops.push_back(std::move(eyes));
    return stops;
}

}  // namespace qz::tour
