// The controllers: reading their pose straight from the devices, telling the headset's family, choosing
// its drawing, and laying out and drawing the callouts of the controls poster.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrSystem.h"
#include "vr/controllers/VRControllerArtSet.h"
#include "vr/controllers/VRControllerDevicePoseFallback.h"
#include "vr/controllers/VRControllerDiagram.h"

namespace qz::vr {
namespace {

using namespace engine;
using Fallback = VRControllerDevicePoseFallback;
using Diagram = VRControllerDiagram;

// Feeds hand-made device lists to the pose fallback through its two static hooks, then checks how
// a controller drawing is chosen and how its callouts are laid out. Tracked builds a device with
// every field usable, and tests spoil single fields of it to provoke one particular reason. The
// layout tests call static functions with plain numbers and need no scene. The last test draws
// onto a real poster and compares its lines with what LayoutCallouts returns for the same input.
VRControllerDevice Tracked(std::string name, Vec3 position, Quat rotation = Math::Identity) {
    VRControllerDevice d;
    d.name = std::move(name);
    d.isTracked = true;
    d.trackingState = Fallback::TrackingPosition | Fallback::TrackingRotation;
    d.devicePosition = position;
    d.deviceRotation = rotation;
    return d;
}

// The hooks copy input and view each time they are called, so a test can change either list
// between two reads and the next read sees it. Both ignore the number they are passed, so the
// lists must already hold just the devices meant for the right hand.
class PoseFallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Shutdown();
        Time::Reset();
        Fallback::InputDevicesOverride = [this](int, std::vector<VRControllerDevice>& devices) {
            devices = input;
        };
        Fallback::DeviceViewOverride = [this](int, std::vector<VRControllerDevice>& devices) {
            devices = view;
        };
        Object& controller = Object::Create("Right Controller");
        fallback = &controller.AddComponent<Fallback>();
        fallback->Configure(Fallback::RightHand);
        // No device here reports this position, so any write to the transform shows up.
        controller.GetTransform().SetLocalPosition({9, 9, 9});
    }
    void TearDown() override {
        // The hooks are static and capture this fixture, which gtest destroys after each test;
        // left in place, they would point at a dead object.
        Fallback::InputDevicesOverride = nullptr;
        Fallback::DeviceViewOverride = nullptr;
        // One test installs a driver; removing it here keeps it from reaching the next test.
        xr::XrSystem::SetDriver(nullptr);
        FrameLoop::Shutdown();
    }
    std::vector<VRControllerDevice> input, view;
    Fallback* fallback = nullptr;
};

TEST_F(PoseFallbackTest, ReadsFromTheFirstReaderThatKnowsAndWritesOnlyWhenAsked) {
    // The hand input says it is not tracked; the device view still vouches for a pose.
    VRControllerDevice untracked = Tracked("XRController(RightHand)", {1, 2, 3});
    // The position is still filled in, so it is the flag alone that makes the hand input refuse
    // this device.
    untracked.isTracked = false;
    input = {untracked};
    view = {Tracked("Headset Right Controller", {0.1f, 0.2f, 0.3f}, Math::Euler(0, 90, 0))};
    fallback->ApplyPose();
    EXPECT_TRUE(fallback->lastHasPosition);
    EXPECT_EQ(fallback->lastPositionSource, Fallback::DeviceReaderLabel);
    // The reason belongs to the reader that succeeded; the hand input's refusal is not kept once
    // the device view answers.
    EXPECT_EQ(fallback->lastPositionReason, "ok");
    EXPECT_EQ(fallback->GetTransform().LocalPosition(), Vec3(9, 9, 9)) << "diagnostics only: nothing moves";

    fallback->poseApplicationMode = Fallback::PoseApplicationMode::PositionOnly;
    fallback->ApplyPose();
    EXPECT_TRUE(Math::Approximately(fallback->GetTransform().LocalPosition(), Vec3(0.1f, 0.2f, 0.3f)));
    // The device offers a quarter turn, but this mode must leave the rotation as it was.
    EXPECT_LT(Math::Angle(fallback->GetTransform().LocalRotation(), Math::Identity), 0.01f);
    fallback->poseApplicationMode = Fallback::PoseApplicationMode::PositionAndRotation;
    fallback->ApplyPose();
    EXPECT_LT(Math::Angle(fallback->GetTransform().LocalRotation(), Math::Euler(0, 90, 0)), 0.01f);
    EXPECT_TRUE(fallback->lastAppliedRotation);

    // Nothing anywhere: never written, both readers' reasons kept.
    input = {untracked};
    // With the view empty as well, neither reader has a pose. The transform is then moved to a new
    // place, so that a late write of the earlier device position could not pass for an untouched
    // transform.
    view.clear();
    fallback->GetTransform().SetLocalPosition({5, 5, 5});
    fallback->ApplyPose();
    EXPECT_FALSE(fallback->lastHasPosition);
    EXPECT_EQ(fallback->GetTransform().LocalPosition(), Vec3(5, 5, 5));
    EXPECT_EQ(fallback->lastPositionSource, "none");
    // When all readers fail, their reasons are joined with a semicolon in the order they were
    // asked, each behind its reader's label.
    EXPECT_EQ(
        fallback->lastPositionReason,
        "hand-input=XRController(RightHand) isTracked=false;device-view=no device with characteristics 576");
}

