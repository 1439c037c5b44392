/*
 * Checks thrown flights, sight tests and searches, rectangle geometry and the wire-arc gizmo
 * against hand-worked numbers. Flights are coroutine-like tasks, so the tests advance the clock
 * and then run the frame waits by hand, in that order, until the task finishes. The sight and
 * rectangle tests build real scene objects and share a fixture that shuts the frame loop down on
 * both sides of each test. The gizmo test needs no scene, since its lines go to a callback that
 * records them.
 */
#include <gtest/gtest.h>

#include "engine/core/Task.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "foundation/core/GizmosExtensions.h"
#include "foundation/core/MathUtil.h"
#include "foundation/core/RectTransformExtension.h"
#include "foundation/core/Search.h"

namespace qz {
namespace {

using engine::Vec3;

// Runs a flight to its end on a stepped clock and returns the reported positions.
struct Flight {
    std::vector<Vec3> points;
    // Stays empty if the task never finishes, which keeps a flight that hangs apart from one that
    // reports false for a target out of reach.
    std::optional<bool> landed;
    int frames = 0;

    // The whole flight runs inside the constructor, so the callback's captured `this` is used only
    // while the object stays in place. The step callback and the clock both use 0.01 s, which
    // keeps simulated time and frame time together.
    Flight(Vec3 start, Vec3 end, float energy, bool useLow, float correctionX = 0) {
        engine::Task<bool> task = MathUtil::ParabolaAsync(
            start, end, {0, -9.8f, 0}, energy, 1, 0, correctionX, useLow,
            [this](Vec3 p) { points.push_back(p); }, [] { return 0.01f; }, {});
        // The cap of 10000 frames, 100 s of flight, turns an endless flight into a failed check on
        // `landed` instead of a hung test.
        while (!task.IsDone() && frames < 10000) {
            ++frames;
            engine::Time::AdvanceFrame(0.01);
            engine::TaskScheduler::RunFrameWaits();
        }
        if (task.IsDone()) landed = task.Result();
    }
    // Gives minus infinity when no point was reported, so check `landed` before relying on it.
    float Highest() const {
        float top = -INFINITY;
        for (const Vec3& p : points) top = std::max(top, p.y);
        return top;
    }
};

TEST(FlightTest, StraightDropFallsWhenLowAndRisesFirstWhenNot) {
    Flight low({0, 2, 0}, {0, 0, 0}, 3, true);
    ASSERT_EQ(low.landed, true);
    EXPECT_LT(low.points.front().y, 2.0f);  // the first step already goes down
    EXPECT_EQ(low.points.back(), Vec3(0, 0, 0));

    Flight high({0, 2, 0}, {0, 0, 0}, 3, false);
    ASSERT_EQ(high.landed, true);
    // 9 / 19.6 is about 0.46, so the top lies near 2.46; the bound of 2.4 leaves room for the 0.01
    // s steps.
    EXPECT_GT(high.Highest(), 2.4f);  // about 3^2 / (2 x 9.8) above the start
    EXPECT_GT(high.frames, low.frames);
}

TEST(FlightTest, SidewaysFlightsLandAtTheTargetOrReportItOutOfReach) {
    for (bool useLow : {true, false}) {
        Flight flight({0, 1, 0}, {-3, 0, 0}, 8, useLow);
        ASSERT_EQ(flight.landed, true);
        // The last point equals the target exactly and would hide a path that came down elsewhere,
        // so the point before it is the one that shows the aim. At speed 8 a step covers at most
        // about 0.08 m sideways, well within the 0.2 tolerance.
        const Vec3& beforeLast = flight.points[flight.points.size() - 2];
        EXPECT_NEAR(beforeLast.x, -3, 0.2f) << useLow;  // it comes down where it was aimed
        EXPECT_EQ(flight.points.back(), Vec3(-3, 0, 0));
    }
    // On level ground speed 8 reaches 64 / 9.8, about 6.5 m, so a target at 3 m has two launch
    // angles, near 14 and 76 degrees. The flag picks between them, with tops of about 0.18 m and
    // 3.1 m.
    Flight steep({0, 0, 0}, {3, 0, 0}, 8, false), flat({0, 0, 0}, {3, 0, 0}, 8, true);
    EXPECT_GT(steep.Highest(), flat.Highest());

    // Speed 3 carries only about 0.92 m on the level and 0.46 m upwards, so both targets are
    // unreachable. The refusal comes before any position is reported, so the thrown object would
    // not move.
    Flight tooFar({0, 0, 0}, {50, 0, 0}, 3, false);
    EXPECT_EQ(tooFar.landed, false);
    EXPECT_TRUE(tooFar.points.empty());
    Flight tooHigh({0, 0, 0}, {0, 5, 0}, 3, false);
    EXPECT_EQ(tooHigh.landed, false);
}

TEST(FlightTest, ACancelledTokenEndsTheFlight) {
    engine::CancellationSource cancel;
    int steps = 0;
    // Left alone, this flight rises first and takes about 1.2 s, some 120 steps, so it cannot have
    // landed within the two frames run here.
    engine::Task<bool> task = MathUtil::ParabolaAsync(
        {0, 0, 0}, {0, -1, 0}, {0, -9.8f, 0}, 5, 1, 0, 0, false, [&](Vec3) { ++steps; }, [] { return 0.01f; },
        cancel.Token());
    engine::Time::AdvanceFrame(0.01);
    engine::TaskScheduler::RunFrameWaits();
    cancel.Cancel();
    engine::Time::AdvanceFrame(0.01);
    engine::TaskScheduler::RunFrameWaits();
    ASSERT_TRUE(task.IsDone());
    // Cancelling ends the task with an exception, whereas an unreachable target gives a plain
    // false; callers have to handle the two separately.
    EXPECT_THROW(task.Result(), engine::OperationCancelled);
    EXPECT_EQ(steps, 2);
}

class SightTest : public ::testing::Test {
protected:
    // Clearing up before as well as after matters to the search test, whose first query expects to
    // find no colliders at all.
    void SetUp() override { engine::FrameLoop::Shutdown(); }
    void TearDown() override { engine::FrameLoop::Shutdown(); }
};

TEST_F(SightTest, SeesInsideItsConeAndRangeOnTheHorizontalPlane) {
    engine::Object& eye = engine::Object::Create("Eye");
    engine::Object& target = engine::Object::Create("Target");
    eye.GetTransform().SetPosition({0, 1, -1});  // the eye sits 1 m ahead of it, at the origin
    // Distances run from the shifted eye at z 0, less the radius: 3 - 0.5 = 2.5, and sqrt(18) -
    // 0.5 = 3.7426. The cone angle is the full width, so 45 degrees passes the half-angle of 50
    // and 71.6 does not. At z 9 the remaining 8.5 still exceeds the range of 8.
    const struct {
        Vec3 at;
        bool seen;
        float distance;
    } cases[] = {
        {{0, 5, 3}, true, 2.5f},     // height does not count; the radius of 0.5 does
        {{3, 0, 3}, true, 3.7426f},  // 45 degrees off, inside the 100-degree cone
        {{3, 0, 1}, false, 0},       // 71.6 degrees off
        {{0, 0, 9}, false, 0},       // out of range
        {{0, 0, 0.2f}, true, 0},     // within the radius: distance 0
    };
    for (const auto& c : cases) {
        target.GetTransform().SetPosition(c.at);
        auto [seen, distance] =
            Search::CanSeeObject(eye.GetTransform(), target.GetTransform(), 0.5f, 1, 8, 100);
        EXPECT_EQ(seen, c.seen) << c.at.x << "," << c.at.z;
        if (c.seen)
            EXPECT_NEAR(distance, c.distance, 1e-3f);
        else
            EXPECT_EQ(distance, Search::NotSeen);
    }
    // This spot is straight ahead and in range, so being inactive is the only reason left for the
    // target not to be seen.
    target.GetTransform().SetPosition({0, 0, 2});
    target.SetActive(false);
    EXPECT_FALSE(Search::CanSeeObject(eye.GetTransform(), target.GetTransform(), 0, 1, 8, 100).first);
    // Angles are counted from +x towards +z, not from the forward axis.
    EXPECT_NEAR(Search::GetAnglesFromDir({}, {0, 0, 1}), 90, 1e-4f);
    EXPECT_NEAR(Search::GetAnglesFromDir({}, {-1, 0, 0}), 180, 1e-4f);
}

TEST_F(SightTest, TheNearestSeenObjectWins) {
    engine::Object& eye = engine::Object::Create("Eye");
    auto place = [](const char* name, Vec3 at, bool trigger = false) -> engine::Object& {
        engine::Object& object = engine::Object::Create(name);
        object.GetTransform().SetPosition(at);
        object.AddComponent<engine::SphereCollider>().isTrigger = trigger;
        return object;
    };
    std::array<engine::Ref<engine::Collider>, 8> buffer;
    auto empty = Search::SearchSeeObject(eye.GetTransform(), 0, 5, 90, buffer, engine::Physics::AllLayers);
    // No candidates gives a null object with distance 0, while candidates that are all unseen give
    // null with NotSeen. Since 0 is also a real distance for a target within its radius, test the
    // pointer before using the distance.
    EXPECT_EQ(empty.first, nullptr);
    EXPECT_EQ(empty.second, 0.0f);

    place("Behind", {0, 0, -2});
    auto [none, far] =
        Search::SearchSeeObject(eye.GetTransform(), 0, 5, 90, buffer, engine::Physics::AllLayers);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(far, Search::NotSeen);

    engine::Object& near = place("Near", {0, 0, 2});
    engine::Object& twin = place("Twin", {0, 0, 2});
    place("Trigger", {0, 0, 1}, true);
    // At about 1.5 m this would beat "Near" at 2 m, so the result shows that the radius callback's
    // -1 rules an object out.
    engine::Object& skipped = place("Skipped", {0.1f, 0, 1.5f});
    place("Farther", {1, 0, 3});
    // A radius of 0 leaves the distance to the object's position unreduced, which is why the
    // winner is expected at exactly 2.
    auto radius = [&](engine::Object& o) { return &o == &skipped ? -1.0f : 0.0f; };
    auto [seen, distance] =
        Search::SearchSeeObject(eye.GetTransform(), 0, 5, 90, buffer, engine::Physics::AllLayers, radius);
    EXPECT_EQ(seen, &near);  // the twin is as near but comes later; the trigger is not looked at
    EXPECT_NEAR(distance, 2, 1e-5f);
    (void)twin;
}

TEST_F(SightTest, RectangleGeometry) {
    engine::Object& a = engine::Object::Create("A");
    engine::RectTransform& rect = engine::AddRect(a);
    // With the pivot in the corner, the position is the rectangle's lower left: it spans x 10 to
    // 110 and y 20 to 70, with its centre at (60, 45).
    rect.SetPivot({0, 0});
    rect.SetSizeDelta({100, 50});
    a.GetTransform().SetPosition({10, 20, 0});
    Vec3 centre = RectTransformExtension::CenterPosition(rect);
    EXPECT_NEAR(centre.x, 60, 1e-4f);
    EXPECT_NEAR(centre.y, 45, 1e-4f);

    engine::Bounds box = RectTransformExtension::GetBounds(rect);
    EXPECT_NEAR(box.min.x, 10, 1e-4f);
    EXPECT_NEAR(box.max.y, 70, 1e-4f);
    EXPECT_EQ(box.Extents().z, 0.0f);

    engine::PointerEventData pointer;
    pointer.position = {110, 70};  // the corner counts
    EXPECT_TRUE(RectTransformExtension::Contains(rect, pointer));
    pointer.position = {111, 60};
    EXPECT_FALSE(RectTransformExtension::Contains(rect, pointer));

    engine::Object& b = engine::Object::Create("B");
    engine::RectTransform& inner = engine::AddRect(b);
    inner.SetSizeDelta({20, 20});
    // The inner rectangle extends 10 either way from its position, so it spans x 40 to 60 and y 30
    // to 50 here. At x 120 its left edge is 110, a shared edge that counts as intersecting; at 121
    // a gap of 1 separates them.
    b.GetTransform().SetPosition({50, 40, 0});
    EXPECT_TRUE(RectTransformExtension::Contains(rect, inner));
    EXPECT_TRUE(RectTransformExtension::Intersects(rect, inner));
    b.GetTransform().SetPosition({120, 40, 0});  // its left edge touches the right edge of A
    EXPECT_FALSE(RectTransformExtension::Contains(rect, inner));
    EXPECT_TRUE(RectTransformExtension::Intersects(rect, inner));
    b.GetTransform().SetPosition({121, 40, 0});
    EXPECT_FALSE(RectTransformExtension::Intersects(rect, inner));
}

TEST(GizmosTest, AWireArcIsAClosedFan) {
    std::vector<std::pair<Vec3, Vec3>> lines;
    auto draw = [&](Vec3 from, Vec3 to) { lines.emplace_back(from, to); };
    GizmosExtensions::DrawWireArc({0, 0, 0}, {0, 0, 1}, 90, 2, 4, draw);
    // Four segments make six lines: one from the centre out to the arc, four along it and one back
    // to the centre.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines.front().first, Vec3(0, 0, 0));
    EXPECT_NEAR(lines.front().second.x, std::sqrt(2.0f), 1e-5f);  // starting 45 degrees to the right of +z
    EXPECT_NEAR(lines.front().second.z, std::sqrt(2.0f), 1e-5f);
    // Each line starts exactly where the one before ended, so the outline has no gaps.
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].first, lines[i - 1].second);
    EXPECT_EQ(lines.back().second, Vec3(0, 0, 0));
    lines.clear();
    GizmosExtensions::DrawWireArc({1, 0, 1}, {1, 0, 0}, 90, 2, -1, draw);
    // A negative segment count leaves no arc to walk, and the fan shrinks to a single line of zero
    // length.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, lines[0].second);
}

}  // namespace
}  // namespace qz
