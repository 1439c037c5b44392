// The whole game played with a game pad alone: the stick moves the on-screen chopsticks, A presses the
// buttons it rests on, takes meat from the dish, turns it with a quick tap and serves it.
#include <gtest/gtest.h>

#include "content/Scenes.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "foundation/input/VirtualMouse.h"
#include "match/modes/GameController_Score.h"
#include "shell/menus/Result.h"
#include "shell/menus/Settings.h"
#include "shell/title/Title.h"
#include "tests/play/MatchDriver.h"
#include "tests/shell/ShellFixture.h"

namespace qz::play {
namespace {

using namespace engine;
using engine::input::GamepadButton;

// Where an object of the interface shows on the screen.
Vec2 ScreenOf(const Object& object) {
    Vec3 p = object.GetTransform().Position();
    Canvas* canvas = Canvas::Of(object);
    if (canvas && canvas->mode == CanvasMode::World)
        if (Camera* camera = Camera::Main()) p = camera->WorldToScreenPoint(p);
    return {p.x, p.y};
}

class PadPlayTest : public ::testing::Test {
protected:
    // Starts the game at its splash and leaves it with a press of A, which the splash takes at once.
    void PadToTheTitle() {
        content::RegisterScenes();
        player.Load("Logo");
        ASSERT_TRUE(testing::RunFramesUntil([] { return SystemManager::IsInitialized(); }));
        player.PadTap(GamepadButton::South);
        ASSERT_TRUE(
            player.RunUntil([] { return SceneManager::ActiveName() == "Title" && Title::Instance(); }, 3));
        player.Step(40);
    }
    // Rests the pointer on a button and presses A.
    void PressButton(const Ref<Button>& button) {
        ASSERT_TRUE(button) << "no such button";
        ASSERT_TRUE(button->GetObject().ActiveInHierarchy()) << button->GetObject().Name();
        Vec2 at = ScreenOf(button->GetObject());
        ASSERT_TRUE(player.PadMoveTo(at))
            << button->GetObject().Name() << " at " << at.x << "," << at.y << " pointer "
            << player.PointerPosition().x << "," << player.PointerPosition().y;
        player.PadTap(GamepadButton::South);
        player.Step(10);
    }
    qz::input::VirtualMouse& Pointer() const {
        auto* pointer = World::FindFirst<qz::input::VirtualMouse>();
        if (!pointer) throw std::logic_error("the application has no pointer");
        return *pointer;
    }