TEST_F(PoseFallbackTest, EachMissingPieceHasItsReasonAndAZeroRotationEndsTheSearch) {
    VRControllerDevice noState = Tracked("A", {0, 0, 0});
    // A state that was never reported is a different case from one that is reported without the
    // position flag, and each has its own message.
    noState.trackingState.reset();
    VRControllerDevice noPosition = Tracked("B", {0, 0, 0});
    noPosition.trackingState = Fallback::TrackingRotation;
    // One bad component is enough to reject the whole position.
    VRControllerDevice nan = Tracked("C", {NAN, 0, 0});
    struct Case {
        VRControllerDevice device;
        std::string reason;
    } cases[] = {
        {noState, "A missing trackingState"},
        {noPosition, "B trackingState lacks Position (Rotation)"},
        {nan, "C invalid devicePosition=(nan, 0.000, 0.000)"},
    };
    // The view list stays empty here, so the input device alone decides the outcome.
    for (const Case& c : cases) {
        input = {c.device};
        Vec3 p;
        std::string source, reason;
        EXPECT_FALSE(fallback->TryReadDevicePosition(p, source, reason));
        // Cuts the text at the first semicolon, leaving the hand input's part and dropping what
        // the device view adds.
        EXPECT_EQ(reason.substr(0, reason.find(';')), "hand-input=" + c.reason);
    }
    // A device that reports no rotation at all ends the rotation search, even before a good one.
    input = {Tracked("Zero", {0, 0, 0}, Quat(0, 0, 0, 0)), Tracked("Good", {0, 0, 0})};
    view = {Tracked("View", {0, 0, 0})};
    Quat q;
    std::string source, reason;
    // The zero rotation ends only the hand input's own search. The device named Good is never
    // reached, but the device view is still asked and answers.
    EXPECT_TRUE(fallback->TryReadDeviceRotation(q, source, reason));
    EXPECT_EQ(source, Fallback::DeviceReaderLabel) << "the input reader gave up at the zero rotation";
    view.clear();
    // Without the view there is no answer at all, though a usable rotation stands second in the
    // input list.
    EXPECT_FALSE(fallback->TryReadDeviceRotation(q, source, reason));
    EXPECT_NE(reason.find("Zero zero deviceRotation="), std::string::npos) << reason;
}

TEST_F(PoseFallbackTest, TheFirstPoseIsLoggedAgainAfterTheHeadsetComesBack) {
    auto owned = std::make_unique<xr::ScriptedDriver>();
    owned->renderEyes = false;
    xr::XrSystem::SetDriver(std::move(owned));
    input = {Tracked("XRController(RightHand)", {0, 1, 0})};
    // Runs a whole frame instead of calling ApplyPose, so the component must read and log its pose
    // by itself.
    FrameLoop::RunFrame(1.0 / 60);
    EXPECT_TRUE(fallback->LoggedFirstPose());
    const std::string summary = fallback->BuildDiagnosticSummary();
    // rfind from position 0 returns 0 only if the summary starts with this text.
    EXPECT_EQ(
        summary.rfind("node=RightHand,mode=DiagnosticOnly,beforeRender=true,pos=(0.000, 1.000, 0.000),", 0),
        0u)
        << summary;
    // The rotation is written twice, as Euler angles and then as a quaternion in the order x, y,
    // z, w, so identity ends in 1.
    EXPECT_NE(summary.find("rot=(0.0, 0.0, 0.0)|q=0.000,0.000,0.000,1.000,rotSource=hand-input"),
              std::string::npos)
        << summary;
    // Losing focus clears the flag. After focus returns, a frame has to run before the flag is
    // checked again.
    xr::XrSystem::FocusChanged().Raise(false);
    EXPECT_FALSE(fallback->LoggedFirstPose());
    xr::XrSystem::FocusChanged().Raise(true);
    FrameLoop::RunFrame(1.0 / 60);
    EXPECT_TRUE(fallback->LoggedFirstPose());
}

