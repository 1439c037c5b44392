/*
 * Checks easing curves, tween timing, clocks, paths, cancelling and lifetimes by stepping the
 * frame loop with chosen frame lengths instead of waiting for real time. A typical test starts
 * tweens on fresh objects, runs some seconds of frames, then compares the values with the share of
 * the duration that has passed. Tweens, clock settings and the pause flag are process-wide, so the
 * fixture resets them before and after every test. Values in mid-flight are compared within a
 * tolerance, while many end values must match exactly, since a finished tween lands on its target.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"

namespace qz::engine {
namespace {

constexpr double Frame = 0.01;  // seconds a frame: whole numbers of frames make the tests' sums exact

// A component that can own tweens itself, so tests can destroy it alone while its object lives on.
class Fader : public Component {
public:
    Vec4 color{1, 1, 1, 1};
    int completions = 0;
};

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // Cancelling comes first and calls no completion, so a callback that captured a finished
        // test's locals cannot run later.
        Tween::CancelAll();
        FrameLoop::Shutdown();
        Time::Reset();
        Tween::SetManualDeltaTime(0);
        Tween::gamePaused = false;
    }
    // Rounds instead of truncating: the quotient of two decimal fractions can land just below a
    // whole number, and a plain cast would then lose a frame.
    static void Run(double seconds) { FrameLoop::RunFrames(int(std::lround(seconds / Frame)), Frame); }
    static Transform& Thing(const char* name = "Thing") { return Object::Create(name).GetTransform(); }
};

TEST_F(TweenTest, EveryEaseRunsFromZeroToOneWithItsOwnShape) {
    struct Case {
        Ease ease;
        float half;  // the share at half time
    };
    // The halves follow from the formulas: OutQuart gives 1 - 0.5^4 = 0.9375, and OutBack mirrors
    // InBack, 1 + 0.0876975.
    const Case cases[] = {
        {Ease::Linear, 0.5f},        {Ease::InQuad, 0.25f},   {Ease::OutQuad, 0.75f},
        {Ease::OutQuart, 0.9375f},   {Ease::InOutSine, 0.5f}, {Ease::InBack, -0.0876975f},
        {Ease::OutBack, 1.0876975f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Eased(c.ease, 0), 0) << int(c.ease);
        EXPECT_NEAR(Eased(c.ease, 1), 1, 1e-6f) << int(c.ease);
        EXPECT_NEAR(Eased(c.ease, 0.5f), c.half, 1e-5f) << int(c.ease);
    }
    // The back curves swing about a tenth past their ends.
    float lowest = 1, highest = 0;
    // The extremes lie inside the curve, not at its ends or its middle, so they are searched for
    // in steps of a thousandth.
    for (int i = 0; i <= 1000; ++i) {
        lowest = std::min(lowest, Eased(Ease::InBack, i / 1000.0f));
        highest = std::max(highest, Eased(Ease::OutBack, i / 1000.0f));
    }
    EXPECT_NEAR(lowest, -0.1f, 0.005f);
    EXPECT_NEAR(highest, 1.1f, 0.005f);
}

TEST_F(TweenTest, AMoveReachesItsTargetThenCompletesOnce) {
    Transform& t = Thing();
    t.SetLocalPosition({1, 2, 3});
    int completions = 0;
    float heightAtCompletion = 0;
    // The chained call converts to the tween's id, which stays valid for queries and cancelling
    // until the tween ends.
    TweenId id = Tween::MoveLocalY(t, 4, 1.0f).OnComplete([&] {
        ++completions;
        // Reads the position inside the callback to prove the order: the final value is written
        // before the completion runs.
        heightAtCompletion = t.LocalPosition().y;
    });
    EXPECT_GT(id, 0);
    EXPECT_TRUE(Tween::IsTweening(t.GetObject()));
    Run(0.5);
    // Half of the way from 2 to 4 with the default ease.
    EXPECT_NEAR(t.LocalPosition().y, 3, 1e-4f);
    EXPECT_EQ(t.LocalPosition().x, 1);  // one axis only
    EXPECT_EQ(t.LocalPosition().z, 3);
    // Runs 0.1 seconds past the end, so a tween that overshot its target or completed again would
    // be caught.
    Run(0.6);
    EXPECT_EQ(t.LocalPosition().y, 4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(heightAtCompletion, 4);
    EXPECT_FALSE(Tween::IsTweening(t.GetObject()));
    EXPECT_FALSE(Tween::IsTweening(id));

    // World moves, turns and scales, each ending exactly on its target.
    Object& parent = Object::Create("Parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    t.GetObject().SetParent(&parent, false);
    // Three tweens share one object here; they do not replace each other, because they drive
    // position, rotation and scale separately.
    Tween::Move(t, {0, 1, 0}, 0.2f, Ease::OutQuart);
    Tween::Rotate(t, Math::Euler(0, 90, 0), 0.2f);
    Tween::Scale(t, {2, 2, 2}, 0.2f, Ease::OutBack);
    Run(0.1);
    EXPECT_NEAR(Math::Angle(t.Rotation(), Math::Euler(0, 45, 0)), 0, 0.01f);
    Run(0.1);
    EXPECT_NEAR(glm::length(t.Position() - Vec3(0, 1, 0)), 0, 1e-5f);
    // The move aimed at a world position: with the parent at x = 10, world x = 0 means local x =
    // -10.
    EXPECT_NEAR(t.LocalPosition().x, -10, 1e-5f);
    EXPECT_NEAR(Math::Angle(t.Rotation(), Math::Euler(0, 90, 0)), 0, 0.01f);
    EXPECT_EQ(t.LocalScale(), Vec3(2, 2, 2));
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, CancellingStopsInPlaceWithoutTheCompletion) {
    Transform& a = Thing("A");
    Transform& b = Thing("B");
    Transform& c = Thing("C");
    int completions = 0;
    auto count = [&] { ++completions; };
    TweenId byId = Tween::MoveLocalX(a, 1, 1.0f).OnComplete(count);
    Tween::MoveLocalX(b, 1, 1.0f).OnComplete(count);
    Tween::Scale(b, Vec3{3}, 1.0f).OnComplete(count);
    Tween::MoveLocalX(c, 1, 1.0f).OnComplete(count);
    Run(0.5);

    Tween::Cancel(byId);
    EXPECT_FALSE(Tween::IsTweening(a.GetObject()));
    Tween::Cancel(b.GetObject());  // both of its tweens
    EXPECT_FALSE(Tween::IsTweening(b.GetObject()));
    EXPECT_TRUE(Tween::IsTweening(c.GetObject()));
    Tween::Cancel(NoTween);  // nothing
    Tween::Cancel(byId);     // already gone: nothing
    Run(1.0);
    EXPECT_NEAR(a.LocalPosition().x, 0.5f, 1e-4f);
    EXPECT_NEAR(b.LocalPosition().x, 0.5f, 1e-4f);
    // Scale ran from 1 towards 3 and was stopped halfway, at 2.
    EXPECT_NEAR(b.LocalScale().x, 2.0f, 1e-4f);
    EXPECT_EQ(c.LocalPosition().x, 1);
    EXPECT_EQ(completions, 1);  // c's only

    Tween::MoveLocalX(a, 5, 1.0f).OnComplete(count);
    // This one is still waiting out its delay when everything is cancelled. The two seconds run
    // afterwards would cover its delay and its whole move, so c staying at 1 shows it was dropped.
    Tween::MoveLocalX(c, 5, 1.0f).Delay(1).OnComplete(count);
    Run(0.2);
    Tween::CancelAll();
    EXPECT_EQ(Tween::Count(), 0);
    Run(2.0);
    EXPECT_EQ(c.LocalPosition().x, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ADelayedTweenCountsAsTweeningAndReadsItsStartWhenItBegins) {
    Transform& t = Thing();
    bool done = false;
    Tween::MoveLocalZ(t, 2, 0.5f).Delay(0.4f).OnComplete([&] { done = true; });
    Run(0.2);
    EXPECT_TRUE(Tween::IsTweening(t.GetObject()));
    EXPECT_EQ(t.LocalPosition().z, 0);
    t.SetLocalPosition({0, 0, 1});  // moved while the tween waits: it starts from here
    Run(0.2 + 0.25);
    // 0.65 seconds have passed, 0.25 of them after the delay, so the tween is halfway from 1 to 2.
    // Had it read its start when created, it would stand at 1.
    EXPECT_NEAR(t.LocalPosition().z, 1.5f, 1e-4f);
    EXPECT_FALSE(done);
    Run(0.25);
    EXPECT_TRUE(done);
    EXPECT_FALSE(Tween::IsTweening(t.GetObject()));
}

TEST_F(TweenTest, RepeatsAndPingPongs) {
    Transform& repeated = Thing("Repeated");
    Transform& bounced = Thing("Bounced");
    Transform& forever = Thing("Forever");
    int repeats = 0, bounces = 0;
    // The count is the number of plays in total, so Repeat(3) of one second completes at 3
    // seconds, once and not after each play.
    Tween::MoveLocalX(repeated, 1, 1.0f).Repeat(3).OnComplete([&] { ++repeats; });
    // Here the count is in legs: two of them are one trip out and one back, ending at the start
    // after 2 seconds.
    Tween::MoveLocalX(bounced, 1, 1.0f).PingPong(2).OnComplete([&] { ++bounces; });
    Tween::MoveLocalX(forever, 1, 0.5f).PingPong();

    Run(1.5);
    EXPECT_NEAR(repeated.LocalPosition().x, 0.5f, 1e-4f);  // the second play, from the start again
    EXPECT_NEAR(bounced.LocalPosition().x, 0.5f, 1e-4f);   // on the way back
    Run(0.25);
    EXPECT_NEAR(bounced.LocalPosition().x, 0.25f, 1e-4f);
    Run(0.25);
    EXPECT_EQ(bounced.LocalPosition().x, 0);  // back where it began
    EXPECT_EQ(bounces, 1);
    EXPECT_EQ(repeats, 0);
    Run(1.0);
    EXPECT_EQ(repeated.LocalPosition().x, 1);
    EXPECT_EQ(repeats, 1);

    Run(60.25);  // endless, half a second each way
    EXPECT_TRUE(Tween::IsTweening(forever.GetObject()));
    // 63.25 seconds in all make 126.5 legs of half a second: an even number of whole legs, then
    // half of a forward one.
    EXPECT_NEAR(forever.LocalPosition().x, 0.5f, 1e-3f);
}

TEST_F(TweenTest, EachClockDrivesItsOwnTweens) {
    Transform& scaled = Thing("Scaled");
    Transform& unscaled = Thing("Unscaled");
    Transform& real = Thing("Real");
    Transform& manual = Thing("Manual");
    Tween::MoveLocalX(scaled, 1, 1.0f);
    Tween::MoveLocalX(unscaled, 1, 1.0f).Clock(TweenClock::Unscaled);
    Tween::MoveLocalX(real, 1, 1.0f).Clock(TweenClock::Real);
    Tween::MoveLocalX(manual, 1, 1.0f).Clock(TweenClock::Manual);

    Time::SetTimeScale(0);  // a slow-motion or frozen world does not hold up a fade on real time
    Run(0.5);
    EXPECT_EQ(scaled.LocalPosition().x, 0);
    EXPECT_NEAR(unscaled.LocalPosition().x, 0.5f, 1e-4f);
    EXPECT_NEAR(real.LocalPosition().x, 0.5f, 1e-4f);
    EXPECT_EQ(manual.LocalPosition().x, 0);  // nothing handed over yet

    Time::SetTimeScale(0.5f);
    // The manual step is added as it is, untouched by the time scale: 20 frames of 0.005 make 0.1.
    // It stays in force for later frames until it is set again.
    Tween::SetManualDeltaTime(0.005f);  // as the game's pause-aware clock would each frame
    Run(0.2);
    EXPECT_NEAR(scaled.LocalPosition().x, 0.1f, 1e-4f);
    EXPECT_NEAR(manual.LocalPosition().x, 0.1f, 1e-4f);
    Tween::SetManualDeltaTime(0);  // paused
    Run(0.2);
    EXPECT_NEAR(manual.LocalPosition().x, 0.1f, 1e-4f);

    // One long hitch: unscaled time is capped, real time is not.
    Tween::CancelAll();
    Tween::MoveLocalX(unscaled, 2, 1.0f).Clock(TweenClock::Unscaled);
    Tween::MoveLocalX(real, 2, 1.0f).Clock(TweenClock::Real);
    // Resetting the positions after the tweens are made still works, because a tween without a
    // delay also reads its start on its first step.
    unscaled.SetLocalPosition({0, 0, 0});
    real.SetLocalPosition({0, 0, 0});
    FrameLoop::RunFrame(0.5);
    // The target is 2 over one second, so the distance moved is twice the time counted: the cap
    // for the unscaled clock, the full 0.5 seconds for the real one.
    EXPECT_NEAR(unscaled.LocalPosition().x, 2 * Time::MaxDelta, 1e-4f);
    EXPECT_NEAR(real.LocalPosition().x, 1.0f, 1e-4f);
}

// The game's pause holds a pausable tween where it is, its delay too, and leaves the scaled clock and
// the time scale alone; once it is off the tween goes on from there and completes once, on time.
TEST_F(TweenTest, TheGamesPauseHoldsPausableTweensWhereTheyAre) {
    Transform& pausable = Thing("Pausable");
    Transform& delayed = Thing("Delayed");
    Transform& scaled = Thing("Scaled");
    int completions = 0;
    // Shrinks from 1 to 0 in one second, so the scale shown is one minus the unpaused time.
    Tween::Scale(pausable, Vec3(0.0f), 1.0f).Clock(TweenClock::Pausable).OnComplete([&] { ++completions; });
    Tween::MoveLocalX(delayed, 1, 0.5f).Clock(TweenClock::Pausable).Delay(0.5f);
    Tween::MoveLocalX(scaled, 1, 1.0f);
    Run(0.4);
    EXPECT_NEAR(pausable.LocalScale().x, 0.6f, 1e-4f);

    Tween::gamePaused = true;
    Run(2.0);
    EXPECT_NEAR(pausable.LocalScale().x, 0.6f, 1e-4f) << "stood still";
    EXPECT_EQ(delayed.LocalPosition().x, 0) << "the delay waited too";
    EXPECT_TRUE(Tween::IsTweening(pausable.GetObject())) << "paused, not over";
    EXPECT_EQ(scaled.LocalPosition().x, 1) << "the scaled clock runs on";
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(completions, 0);

    Tween::gamePaused = false;
    Run(0.3);
    EXPECT_NEAR(pausable.LocalScale().x, 0.3f, 1e-4f) << "on from where it stood";
    // 0.4 + 0.3 seconds have run unpaused: 0.5 went to the delay and 0.2 to the move, which is 0.4
    // of its half second.
    EXPECT_NEAR(delayed.LocalPosition().x, 0.4f, 1e-4f);
    Run(0.5);
    EXPECT_EQ(pausable.LocalScale(), Vec3(0.0f));
    EXPECT_EQ(delayed.LocalPosition().x, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, APathStartsAndEndsInsideItsControlPoints) {
    // A Catmull-Rom segment needs four control points, so three are refused.
    EXPECT_THROW(CatmullRomPath({Vec3{0}, Vec3{1}, Vec3{2}}), std::invalid_argument);

    // The eat arc: the piece twice, the raised midpoint, the target twice.
    Vec3 piece{0, 0, 0}, target{1, 0, 0}, mid{0.5f, 0.1f, 0};
    // The curve runs only between the inner points, and the outermost two merely shape its ends.
    // Doubling the first and the last makes it start on the piece and stop on the target.
    CatmullRomPath arc{piece, piece, mid, target, target};
    EXPECT_EQ(arc.At(0), piece);
    EXPECT_NEAR(glm::length(arc.At(1) - target), 0, 1e-6f);
    float highest = 0;
    Vec3 previous = arc.At(0);
    float shortest = 1, longest = 0;
    for (int i = 1; i <= 100; ++i) {
        Vec3 p = arc.At(i / 100.0f);
        highest = std::max(highest, p.y);
        // Equal steps of the parameter must cover nearly equal distances; a plain spline with
        // doubled ends would slow down near them.
        float step = glm::length(p - previous);
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
        previous = p;
    }
    EXPECT_NEAR(highest, 0.1f, 2e-3f);    // it passes through the midpoint
    EXPECT_LT(longest / shortest, 1.1f);  // at an even pace
    // With steps this even, a hundred times the middle step length is close to the whole length.
    EXPECT_NEAR(arc.Length(), 100 * (shortest + longest) / 2, 0.02f);

    Transform& t = Thing();
    t.SetPosition({5, 5, 5});
    int done = 0;
    Tween::MovePath(t, arc, 0.45f, Ease::OutQuart).OnComplete([&] { ++done; });
    Run(0.02);
    // Two frames give OutQuart a share of 1 - (1 - 0.02 / 0.45)^4, about 0.17 of a path roughly 1
    // long, just inside the limit.
    EXPECT_LT(glm::length(t.Position() - piece), 0.2f);  // from the path's start, not from where it was
    Run(0.44);
    EXPECT_NEAR(glm::length(t.Position() - target), 0, 1e-6f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, PropertiesAndValuesOnAnyOwner) {
    Object& o = Object::Create("Label");
    Fader& fader = o.AddComponent<Fader>();
    // The start value comes from the getter and every step goes through the setter, so the tween
    // needs no knowledge of the field.
    Tween::Property<Vec4>(
        fader, [&] { return fader.color; }, [&](const Vec4& c) { fader.color = c; }, Vec4{1, 0, 0, 0}, 0.4f)
        .OnComplete([&] { ++fader.completions; });
    std::vector<float> seen;
    Tween::Value(o, 10, 20, 0.1f, [&](float v) { seen.push_back(v); });
    Run(0.2);
    EXPECT_NEAR(fader.color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(fader.color.a, 0.5f, 1e-4f);
    // The tween's 0.1 seconds are ten frames. The first call already includes a frame's progress,
    // giving 11 rather than 10, and the ten frames after the end add no calls.
    ASSERT_EQ(seen.size(), 10u);  // one a frame, the last one on the end
    EXPECT_NEAR(seen[0], 11, 1e-4f);
    EXPECT_EQ(seen.back(), 20);
    Run(0.2);
    EXPECT_EQ(fader.color, Vec4(1, 0, 0, 0));
    EXPECT_EQ(fader.completions, 1);
}

TEST_F(TweenTest, TweensDieWithTheirTarget) {
    Transform& t = Thing();
    Object& owner = Object::Create("Owner");
    Fader& fader = owner.AddComponent<Fader>();
    int completions = 0;
    Tween::MoveLocalX(t, 1, 1.0f).OnComplete([&] { ++completions; });
    // The setter writes through a reference to its owner, so one call after the owner is destroyed
    // would touch freed memory.
    Tween::Value(fader, 0, 1, 1.0f, [&](float v) { fader.color.r = v; }).OnComplete([&] { ++completions; });
    Run(0.2);
    t.GetObject().Destroy();
    // Only the component goes; its object stays alive, which lets the last check ask about that
    // object's tweens.
    Object::DestroyImmediate(fader);
    Run(2.0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tween::Count(), 0);
    EXPECT_FALSE(Tween::IsTweening(owner));
}

TEST_F(TweenTest, AnObjectDestroyedFromItsOwnTweenTouchesNothingFreed) {
    // Deferred from the completion, immediate from the setter, and a whole scene ended from a completion.
    Transform& done = Thing("Done");
    Tween::Scale(done, Vec3{0}, 0.1f, Ease::InBack).OnComplete([&done] { done.GetObject().Destroy(); });

    Object& fading = Object::Create("Fading");
    Fader& fader = fading.AddComponent<Fader>();
    Ref<Fader> faderRef = fader;
    // Going from 1 to 0, the value drops below 0.5 just past halfway. The setter uses nothing it
    // captured after destroying the owner.
    Tween::Value(fader, 1, 0, 0.2f, [f = &fader](float v) {
        f->color.a = v;
        if (v < 0.5f) Object::DestroyImmediate(*f);  // the tween's own owner, mid-step
    });

    SceneManager::Register("Table", [](Scene&) {
        Transform& meat = Object::Create("Meat").GetTransform();
        Tween::MoveLocalY(meat, -0.035f, 0.15f).OnComplete([] { SceneManager::Load("Other"); });
        // Five seconds is far longer than the test runs, so the final count reaches zero only if
        // this tween goes with its object.
        Tween::MoveLocalX(meat, 1, 5.0f);  // outlives its scene
    });
    SceneManager::Register("Other", [](Scene&) { Object::Create("Fresh"); });
    SceneManager::Load("Table");
    Run(0.02);
    ASSERT_NE(World::Find("Meat"), nullptr);
    Run(0.1);
    EXPECT_FALSE(faderRef);  // gone before the scene that held it

    Run(0.5);
    // Looked up by name, since the references taken earlier may no longer refer to living objects.
    EXPECT_EQ(World::Find("Done"), nullptr);
    EXPECT_EQ(World::Find("Meat"), nullptr);
    EXPECT_NE(World::Find("Fresh"), nullptr);
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, AFailingTweenIsLoggedAndStoppedWhileOthersGoOn) {
    std::vector<std::string> errors;
    int listener = Log::AddListener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    Log::SetConsole(false);
    Object& o = Object::Create("O");
    int calls = 0;
    // Throws on its first step. The exception must not escape the frame loop, and a single call
    // over 100 frames shows the tween was stopped rather than tried again.
    Tween::Value(o, 0, 1, 1.0f, [&](float) {
        ++calls;
        throw std::runtime_error("no such label");
    });
    Transform& t = Thing();
    Tween::MoveLocalX(t, 1, 0.5f);
    Run(1.0);
    Log::SetConsole(true);
    // The listener writes to a local vector, so it has to be removed before the test returns.
    Log::RemoveListener(listener);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no such label"), std::string::npos);
    EXPECT_EQ(t.LocalPosition().x, 1);
}

TEST_F(TweenTest, ACompletionMayStartTheNextTweenOfTheSamePurpose) {
    // The game keeps tween ids in int fields, -1 while idle, cleared by the completion.
    Transform& t = Thing();
    int hop = NoTween;
    // Declared before it is assigned so that the lambda can capture it and hand itself on as the
    // next completion.
    std::function<void()> again;
    int legs = 0;
    again = [&] {
        // Cleared before the next tween starts; clearing it afterwards would wipe out the new id.
        hop = NoTween;
        if (++legs < 3) hop = Tween::MoveLocalY(t, legs * 0.01f, 0.1f, Ease::InOutSine).OnComplete(again);
    };
    hop = Tween::MoveLocalY(t, 0, 0.1f).OnComplete(again);
    int first = hop;
    Run(0.1);
    // The first completion has already stored the second tween's id, and it differs from the
    // finished one's, so an old id cannot be mistaken for the new tween.
    EXPECT_NE(hop, first);
    EXPECT_TRUE(Tween::IsTweening(hop));
    Run(0.3);
    EXPECT_EQ(hop, NoTween);
    EXPECT_EQ(legs, 3);
    // Three completions start only two further moves, to 0.01 and 0.02; the third starts none and
    // leaves the field idle.
    EXPECT_NEAR(t.LocalPosition().y, 0.02f, 1e-6f);
}

}  // namespace
}  // namespace qz::engine
