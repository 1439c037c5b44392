/*
 * Checks match rules that can be tested without loading the table: grades and points for meat, the
 * cleaning of names, positions and throws sent by a cursor, the shared projection, seat
 * reservations and the feel of holding a piece. Many cases call static functions with a small
 * table of inputs and expected results. Where time matters, frames are stepped by hand or the time
 * is passed in as a number. Screen size, projection override, snap override and providers are
 * shared by the whole process, so a case that changes one puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/MatchServices.h"
#include "match/cursor/Cursor.h"
#include "match/cursor/NetProjection.h"
#include "match/cursor/PCNetCursorDriver.h"
#include "match/meat/Meat.h"
#include "match/meat/MeatHoldVisual.h"
#include "match/modes/GameControllerBase.h"
#include "match/table/FreeMultiSession.h"

namespace qz {
namespace {

using namespace engine;
using Grade = Meat::Grade;

TEST(MeatRulesTest, GradesFollowBothSidesAndTheBurn) {
    // The sum of the sides does not decide: 2/2 is Rare while 3/0 is OK, so one side at 3 beats
    // two at 2. Perfect needs 4 on both, since 4/3 is still OK. The burn is looked at before the
    // sides, as both 4/4 and 0/0 turn into Burn.
    const struct {
        int a, b;
        bool burnt;
        Grade grade;
    } cases[] = {
        {0, 0, false, Grade::Grade_Raw},     {1, 0, false, Grade::Grade_Rare},
        {2, 2, false, Grade::Grade_Rare},    {3, 0, false, Grade::Grade_OK},
        {4, 2, false, Grade::Grade_OK},      {4, 3, false, Grade::Grade_OK},
        {4, 4, false, Grade::Grade_Perfect}, {4, 4, true, Grade::Grade_Burn},
        {0, 0, true, Grade::Grade_Burn},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Meat::EvaluateGrade(c.a, c.b, c.burnt), c.grade)
            << c.a << "/" << c.b << " burnt " << c.burnt;
}

TEST(MeatRulesTest, ALaterSnapOverrideSurvivesTheClearingOfAnEarlierOne) {
    Meat::ResetPanSnapDurationOverride();
    EXPECT_FLOAT_EQ(Meat::PanSnapDuration(), 0.15f);
    // The value asked for is raised to a floor of 0.01 s, so a tiny override cannot make the snap
    // instant. The returned number identifies this override when it is cleared later.
    const int first = Meat::SetPanSnapDurationOverride(0.001f);
    EXPECT_FLOAT_EQ(Meat::PanSnapDuration(), 0.01f);
    const int second = Meat::SetPanSnapDurationOverride(0.3f);
    // The first number is out of date once a second override is set, so clearing with it must
    // leave 0.3 in force. Only the second number brings the default of 0.15 back.
    Meat::ClearPanSnapDurationOverride(first);
    EXPECT_FLOAT_EQ(Meat::PanSnapDuration(), 0.3f);
    Meat::ClearPanSnapDurationOverride(second);
    EXPECT_FLOAT_EQ(Meat::PanSnapDuration(), 0.15f);
    Meat::ResetPanSnapDurationOverride();
}

TEST(CursorRulesTest, NamesKeepTwentyFourCharactersWithoutControlsAndNeverGoEmpty) {
    // The limit counts characters, not bytes: the two kanji take three bytes each in UTF-8, yet
    // they use up only 2 of the 24, leaving room for 22 letters. Control characters are removed
    // without a space in their place. In the last row the cut at 24 leaves a space at the end,
    // which is trimmed too, so 23 letters remain.
    const struct {
        std::string in, out;
    } cases[] = {
        {"", "Player"},
        {"    ", "Player"},
        {"\x01\x02\t", "Player"},
        {"  Rin  ", "Rin"},
        {"ab\ncd", "abcd"},
        {std::string(30, 'x'), std::string(24, 'x')},
        {"焼肉" + std::string(23, 'a'), "焼肉" + std::string(22, 'a')},
        {std::string(23, 'a') + " b", std::string(23, 'a')},
    };
    for (const auto& c : cases) EXPECT_EQ(Cursor::SanitizePlayerName(c.in), c.out) << c.in;
}

TEST(CursorRulesTest, PositionsAreClampedToTheScreenAndANonFiniteOneIsTheCentre) {
    RenderTarget::SetScreen(0, {200, 100});
    // On a 200 by 100 screen, 50/200 and 25/100 both give 0.25, and the depth of 9 is dropped.
    EXPECT_EQ(Cursor::NormalizeInputPosition({50, 25, 9}), Vec3(0.25f, 0.25f, 0));
    EXPECT_EQ(Cursor::NormalizeInputPosition({-5, 500, 0}), Vec3(0, 1, 0));
    // One bad coordinate discards the whole position: y is a valid 5, which would give 0.05, but
    // the result is the centre on both axes.
    EXPECT_EQ(Cursor::NormalizeInputPosition({NAN, 5, 0}), Vec3(0.5f, 0.5f, 0));
    EXPECT_EQ(Cursor::SanitizeNormalizedPosition({INFINITY, 0.2f, 0}), Vec3(0.5f, 0.5f, 0));
    RenderTarget::SetScreen(0, {0, 0});
    // A screen without a size cannot be divided by, so the input is taken as already normalized.
    EXPECT_EQ(Cursor::NormalizeInputPosition({0.5f, 0.25f, 0}), Vec3(0.5f, 0.25f, 0));
    RenderTarget::SetScreen(0, {1280, 720});
}

TEST(CursorRulesTest, ThrowsAreCappedAtTwelveMetresASecondFromNoFartherThanAMetre) {
    Vec3 velocity, origin;
    // The speed of 20 is cut to 12. The origin lies half a metre from the reference point, within
    // the limit, and is kept.
    EXPECT_TRUE(Cursor::SanitizeThrow({0, 0, 20}, {0, 0.5f, 0}, {0, 0, 0}, velocity, origin));
    EXPECT_FLOAT_EQ(glm::length(velocity), 12.0f);
    EXPECT_EQ(origin, Vec3(0, 0.5f, 0));
    // From {0, 3, 0} to {1, 1, 1} is the root of 6, about 2.45 m. That is too far, so the throw is
    // accepted but starts from the reference point.
    EXPECT_TRUE(Cursor::SanitizeThrow({1, 0, 0}, {0, 3, 0}, {1, 1, 1}, velocity, origin));
    EXPECT_EQ(origin, Vec3(1, 1, 1));
    // A speed of 0.001 is too slow to be a throw and is refused, as is a NaN. After a refusal the
    // velocity is zero, not left over from the earlier call.
    EXPECT_FALSE(Cursor::SanitizeThrow({0.001f, 0, 0}, {0, 0, 0}, {1, 1, 1}, velocity, origin));
    EXPECT_FALSE(Cursor::SanitizeThrow({NAN, 0, 0}, {0, 0, 0}, {1, 1, 1}, velocity, origin));
    EXPECT_EQ(velocity, Vec3(0.0f));
}

TEST(ProjectionTest, TheVirtualCameraKeepsSixteenByNineSoAPositionMeansOnePointOnEveryScreen) {
    FrameLoop::Shutdown();
    SceneManager::Reset();
    Object& eye = Object::Create("Reference");
    eye.GetTransform().SetLocalPositionAndRotation({0, 0.95f, -0.45f}, Math::Euler(65, 0, 0));
    auto& camera = eye.AddComponent<Camera>();
    camera.fieldOfView = 50;
    NetProjection::SetOverride(&camera);
    const Vec3 world{0.3f, 0.0f, 0.1f};
    std::optional<Vec3> direction;
    // The three screens are 16:9, 4:3 and 21:9, so the same world point lands on different pixels
    // in each.
    for (IVec2 screen : {IVec2(1280, 720), IVec2(1024, 768), IVec2(2520, 1080)}) {
        RenderTarget::SetScreen(0, screen);
        // The full trip a position makes: world point to pixels, pixels to the 0 to 1 range, back
        // to pixels, and then to a ray.
        const Vec3 fake = NetProjection::WorldToFakeScreen(world);
        const Vec3 norm = Cursor::NormalizeInputPosition(fake);
        const Ray ray = NetProjection::ScreenPointToRay(Cursor::NormalizedToScreenPosition(norm));
        const Vec3 toPoint = Math::Normalized(world - ray.origin);
        // Both vectors have length one, so a dot product of 1 means that the ray passes through
        // the original point. The check below also ties each screen's ray to that of the screen
        // before.
        EXPECT_NEAR(glm::dot(ray.direction, toPoint), 1.0f, 1e-5f) << screen.x << "x" << screen.y;
        if (direction) EXPECT_NEAR(glm::dot(*direction, ray.direction), 1.0f, 1e-5f);
        direction = ray.direction;
    }
    // Behind the camera counts as just in front of it, never a division by zero.
    EXPECT_TRUE(std::isfinite(NetProjection::WorldToFakeScreen({0, 2, -2}).x));
    // The override points at a camera in this scene, so it is cleared before the reset destroys
    // that camera.
    NetProjection::ClearOverride();
    RenderTarget::SetScreen(0, {1280, 720});
    SceneManager::Reset();
}

TEST(ProjectionTest, TheFirstPersonDriverHandsTheCursorTheTablePointUnderTheMouse) {
    FrameLoop::Shutdown();
    SceneManager::Reset();
    RenderTarget::SetScreen(0, {1280, 720});
    Object& reference = Object::Create("Reference");
    reference.GetTransform().SetLocalPositionAndRotation({0, 0.95f, -0.45f}, Math::Euler(65, 0, 0));
    auto& fixed = reference.AddComponent<Camera>();
    fixed.fieldOfView = 50;
    Object& eyes = Object::Create("Eyes");
    // The player's eyes stand and look differently from the reference camera, so passing the raw
    // mouse position through would miss the table point.
    eyes.GetTransform().SetLocalPositionAndRotation({0.3f, 0.5f, -0.7f}, Math::Euler(40, -15, 0));
    auto& firstPerson = eyes.AddComponent<Camera>();
    Object& driverObject = Object::Create("Driver");
    auto& driver = driverObject.AddComponent<PCNetCursorDriver>();
    driver.SetCamera(&firstPerson);
    engine::input::InputSystem& in = engine::input::InputSystem::Main();
    in.DeviceConnected(engine::input::Device::Mouse, true);
    in.MouseMoved({700, 300}, {0, 0});
    in.MouseButtonChanged(engine::input::MouseButton::Left, true);
    FrameLoop::RunFrame(1.0 / 60);

    Cursor::PollData data;
    // An arbitrary marker that shows whether Poll wrote to the position.
    data.mousePosition = {1, 2, 0};
    driver.Poll(data);  // without the shared projection nothing moves and nothing is pressed
    EXPECT_EQ(data.mousePosition, Vec3(1, 2, 0));
    EXPECT_FALSE(data.isPress);

    NetProjection::SetOverride(&fixed);
    driver.Poll(data);
    EXPECT_TRUE(data.isPress);
    const Ray mouseRay = firstPerson.ScreenPointToRay({700, 300});
    // Cuts the mouse ray with the table plane at height 0.1. From a height of 0.5 with a downward
    // slope of -0.5, for example, the distance would be (0.1 - 0.5) / -0.5 = 0.8.
    const Vec3 onTable = mouseRay.At((0.1f - mouseRay.origin.y) / mouseRay.direction.y);
    const Ray shared = NetProjection::ScreenPointToRay(data.mousePosition);
    // The position handed over is a pixel of the shared camera, so it is the shared ray, not the
    // player's own, that must run through the table point.
    EXPECT_NEAR(glm::dot(shared.direction, Math::Normalized(onTable - shared.origin)), 1.0f, 1e-5f);

    // Looking up, the pointer never meets the table: the cursor stays where it was.
    eyes.GetTransform().SetLocalRotation(Math::Euler(-60, 0, 0));
    const Vec3 before = data.mousePosition;
    driver.Poll(data);
    EXPECT_EQ(data.mousePosition, before);
    in.MouseButtonChanged(engine::input::MouseButton::Left, false);
    NetProjection::ClearOverride();
    SceneManager::Reset();
}

TEST(ModeBaseTest, MeatPointsCutTheBaseThenRoundTheProductAwayFromZeroAndNeverGoBelowZero) {
    // Ids 100 to 102 hold the base points of cut types 1 to 3. Ids from 110 hold the factor of a
    // grade: -3 for Burn, 0.5 for Rare, 1.5 for OK and 2 for Perfect.
    std::map<int, float> table{{100, 2}, {101, 2.9f}, {102, 5},    {110, -3},
                               {111, 0}, {112, 0.5f}, {113, 1.5f}, {114, 2}};
    // The provider holds the local table by reference, so it must be removed again before this
    // test returns.
    MatchServices::Install().commonData = [&table](int id) -> std::optional<float> {
        auto it = table.find(id);
        return it == table.end() ? std::nullopt : std::optional<float>(it->second);
    };
    // The base class is abstract. These overrides only make it possible to create one, and
    // AddMeatPoint under test is the base's own.
    struct Mode : GameControllerBase {
        std::string GetLeaderBoardId() override { return "m"; }
        void AddScore(int, Meat::Grade, int, int, int) override {}
        bool IsGameOver() override { return false; }
    } mode;
    const struct {
        int type;
        Grade grade;
        int total;
    } steps[] = {
        {3, Grade::Grade_Rare, 3},                                // 5 x 0.5 = 2.5 rounds to 3
        {2, Grade::Grade_OK, 6},                                  // the base 2.9 is cut to 2: 2 x 1.5 = 3
        {1, Grade::Grade_Perfect, 10},                            // 2 x 2
        {0, Grade::Grade_Perfect, 10}, {6, Grade::Grade_OK, 10},  // no such cut
        {3, Grade::Grade_Burn, 0},                                // -15 stops at 0
    };
    for (const auto& s : steps) {
        mode.AddMeatPoint(s.type, s.grade);
        // The totals run on from step to step: 3, then 3 + 3 = 6, then 6 + 4 = 10. Types 0 and 6
        // leave it at 10, and the burnt piece would take it to -5, which becomes 0.
        EXPECT_EQ(mode.meat_point, s.total) << s.type;
    }
    MatchServices::ResetProviders();
}

TEST(ModeBaseTest, ALongFrameCountsOneTenSecondPeriodAndCarriesTheRest) {
    FrameLoop::Shutdown();
    Time::Reset();
    struct Mode : GameControllerBase {
        std::string GetLeaderBoardId() override { return "m"; }
        void AddScore(int, Meat::Grade, int, int, int) override {}
        bool IsGameOver() override { return false; }
    } mode;
    // With the 0.1 s frame the timer reaches 24.1. One update takes off a single period of ten, so
    // the count is 1 although two have passed, and 14.1 stays on the timer.
    mode.time_checker = 24.0f;
    FrameLoop::RunFrame(0.1);
    mode.UpdateGame();
    EXPECT_EQ(mode.time_check, 1);
    EXPECT_NEAR(mode.time_checker, 14.1f, 1e-4f);
}

TEST(FreeMultiSessionTest, GuestsGetTheFreeSeatsInOrderAndAnUnconfirmedSeatLapsesAfterTenSeconds) {
    FrameLoop::Shutdown();
    Time::Reset();
    FreeMultiSession session;
    // The host takes seat 0, which leaves seats 1 to 3 for the guests below.
    session.ReserveHostSeat();
    int seat = 0;
    for (int expected : {1, 2, 3}) {
        EXPECT_TRUE(session.TryReserveSeat("guest" + std::to_string(expected), seat));
        EXPECT_EQ(seat, expected);
    }
    EXPECT_FALSE(session.TryReserveSeat("late", seat));
    // A failed reservation overwrites the seat with -1, so the number from an earlier success
    // cannot be mistaken for a new one.
    EXPECT_EQ(seat, -1);
    EXPECT_FALSE(session.HasFreeSeat());

    EXPECT_TRUE(session.ConfirmSeat("guest1", 7, seat));
    // The host counts as confirmed, so guest1 makes two.
    EXPECT_EQ(session.ConfirmedCount(), 2);
    // 31 frames of a third of a second are about 10.33 s. Confirmed guest1 keeps seat 1, while the
    // pending seats 2 and 3 fall free.
    FrameLoop::RunFrames(31, 1.0 / 3);                    // a little over ten seconds
    EXPECT_TRUE(session.TryReserveSeat("guest2", seat));  // lapsed, so guest2 gets the lowest seat anew
    EXPECT_EQ(seat, 2);
    EXPECT_FALSE(session.IsPending("guest3"));
    // A confirmation that arrives after the lapse is refused. The guest would have to reserve
    // again.
    EXPECT_FALSE(session.ConfirmSeat("guest3", 9, seat));
    EXPECT_EQ(seat, -1);

    session.ReleaseSeatByConnectionId(7);
    EXPECT_EQ(session.Seat(1), FreeMultiSession::SeatState::Empty);
    EXPECT_TRUE(session.TryReserveBotSeat(seat));
    EXPECT_EQ(seat, 1);
    // Seat 0 is the host's, seat 2 is held for guest2 and seat 4 does not exist. Releasing any of
    // them must not disturb the bot in seat 1.
    for (int wrong : {0, 2, 4}) session.ReleaseBotSeat(wrong);
    EXPECT_EQ(session.Seat(1), FreeMultiSession::SeatState::Bot);
    session.ReleaseBotSeat(1);
    EXPECT_EQ(session.Seat(1), FreeMultiSession::SeatState::Empty);
}

TEST(HoldVisualTest, AGrabAttachesAfterFourTenthsOfASecondOrAMoveOfMoreThanThreeCentimetres) {
    MeatGrabAttachState state;
    state.Begin({0, 0, 0}, 0.0f, false);
    // Exactly 3 cm is not yet enough, while 3.1 cm is. The time limit works the other way: 0.4 s
    // itself already attaches.
    EXPECT_FALSE(state.Evaluate({0.03f, 0, 0}, 0.2f));
    EXPECT_TRUE(state.Evaluate({0.031f, 0, 0}, 0.2f));
    // The state above is attached by now, so Begin has to clear that before the time rule can be
    // tested on its own.
    state.Begin({0, 0, 0}, 0.0f, false);
    EXPECT_FALSE(state.Evaluate({0, 0, 0}, 0.39f));
    EXPECT_TRUE(state.Evaluate({0, 0, 0}, 0.4f));
    EXPECT_TRUE(state.Evaluate({0, 0, 0}, 0.0f));  // it stays attached
}

TEST(HoldVisualTest, AWristRollIsAmplifiedPastItsDeadZoneAndIgnoredAboutAnUprightAxis) {
    EXPECT_FLOAT_EQ(MeatHoldVisual::TwistResponse(5, 3), 0);
    // The result is not simply the angle times 3, which would give 105 here. A twist of 5 is
    // swallowed whole, and a negative twist keeps its sign.
    EXPECT_FLOAT_EQ(MeatHoldVisual::TwistResponse(35, 3), 90);
    EXPECT_FLOAT_EQ(MeatHoldVisual::TwistResponse(-60, 3), -180);
    const Vec3 axis = Math::Forward;
    const Quat roll = Math::AngleAxis(35, axis);
    const Quat amplified = MeatHoldVisual::AmplifyTwist(roll, axis, 3);
    // The rotation is purely about the forward axis, so its 35 degrees grow to the same 90 that
    // TwistResponse gives for a gain of 3.
    EXPECT_NEAR(Math::Angle(amplified, Math::Identity), 90, 0.1f);
    const Quat spin = Math::AngleAxis(35, Math::Up);
    // About the upright axis the gain is not applied: the result must match the 35 degree spin
    // that went in, so turning on the spot is not exaggerated.
    EXPECT_NEAR(Math::Angle(MeatHoldVisual::AmplifyTwist(spin, Math::Up, 3), spin), 0, 0.01f);
}

}  // namespace
}  // namespace qz
