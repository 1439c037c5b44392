#include <gtest/gtest.h>

#include "engine/core/Task.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "foundation/core/MathUtil.h"
#include "foundation/core/Search.h"

namespace qz {
namespace {

using engine::Vec3;

// Runs a flight to its end on a stepped clock and returns the reported positions.
struct Flight {
    std::vector<Vec3> points;
    std::optional<bool> landed;
    int frames = 0;

    Flight(Vec3 start, Vec3 end, float energy, bool useLow, float correctionX = 0) {
        engine::Task<bool> task = MathUtil::ParabolaAsync(
            start, end, {0, -9.8f, 0}, energy, 1, 0, correctionX, useLow,
            [this](Vec3 p) { points.push_back(p); }, [] { return 0.01f; }, {});
        while (!task.IsDone() && frames < 10000) {
            ++frames;
            engine::Time::AdvanceFrame(0.01);
            engine::TaskScheduler::RunFrameWaits();
        }
        if (task.IsDone()) landed = task.Result();
    }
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
    EXPECT_GT(high.Highest(), 2.4f);  // about 3^2 / (2 x 9.8) above the start
    EXPECT_GT(high.frames, low.frames);
}

TEST(FlightTest, SidewaysFlightsLandAtTheTargetOrReportItOutOfReach) {
    for (bool useLow : {true, false}) {
        Flight flight({0, 1, 0}, {-3, 0, 0}, 8, useLow);
        ASSERT_EQ(flight.landed, true);
        const Vec3& beforeLast = flight.points[flight.points.size() - 2];
        EXPECT_NEAR(beforeLast.x, -3, 0.2f) << useLow;  // it comes down where it was aimed
        EXPECT_EQ(flight.points.back(), Vec3(-3, 0, 0));
    }
    Flight steep({0, 0, 0}, {3, 0, 0}, 8, false), flat({0, 0, 0}, {3, 0, 0}, 8, true);
    EXPECT_GT(steep.Highest(), flat.Highest());

    Flight tooFar({0, 0, 0}, {50, 0, 0}, 3, false);
    EXPECT_EQ(tooFar.landed, false);
    EXPECT_TRUE(tooFar.points.empty());
    Flight tooHigh({0, 0, 0}, {0, 5, 0}, 3, false);
    EXPECT_EQ(tooHigh.landed, false);
}

TEST(FlightTest, ACancelledTokenEndsTheFlight) {
    engine::CancellationSource cancel;
    int steps = 0;
    engine::Task<bool> task = MathUtil::ParabolaAsync(
        {0, 0, 0}, {0, -1, 0}, {0, -9.8f, 0}, 5, 1, 0, 0, false, [&](Vec3) { ++steps; }, [] { return 0.01f; },
        cancel.Token());
    engine::Time::AdvanceFrame(0.01);
    engine::TaskScheduler::RunFrameWaits();
    cancel.Cancel();
    engine::Time::AdvanceFrame(0.01);
    engine::TaskScheduler::RunFrameWaits();
    ASSERT_TRUE(task.IsDone());
    EXPECT_THROW(task.Result(), engine::OperationCancelled);
    EXPECT_EQ(steps, 2);
}

class SightTest : public ::testing::Test {
protected:
    void SetUp() override { engine::FrameLoop::Shutdown(); }
    void TearDown() override { engine::FrameLoop::Shutdown(); }
};

TEST_F(SightTest, SeesInsideItsConeAndRangeOnTheHorizontalPlane) {
    engine::Object& eye = engine::Object::Create("Eye");
    engine::Object& target = engine::Object::Create("Target");
    eye.GetTransform().SetPosition({0, 1, -1});  // the eye sits 1 m ahead of it, at the origin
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
    target.GetTransform().SetPosition({0, 0, 2});
    target.SetActive(false);
    EXPECT_FALSE(Search::CanSeeObject(eye.GetTransform(), target.GetTransform(), 0, 1, 8, 100).first);
    EXPECT_NEAR(Search::GetAnglesFromDir({}, {0, 0, 1}), 90, 1e-4f);
    EXPECT_NEAR(Search::GetAnglesFromDir({}, {-1, 0, 0}), 180, 1e-4f);
}

}  // namespace
}  // namespace qz