TEST(ControllerArt, TheHeadsetsModelNameTellsTheFamilyAndEachFamilyFindsADrawing) {
    struct Case {
        const char* model;
        VRHeadsetFamily family;
    } cases[] = {
        {"Oculus Quest", VRHeadsetFamily::Quest2},
        {"Meta Quest", VRHeadsetFamily::Quest2},
        {"Oculus Quest2", VRHeadsetFamily::Quest2},
        {"Meta Quest Pro", VRHeadsetFamily::TouchPro},
        {"meta_quest-pro", VRHeadsetFamily::TouchPro},
        {"Meta Quest 3", VRHeadsetFamily::TouchPlus},
        {"", VRHeadsetFamily::TouchPlus},
        {"Valve Index", VRHeadsetFamily::TouchPlus},
    };
    // Case and separators do not matter: the fifth row spells the fourth in lower case, with an
    // underscore and a hyphen. An empty or unknown name falls back to TouchPlus.
    for (const Case& c : cases) EXPECT_EQ(VRControllerArtSet::DetectFamily(c.model), c.family) << c.model;

    VRControllerArtSet::FamilyResolverOverride = [] { return std::optional(VRHeadsetFamily::TouchPro); };
    EXPECT_EQ(VRControllerArtSet::DetectCurrentFamily(), VRHeadsetFamily::TouchPro);
    // The override is static, so it is cleared at once to keep later tests from seeing TouchPro.
    VRControllerArtSet::FamilyResolverOverride = nullptr;

    // 4 by 4 pixels of 4 bytes make the 64 bytes. The content is irrelevant; an entry just needs
    // some texture to count as having a drawing.
    auto picture = Texture::FromPixels(4, 4, TextureFormat::RGBA8, std::vector<uint8_t>(64, 255));
    VRControllerArtSet set;
    EXPECT_EQ(set.Resolve(VRHeadsetFamily::Quest2), nullptr);
    set.entries.push_back({VRHeadsetFamily::TouchPro, {}, {}});  // no drawing: never found
    set.entries.push_back({VRHeadsetFamily::Quest2, {.texture = picture}, {}});
    EXPECT_EQ(set.Find(VRHeadsetFamily::TouchPro), nullptr);
    // Resolve tries the family asked for, then TouchPlus, then the first entry, and that last
    // resort is returned even if it has no drawing.
    EXPECT_EQ(set.Resolve(VRHeadsetFamily::TouchPro), &set.entries[0])
        << "neither it nor the ring-less: the first";
    set.entries.push_back({VRHeadsetFamily::TouchPlus, {.texture = picture}, {}});
    // The address is taken afresh after each push_back, since growing the vector may move its
    // entries.
    EXPECT_EQ(set.Resolve(VRHeadsetFamily::TouchPro), &set.entries[2]) << "the ring-less one stands in";
    EXPECT_EQ(set.Resolve(VRHeadsetFamily::Quest2), &set.entries[1]);

    // The game's drawings mark every control the callouts name.
    for (VRControlAction action :
         {VRControlAction::TableDepth, VRControlAction::Menu, VRControlAction::TableHeight,
          VRControlAction::Recenter, VRControlAction::Grab, VRControlAction::Trigger}) {
        // Without a marker for its control, a callout would be dropped from the layout.
        const auto markers = VRControllerArtSet::DefaultMarkers();
        EXPECT_TRUE(std::ranges::any_of(markers, [&](const auto& m) { return m.action == action; }));
    }
}