    GamePlayer player;
    testing::ShellWorld world;
    MatchDriver driver{player};
};

TEST_F(PadPlayTest, AScoreAttackFromTheTitleToTheResultAndBack) {
    ASSERT_NO_FATAL_FAILURE(PadToTheTitle());
    EXPECT_TRUE(Pointer().IsPad());

    Title& title = *Title::Instance();
    PressButton(title.uiParam.buttonChallenge);
    ASSERT_TRUE(title.uiParam.objMenuChallenge->ActiveInHierarchy());
    player.Step(30);
    PressButton(title.uiParam.menuChallenge.buttonScoreAttack);
    ASSERT_TRUE(player.RunUntil(
        [] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 10));
    ASSERT_EQ(SceneManager::ActiveName(), "GameScore");
    auto* mode = dynamic_cast<GameController_Score*>(driver.Manager().gameController.Get());
    ASSERT_NE(mode, nullptr);

    driver.byPad = true;
    int taken = 0;
    double played = 0;
    while (!driver.Manager().IsGameOver() && played < 600) {
        const int64_t before = Time::FrameCount();
        // Two pieces at a time: the pad's pointer is slower than a mouse.
        if (driver.OnGrate().size() < 2) driver.Take(taken++ % 2 ? "Table/Dish_Tongue" : "Table/Dish_Beef");
        if (!driver.Manager().IsGameOver())
            driver.Tend([](const Meat& meat) -> std::optional<int> {
                if (MatchDriver::BothDone(meat) || meat.IsBurnt()) return 0;
                return std::nullopt;
            });
        played += static_cast<double>(Time::FrameCount() - before) / 60.0;
    }
    ASSERT_TRUE(driver.Manager().IsGameOver()) << "served " << driver.served.size();
    EXPECT_TRUE(Pointer().IsPad());
    ASSERT_GE(driver.served.size(), 8u);
    int sum = 0, perfect = 0;
    for (const auto& s : driver.served) {
        sum += s.add;
        perfect += s.grade == Meat::Grade::Grade_Perfect;
    }
    EXPECT_GE(perfect, static_cast<int>(driver.served.size()) - 1);
    EXPECT_EQ(mode->score, sum);
    EXPECT_EQ(mode->uiParam.textScore->Text(), std::to_string(sum));

    // The result comes up with this score, and its Title button takes the pad back to the title.
    Result* result = nullptr;
    ASSERT_TRUE(testing::RunFramesUntil([&] {
        result = World::FindFirst<Result>();
        return result && result->Data().Phase == Result::BoardData::State::Ready;
    }));
    EXPECT_EQ(result->uiParam.textScore->Text(), std::to_string(sum));
    player.Step(60);
    PressButton(result->uiParam.buttonTitle);
    // The poster shown between the result and the title closes on a press as well.
    for (int i = 0; i < 3 && SceneManager::ActiveName() != "Title"; ++i) {
        player.PadTap(GamepadButton::South);
        player.Step(20);
    }
    EXPECT_TRUE(player.RunUntil([] { return SceneManager::ActiveName() == "Title"; }, 5));
}

TEST_F(PadPlayTest, ThePointerGlidesOntoAMenuButtonItComesNear) {
    ASSERT_NO_FATAL_FAILURE(PadToTheTitle());
    ASSERT_TRUE(Pointer().IsPad());

    // Brought onto the button's right part and let go, the pointer moves on by itself to its middle.
    Object& button = Title::Instance()->uiParam.buttonChallenge->GetObject();
    Vec2 centre = ScreenOf(button);
    ASSERT_TRUE(player.PadMoveTo(centre + Vec2{40, 0}, 5, 12));
    player.Step(30);
    EXPECT_EQ(Pointer().SnapTarget(), &button);
    EXPECT_LE(glm::length(player.PointerPosition() - centre), 10.0f)
        << player.PointerPosition().x << "," << player.PointerPosition().y << " vs " << centre.x << ","
        << centre.y;

    // At the table the pause button is the only one, so pieces of meat still draw the pointer.
    PressButton(Title::Instance()->uiParam.buttonChallenge);
    player.Step(30);
    PressButton(Title::Instance()->uiParam.menuChallenge.buttonScoreAttack);
    ASSERT_TRUE(player.RunUntil(
        [] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 10));
    EXPECT_EQ(World::FindAllWithTag(qz::input::VirtualMouse::SnapTag).size(), 1u);
}

TEST_F(PadPlayTest, APressOnTheVolumeGaugeTakesThePadPointersPlace) {
    player.MoveTo({1270, 360});  // the system's mouse rests at the screen's right edge
    ASSERT_NO_FATAL_FAILURE(PadToTheTitle());
    Title& title = *Title::Instance();
    PressButton(title.uiParam.buttonGameSettings);
    player.Step(30);
    Settings* page = title.uiParam.objMenuGameSettings->GetComponent<Settings>();
    ASSERT_NE(page, nullptr);
    RectTransform& gauge = *page->uiParam.soundVolume.gaugeRect;

    // The pad's pointer goes to three tenths of the gauge and presses there.
    Rect r = gauge.GetRect();
    Vec3 left = gauge.GetTransform().TransformPoint({r.x, 0, 0});
    Vec3 right = gauge.GetTransform().TransformPoint({r.x + r.width, 0, 0});
    ASSERT_TRUE(player.PadMoveTo(Vec2{left.x + (right.x - left.x) * 0.3f, left.y}, 5, 3));
    ASSERT_TRUE(Pointer().IsPad());
    player.PadTap(GamepadButton::South);
    player.Step(5);
    EXPECT_NEAR(SystemManager::Current()->SaveData->settings->soundVolumeCoef, 0.3f, 0.03f)
        << left.x << "," << left.y << " .. " << right.x << " pointer " << player.PointerPosition().x << ","
        << player.PointerPosition().y;
}

}  // namespace
}  // namespace qz::play
