// The upright free table in a landscape window: its picture, its interface and the pointer all live in
// a centred 9:16 box with dark bars beside it, and the title fills the whole window again.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/ScreenArea.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "match/GameManager.h"
#include "match/meat/Meat.h"
#include "match/table/HeatController.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/MenuPause.h"
#include "shell/title/Title.h"
#include "tests/play/WholeGame.h"
#include "tests/shell/ShellFixture.h"

namespace qz::play {
namespace {

using namespace engine;

// Pixels from the bottom left: x, y, width, height.
struct Box {
    float x, y, width, height;
    float Right() const { return x + width; }
    float Top() const { return y + height; }
};

Box OnScreen(const Object& object) {
    const RectTransform* rect = RectOf(object);
    if (!rect) return {0, 0, 0, 0};
    Vec2 low(1e9f), high(-1e9f);
    for (const Vec3& corner : rect->WorldCorners()) {
        low = glm::min(low, Vec2(corner));
        high = glm::max(high, Vec2(corner));
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

void ExpectInside(const Box& inner, const Box& outer, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_GE(inner.x, outer.x - 0.5f);
    EXPECT_GE(inner.y, outer.y - 0.5f);
    EXPECT_LE(inner.Right(), outer.Right() + 0.5f);
    EXPECT_LE(inner.Top(), outer.Top() + 0.5f);
    EXPECT_GT(inner.width, 0);
}

Box CameraBox() {
    const Vec4 pixels = Camera::Main()->PixelRect();
    return {pixels.x, pixels.y, pixels.z, pixels.w};
}

Box RootCanvasBox(const Object& inside) {
    const Canvas* canvas = Canvas::Of(inside);
    while (canvas && !canvas->IsRootCanvas()) canvas = Canvas::Of(*canvas->GetObject().Parent());
    return canvas ? OnScreen(canvas->GetObject()) : Box{0, 0, 0, 0};
}

HeatController& Heat() {
    auto* heat = World::FindFirst<HeatController>();
    if (!heat) throw std::logic_error("the table has no heat dial");
    return *heat;
}

size_t Pieces() {
    return World::FindAll<Meat>().size();
}

class PortraitTableTest : public ::testing::TestWithParam<IVec2> {};

TEST_P(PortraitTableTest, TheUprightTableLivesInACentredBoxAndTheTitleFillsTheWindowAgain) {
    const IVec2 size = GetParam();
    GamePlayer player({.size = size});
    testing::ShellWorld world;
    WholeGame game(player);
    game.OpenTitle();
    ASSERT_FALSE(ScreenArea::Aspect());

    // As the title's portrait button does it: the orientation first, then the scene.
    (void)SystemManager::Current()->SetOrientationAsync(false);
    SceneManager::Load("GameFreeVertical");
    ASSERT_TRUE(game.WaitForMatch("GameFreeVertical"));
    player.RunFor(0.5);

    const float width = std::round(static_cast<float>(size.y) * 9 / 16);
    const Box box{std::floor((static_cast<float>(size.x) - width) / 2), 0, width, static_cast<float>(size.y)};
    const Box camera = CameraBox();
    EXPECT_NEAR(camera.x, box.x, 0.5f);
    EXPECT_NEAR(camera.width, box.width, 0.5f);
    EXPECT_NEAR(camera.height, box.height, 0.5f);
    EXPECT_NEAR(Camera::Main()->Aspect(), 9.0f / 16, 0.01f);

    // The interface lies in the box: the heat dial at its lower left, the pause button at its lower right.
    const Box dial = OnScreen(Heat().GetObject());
    const Box pause = OnScreen(GameManager::Instance()->buttonPause->GetObject());
    ExpectInside(dial, box, "heat dial");
    ExpectInside(pause, box, "pause button");
    EXPECT_LT(dial.x - box.x, box.width * 0.1f);
    EXPECT_LT(box.Right() - pause.Right(), box.width * 0.15f);
    EXPECT_LT(pause.y - box.y, box.height * 0.1f);
    const Box canvas = RootCanvasBox(Heat().GetObject());
    EXPECT_NEAR(canvas.x, box.x, 1);
    EXPECT_NEAR(canvas.width, box.width, 1);

    // A piece taken from a dish through the box lands on the grate.
    Meat* taken = game.driver.Take("Table/Dish_Beef");
    ASSERT_NE(taken, nullptr) << "a press on the dish took nothing";
    EXPECT_LT(std::abs(taken->GetTransform().Position().x), 0.2f);
    EXPECT_LT(std::abs(taken->GetTransform().Position().z), 0.2f);
    player.RunFor(0.5);

    // Presses on the bars, beside the dishes and beside the dial's buttons, reach nothing, not even when
    // dragged into the box.
    const size_t pieces = Pieces();
    const int heat = Heat().HeatLevel();
    const Vec2 dish = game.driver.At("Table/Dish_Beef");
    const Vec2 minus = WholeGame::ScreenOf(Heat().uiParam.buttonMinus->GetObject());
    for (const float y : {dish.y, minus.y, box.height * 0.5f}) {
        for (const float x : {box.x - 4, box.Right() + 4}) {
            SCOPED_TRACE(::testing::Message() << "at " << x << ", " << y);
            player.Click({x, y});
            player.Drag({x, y}, {box.x + box.width * 0.5f, box.height * 0.5f}, 0.3);
            player.RunFor(0.3);
            EXPECT_EQ(Pieces(), pieces);
            EXPECT_EQ(Heat().HeatLevel(), heat);
        }
    }
    // The pad's pointer stops at the box's edges.
    for (const float x : {box.x - 60, box.Right() + 60}) {
        EXPECT_FALSE(player.PadMoveTo({x, box.height * 0.5f}, 3));
        const Vec2 at = player.PointerPosition();
        EXPECT_GE(at.x, box.x - 0.5f);
        EXPECT_LE(at.x, box.Right() + 0.5f);
        EXPECT_NEAR(std::abs(at.x - x), 60, 60 * 0.5f);
    }
    player.PadStick({0, 0});
    player.MoveTo({box.x + box.width * 0.5f, box.height * 0.5f});
    player.RunFor(0.3);

    // While the same press inside the box turns the heat down.
    game.Click(Heat().uiParam.buttonMinus);
    EXPECT_EQ(Heat().HeatLevel(), heat - 1);

    // Pause, and back to the title, which is whole-window again.
    game.Click(GameManager::Instance()->buttonPause);
    auto* menu = World::FindFirst<MenuPause>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(player.RunUntil([menu] { return menu->IsActive(); }, 3));
    ExpectInside(OnScreen(menu->uiParam.buttonExitToTitle->GetObject()), box, "exit button");
    // Its settings page fits the box too, and closes with a click.
    game.Click(menu->uiParam.buttonGameSettings);
    ASSERT_TRUE(menu->SettingsObject()->ActiveInHierarchy());
    ExpectInside(OnScreen(*menu->SettingsObject()->Find("Frame")), box, "settings page");
    game.Click(menu->uiParam.buttonExitGameSettings);
    ASSERT_FALSE(menu->SettingsObject()->ActiveInHierarchy());
    game.Click(menu->uiParam.buttonExitToTitle);
    ASSERT_TRUE(game.WaitForTitle());
    EXPECT_FALSE(ScreenArea::Aspect());
    const Box full = CameraBox();
    EXPECT_NEAR(full.x, 0, 0.5f);
    EXPECT_NEAR(full.width, static_cast<float>(size.x), 0.5f);
    const Box title = RootCanvasBox(Title::Instance()->uiParam.buttonFreeMode->GetObject());
    EXPECT_NEAR(title.x, 0, 1);
    EXPECT_NEAR(title.width, static_cast<float>(size.x), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, PortraitTableTest, ::testing::Values(IVec2{1280, 720}, IVec2{1440, 900}),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace qz::play