TEST(ControllerDiagram, LabelsKeepClearOfEachOtherAndInsideThePoster) {
    // The drawing is always fitted to a width of 700 and its height follows: 700 * 600 / 400 =
    // 1050.
    EXPECT_EQ(Diagram::ArtRect({400, 600}).height, 1050);
    EXPECT_EQ(Diagram::ArtRect({400, 600}).y, -205);
    // Counting the width as 1 avoids a division by zero and gives 700 * 6 = 4200.
    EXPECT_EQ(Diagram::ArtRect({0, 6}).height, 4200) << "a drawing 0 pixels wide counts as 1";

    const engine::Rect art{-350, -205, 700, 500};
    // Undoes the placing of a marker on the drawing, so tests can speak in poster units: y = 100
    // becomes (100 + 205) / 500 = 0.61.
    auto at = [&](float y) { return (y - art.y) / art.height; };  // a marker's normalised height
    using Marker = VRControllerArtSet::Marker;
    // Two left labels anchored at y 100 and 90: the lower one is pushed down to keep 18 units between.
    std::vector<Diagram::Callout> two = {
        {"Table distance", Diagram::Side::Left, {VRControlAction::TableDepth}},
        {"Pause", Diagram::Side::Left, {VRControlAction::Menu}}};
    std::vector<Marker> markers = {{VRControlAction::TableDepth, {0.2f, at(100)}, 0.04f},
                                   {VRControlAction::Menu, {0.3f, at(90)}, 0.02f}};
    // With no heights passed, a one-line label counts as 90 high.
    auto layouts = Diagram::LayoutCallouts(two, markers, art, nullptr);
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_NEAR(layouts[0].position.y, 100, 1e-3);
    // The upper label stays at its anchor. The lower one moves from 90 to 100 - 90 - 18 = -8, one
    // label height and one gap further down.
    EXPECT_NEAR(layouts[1].position.y, -8, 1e-3);
    EXPECT_NEAR(layouts[0].position.x, -567.5f, 1e-3);
    EXPECT_EQ(layouts[0].alignment, text::HorizontalAlign::Right) << "toward the drawing";

    // A single right label near the top, or below the bottom, is kept inside the label area.
    std::vector<Diagram::Callout> one = {
        {"Table height", Diagram::Side::Right, {VRControlAction::TableHeight}}};
    const std::vector<float> tall = {175}, low = {90};
    layouts =
        Diagram::LayoutCallouts(one, {{VRControlAction::TableHeight, {0.8f, at(290)}, 0.04f}}, art, &tall);
    // Pushed down from 290: half the height, 87.5, added to 212.5 puts the top edge exactly at
    // 300.
    EXPECT_NEAR(layouts[0].position.y, 212.5f, 1e-3);
    layouts =
        Diagram::LayoutCallouts(one, {{VRControlAction::TableHeight, {0.8f, at(-250)}, 0.04f}}, art, &low);
    // Pushed up from -250: the bottom edge is then at -170 - 45 = -215, the lower limit of the
    // label area.
    EXPECT_NEAR(layouts[0].position.y, -170, 1e-3);
    // The line starts 8 units outside the label's inner edge: 567.5 is the label's centre and
    // 182.5 half its width.
    EXPECT_NEAR(layouts[0].targets[0].lineStart.x, 567.5f - 182.5f - 8, 1e-3);

    // The game's callouts on its drawing: the recentre label counts two lines, the grab label is under
    // the drawing with a ring and a line for both grip and trigger, and each line stops at its ring.
    const auto callouts = Diagram::BuildCallouts(false);
    ASSERT_EQ(callouts.size(), 5u);
    EXPECT_EQ(callouts[3].text, "Recenter\n<size=70%>(hold)</size>");
    // The argument changes the wording of the pause callout.
    EXPECT_EQ(Diagram::BuildCallouts(true)[1].text, "Return to title");
    layouts = Diagram::LayoutCallouts(callouts, VRControllerArtSet::DefaultMarkers(), art, nullptr);
    ASSERT_EQ(layouts.size(), 5u);
    EXPECT_EQ(layouts[3].size.y, 175);
    EXPECT_EQ(layouts[4].side, Diagram::Side::Bottom);
    // Sits at 0.09 of the drawing's height above its lower edge, which makes y = -160, centred on
    // x = 0.
    EXPECT_EQ(layouts[4].position, Vec2(0, -205 + 0.09f * 500));
    ASSERT_EQ(layouts[4].targets.size(), 2u);
    for (const auto& layout : layouts)
        for (const auto& t : layout.targets)
            EXPECT_NEAR(glm::distance(t.lineEnd, t.center), t.radius, 1e-3) << layout.text;
    // The gap is the higher of the two bottoms less the lower of the two tops, so it does not
    // matter which box comes first. Centres at 100 and -8 with a height of 90 give 55 - 37 = 18;
    // overlapping boxes give a negative number.
    for (const Diagram::Side side : {Diagram::Side::Left, Diagram::Side::Right}) {
        std::vector<engine::Rect> boxes;
        for (const auto& l : layouts)
            if (l.side == side) boxes.push_back(l.Bounds());
        ASSERT_EQ(boxes.size(), 2u);
        const float gap = std::max(boxes[0].y, boxes[1].y) -
                          std::min(boxes[0].y + boxes[0].height, boxes[1].y + boxes[1].height);
        EXPECT_GE(gap, 18 - 1e-3) << "labels of one side never overlap";
    }

    // A control listed twice rings twice; a callout whose control is not on the drawing is left out.
    markers = {{VRControlAction::Grab, {0.5f, 0.5f}, 0.05f}, {VRControlAction::Grab, {0.6f, 0.5f}, 0.05f}};
    layouts = Diagram::LayoutCallouts(callouts, markers, art, nullptr);
    // Four of the five callouts name no control among these markers. The grab callout survives
    // although its second control, the trigger, is missing too.
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].targets.size(), 2u);
}

