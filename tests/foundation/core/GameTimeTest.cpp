/*
 * Drives the time, hit-stop and fade managers frame by frame through the engine's frame loop and
 * checks what they report between frames. Time scale, the pause flags and the loop are
 * process-wide, so the fixture resets them around each test. Frames are simulated: a test decides
 * how much time passes by how many 0.02 s frames it runs.
 */
#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "foundation/core/DeltaTimeManager.h"
#include "foundation/core/FadeManager.h"
#include "foundation/core/GameDeltaTime.h"
#include "foundation/core/TimeManager.h"

namespace qz::core {
namespace {

using engine::FrameLoop;
using engine::Object;
using engine::Time;

class GameTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Shutdown();
        Time::Reset();
    }
    void TearDown() override {
        // The static pause flag would otherwise stay set for the next test if one failed halfway.
        GameDeltaTime::ResetPause();
        FrameLoop::Shutdown();
        Time::Reset();
    }
    static constexpr double Frame = 0.02;
};

TEST_F(GameTimeTest, PausedTimesAreZeroWhateverTheScaleAndTheManualTweenClockStops) {
    auto& manager = Object::Create("Time").AddComponent<DeltaTimeManager>();
    Object& moving = Object::Create("Moving");
    engine::Tween::MoveX(moving.GetTransform(), 10, 1).Clock(engine::TweenClock::Manual);
    Time::SetTimeScale(2);
    // One frame of 0.02 s at scale 2 gives 0.04 s of scaled time and 0.02 s unscaled; the manual
    // tween is fed from the same frame.
    FrameLoop::RunFrame(Frame);
    EXPECT_FLOAT_EQ(manager.DeltaTime(), 0.04f);
    EXPECT_FLOAT_EQ(manager.UnscaledDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(manager.FixedDeltaTime(), Time::FixedDeltaTime());
    float x = moving.GetTransform().Position().x;
    EXPECT_GT(x, 0);

    manager.isPause = true;
    FrameLoop::RunFrames(5, Frame);
    EXPECT_EQ(manager.DeltaTime(), 0);
    EXPECT_EQ(manager.UnscaledDeltaTime(), 0);
    EXPECT_EQ(manager.FixedDeltaTime(), 0);
    EXPECT_EQ(engine::Tween::ManualDeltaTime(), 0);
    // The tween covers 10 units in 1 s, so one scaled frame of 0.04 s is worth about 0.4 units,
    // just inside the 0.45 allowed.
    EXPECT_NEAR(moving.GetTransform().Position().x, x, 0.45f);  // at most the frame already handed over
    float paused = moving.GetTransform().Position().x;
    FrameLoop::RunFrames(5, Frame);
    EXPECT_EQ(moving.GetTransform().Position().x, paused);

    GameDeltaTime::IsPause = true;
    EXPECT_EQ(GameDeltaTime::DeltaTime(), 0);
    GameDeltaTime::ResetPause();
    // No frame has run since the flag was set, so lifting the pause uncovers the last frame's 0.04
    // s again.
    EXPECT_FLOAT_EQ(GameDeltaTime::DeltaTime(), 0.04f);
}

TEST_F(GameTimeTest, HitStopsQueueAndAStopOutlastsThem) {
    TimeManager time;
    time.Initialize();
    auto first = time.HitWaitAsync(0.1f);
    auto second = time.HitWaitAsync(0.1f);
    EXPECT_EQ(Time::TimeScale(), 0);
    double frozen = 0;
    bool firstDoneEarly = false;
    // Counts in unscaled time, since the scale is 0 here; the 1 s cap turns a stop that never ends
    // into a failure rather than a hang.
    while (!second.IsDone() && frozen < 1) {
        FrameLoop::RunFrame(Frame);
        frozen += Frame;
        if (first.IsDone() && frozen < 0.09) firstDoneEarly = true;
    }
    EXPECT_FALSE(firstDoneEarly);
    EXPECT_TRUE(first.IsDone());
    // Two stops of 0.1 s played one after the other last 0.2 s; overlapping ones would be over
    // after about 0.1 s.
    EXPECT_NEAR(frozen, 0.2, 0.05);
    EXPECT_EQ(Time::TimeScale(), 1);

    auto third = time.HitWaitAsync(0.05f);
    // Stop comes while the third wait is still running. The 0.2 s of frames let that wait run out,
    // and its end must not put the scale back to 1; that is left to Restart.
    time.Stop();
    FrameLoop::RunFrames(10, Frame);
    EXPECT_TRUE(third.IsDone());
    EXPECT_EQ(Time::TimeScale(), 0);
    EXPECT_TRUE(time.IsStop());
    time.Restart();
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(GameTimeTest, FadesCoverAndUncoverOnRealTimeAndEndIfTheManagerGoes) {
    Object& canvas = Object::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    Object& cover = Object::Create("Cover", &canvas);
    auto& rect = engine::AddRect(cover);
    rect.Stretch();
    auto& image = cover.AddComponent<engine::Image>();
    image.SetEnabled(false);
    Object& object = Object::Create("Fade");
    auto& fade = object.AddComponent<FadeManager>();
    fade.screenImage = engine::Ref<engine::Image>(image);
    fade.sreenImageTransform = engine::Ref<engine::RectTransform>(rect);

    Time::SetTimeScale(0);  // a frozen game still fades
    auto in = fade.FadeInAsync(engine::Colors::Black, 0.2f);
    EXPECT_TRUE(image.Enabled());
    // The fade enables the image inside the call but starts it fully transparent, so no frame
    // shows a sudden cover.
    EXPECT_EQ(image.color.a, 0);
    FrameLoop::RunFrames(5, Frame);
    EXPECT_GT(image.color.a, 0);
    EXPECT_LT(image.color.a, 1);
    FrameLoop::RunFrames(10, Frame);
    EXPECT_TRUE(in.IsDone());
    EXPECT_EQ(image.color, engine::Colors::Black);
    EXPECT_TRUE(image.Enabled());

    auto out = fade.FadeOutAsync(engine::Colors::Black, 0.2f);
    FrameLoop::RunFrames(15, Frame);
    EXPECT_TRUE(out.IsDone());
    EXPECT_EQ(image.color.a, 0);
    // Fading out ends by disabling the image as well as clearing its alpha.
    EXPECT_FALSE(image.Enabled());

    auto cut = fade.FadeInAsync(engine::Colors::White, 1.0f);
    FrameLoop::RunFrames(3, Frame);
    object.Destroy();
    FrameLoop::RunFrames(3, Frame);
    EXPECT_TRUE(cut.IsDone());
    float left = image.color.a;
    FrameLoop::RunFrames(10, Frame);
    EXPECT_EQ(image.color.a, left);  // its tween went with it
}

}  // namespace
}  // namespace qz::core