TEST(ControllerDiagram, TheDrawingHasItsRingsLinesAndLabelsInDrawingOrder) {
    FrameLoop::Shutdown();
    Object& poster = Object::Create("Poster");
    poster.AddComponent<Canvas>().mode = CanvasMode::World;
    AddRect(poster).SetSizeDelta({1580, 1030});
    // The texture has only 14 by 10 pixels; the layout goes by the textureSize stated in the
    // entry, which gives the same 700 by 500 drawing as in the layout test.
    auto picture = Texture::FromPixels(14, 10, TextureFormat::RGBA8, std::vector<uint8_t>(14 * 10 * 4, 255));
    VRControllerArtSet::Entry entry{VRHeadsetFamily::TouchPlus,
                                    {.texture = picture, .textureSize = {1400, 1000}},
                                    VRControllerArtSet::DefaultMarkers()};
    auto callouts = Diagram::BuildCallouts(false);
    callouts.push_back(
        {"Throw at the board", Diagram::Side::Left, {VRControlAction::FaceDarts}});  // not drawn
    std::vector<std::string> lines;
    Diagram::Draw(poster, entry, callouts, lines, nullptr);
    // Six callouts went in, but the one without a marker leaves no entry.
    EXPECT_EQ(lines.size(), 5u);
    int rings = 0, drawnLines = 0, labels = 0;
    // Child order is drawing order, later children covering earlier ones. Each flag falls for good
    // once a ring follows a line, or a line follows a label.
    bool labelsLast = true, ringsBeforeLines = true;
    for (size_t i = 0; i < poster.ChildCount(); ++i) {
        Object& child = poster.Child(i);
        if (child.IsBeingDestroyed()) continue;
        const std::string& name = child.Name();
        if (name == "CalloutRing") {
            ++rings;
            ringsBeforeLines = ringsBeforeLines && drawnLines == 0;
        }
        if (name == "CalloutLine") {
            ++drawnLines;
            labelsLast = labelsLast && labels == 0;
        }
        if (name == "Callout") ++labels;
    }
    // Four callouts have one target and the grab callout has two, so there are six rings and six
    // lines for five labels.
    EXPECT_EQ(rings, 6);
    EXPECT_EQ(drawnLines, 6);
    EXPECT_EQ(labels, 5);
    EXPECT_TRUE(ringsBeforeLines && labelsLast);
    // Each line runs from its start to its end: as long, and turned their way.
    const auto layouts = Diagram::LayoutCallouts(Diagram::BuildCallouts(false), entry.markers,
                                                 Diagram::ArtRect(entry.illustration.textureSize), nullptr);
    // These point into layouts, so layouts must neither change nor go away while they are in use.
    std::vector<const Diagram::CalloutTarget*> targets;
    for (const auto& layout : layouts)
        for (const auto& t : layout.targets) targets.push_back(&t);
    size_t k = 0;
    for (size_t i = 0; i < poster.ChildCount(); ++i) {
        Object& child = poster.Child(i);
        // The k-th line is compared with the k-th target, which relies on Draw creating lines in
        // layout order.
        if (child.Name() != "CalloutLine" || k >= targets.size()) continue;
        const auto corners = AddRect(child).WorldCorners();
        // The midpoints of the two ends leave the line's thickness out of the measurement.
        const Vec3 from = (corners[0] + corners[1]) * 0.5f, to = (corners[2] + corners[3]) * 0.5f;
        const Vec2 drawn = Vec2(to - from), wanted = targets[k]->lineEnd - targets[k]->lineStart;
        // Compares the vectors from start to end, so length and direction both count, but not
        // where the poster stands.
        EXPECT_NEAR(glm::distance(drawn, wanted), 0, 0.5f) << "line " << k;
        ++k;
    }
    // Without this, a poster on which no line was found would pass the loop unchecked.
    EXPECT_EQ(k, 6u);
}

}  // namespace
}  // namespace qz::vr
