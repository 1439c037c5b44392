/*
 * Plays the game from outside: each step looks up a live object in the scene world, works out the
 * screen point where it is drawn and hands that point to the scripted player, then runs frames so
 * that the game can answer. Failures come in two kinds. The bool waits report a timeout to the
 * caller, while the other steps throw, logic_error when the screen is not in the state the call
 * needs and runtime_error when something does not come in time. PlayScoreAttack uses the
 * GameManager without a null check, so WaitForMatch has to succeed before it.
 */
#include "tests/play/WholeGame.h"

#include <stdexcept>

#include "content/Scenes.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridScroller.h"
#include "engine/ui/TextField.h"
#include "match/GameManager.h"
#include "match/modes/GameController_Score.h"
#include "shell/app/SystemManager.h"
#include "shell/collection/ListCollectionGridAdapter.h"
#include "shell/menus/Result.h"
#include "shell/menus/Settings.h"
#include "shell/title/Title.h"
#include "shell/title/UnlockButton.h"
#include "tests/backend/BackendFixture.h"

namespace qz::play {

using namespace engine;

Vec2 WholeGame::ScreenOf(const Object& object) {
    Vec3 p = object.GetTransform().Position();
    Canvas* canvas = Canvas::Of(object);
    // Only a world-space canvas needs the camera. For any other object, with or without a canvas,
    // x and y of its position are taken as screen coordinates as they are.
    if (canvas && canvas->mode == CanvasMode::World)
        if (Camera* camera = Camera::Main()) p = camera->WorldToScreenPoint(p);
    return {p.x, p.y};
}

bool WholeGame::RunUntilReal(const std::function<bool()>& done, double realSeconds) {
    return testing::RunFramesUntil(done, realSeconds);
}

void WholeGame::OpenTitle() {
    content::RegisterScenes();  // the test's world stands in a splash of its own
    player.Load("Logo");
    if (!RunUntilReal([] { return SystemManager::IsInitialized(); }))
        throw std::runtime_error("the start-up never finished");
    if (!WaitForTitle()) throw std::runtime_error("the title never came up");
}

bool WholeGame::WaitForTitle() {
    // The callers use Title::Instance() right after this wait, so the scene's name alone is not
    // enough.
    if (!player.RunUntil([] { return SceneManager::ActiveName() == "Title" && Title::Instance(); }, 5))
        return false;
    player.RunFor(1.0);  // the title's panels slide in
    return true;
}

bool WholeGame::WaitForMatch(const std::string& scene) {
    // The order of the tests matters: IsInitialized is asked only once there is an instance to
    // ask.
    return RunUntilReal([&] {
        return SceneManager::ActiveName() == scene && GameManager::Instance() &&
               GameManager::Instance()->IsInitialized();
    });
}

void WholeGame::Click(const Ref<Button>& button) {
    if (!button) throw std::logic_error("no such button");
    Object& object = button->GetObject();
    // The click goes to a point on the screen, not to the button, so a hidden button has to be
    // caught here; otherwise the click would go to whatever is drawn at that place.
    if (!object.ActiveInHierarchy()) throw std::logic_error(object.Name() + " is not shown");
    player.Click(ScreenOf(object));
    player.RunFor(0.5);
}

void WholeGame::ClosePoster() {
    // A poster may come a little late or not at all, so this looks for it over up to 30 steps and
    // then returns quietly. Callers need not know whether one will show.
    for (int i = 0; i < 30; ++i) {
        Object* poster = World::Find("InterstitialPoster");
        if (poster && poster->ActiveInHierarchy()) {
            player.Click(Vec2(player.ScreenSize()) * 0.5f);
            player.Step(5);
            return;
        }
        player.Step();
    }
}

WholeGame::Match WholeGame::PlayScoreAttack() {
    auto* mode = dynamic_cast<GameController_Score*>(GameManager::Instance()->gameController.Get());
    if (!mode) throw std::logic_error("not a score attack");
    // The driver outlives a match, so what it noted as served in an earlier one is dropped first.
    driver.served.clear();
    int taken = 0;
    double played = 0;
    // The limit is in game time, not real time: 600 seconds at 60 frames each, or 36000 frames.
    while (!driver.Manager().IsGameOver() && played < 600) {
        const int64_t before = Time::FrameCount();
        // Tops the grate up to three pieces, one per turn of the loop. The count starts at 0, so
        // beef comes first and then tongue and beef take turns.
        if (driver.OnGrate().size() < 3) driver.Take(taken++ % 2 ? "Table/Dish_Tongue" : "Table/Dish_Beef");
        if (!driver.Manager().IsGameOver())
            driver.Tend([](const Meat& meat) -> std::optional<int> {
                // A burnt piece gets the same answer as one done on both sides; a piece still
                // grilling gets none.
                if (MatchDriver::BothDone(meat) || meat.IsBurnt()) return 0;
                return std::nullopt;
            });
        // Counts the frames that the take and the tending used up: 30 frames add 0.5 seconds.
        played += static_cast<double>(Time::FrameCount() - before) / 60.0;
    }
    if (!driver.Manager().IsGameOver()) throw std::runtime_error("the score attack never ended");
    return {mode->score, mode->meat_point};
}

Result& WholeGame::WaitForResult() {
    Result* result = nullptr;
    if (!RunUntilReal([&] {
            // Looked up afresh on each poll, since the result may not exist yet when the wait
            // begins.
            result = World::FindFirst<Result>();
            return result && result->Data().Phase == Result::BoardData::State::Ready;
        }))
        throw std::runtime_error("the result never showed its boards");
    player.RunFor(1.0);
    return *result;
}

UnlockButton* WholeGame::CoverOf(UnlockFlags mode) const {
    // Hidden covers are searched too, so a mode that is already unlocked still has its cover
    // found, and the caller can check that it is no longer shown.
    for (UnlockButton* cover : World::FindAll<UnlockButton>(true))
        if (cover->unlockFlags == mode) return cover;
    return nullptr;
}

void WholeGame::ClickCollectible(int32_t id) {
    auto* adapter = World::FindFirst<ListCollectionGridAdapter>();
    if (!adapter || !adapter->grid) throw std::logic_error("the collection is not open");
    player.RunFor(0.5);
    int index = -1;
    for (size_t i = 0; i < adapter->Data.size(); ++i)
        if (adapter->Data[i].id == id) index = static_cast<int>(i);
    if (index < 0) throw std::logic_error("the collection has no such item");
    GridScroller& grid = *adapter->grid;
    // The wheel over the grid until the item's cell is wholly in view.
    player.MoveTo(ScreenOf(grid.GetObject()));
    player.Step();
    for (int turn = 0; turn < 40; ++turn) {
        // A cell may be missing or inactive while its item is out of view, so the wheel is turned,
        // up to 40 times, until there is an active one to click.
        Object* cell = grid.CellFor(index);
        if (cell && cell->ActiveInHierarchy()) {
            Button* button = cell->GetComponentInChildren<Button>(true);
            if (!button) throw std::logic_error("the item's cell has no button");
            player.RunFor(0.3);
            Click(Ref<Button>(*button));
            return;
        }
        player.Scroll({0, -1});
        player.Step(3);
    }
    throw std::runtime_error("the wheel never brought the item into view");
}

bool WholeGame::CollectibleOnTable(int32_t id) const {
    char name[32];
    // The number is padded to two digits, so id 7 looks for Collectible_07 and id 123 for
    // Collectible_123.
    std::snprintf(name, sizeof name, "Collectible_%02d", id);
    Object* place = World::Find("Table/Collection/CollectionPlace_0");
    if (!place) return false;
    for (int i = 0; i < 30 && place->ChildCount() == 0; ++i) player.Step();
    if (place->ChildCount() == 0 || place->Child(0).Name() != name) return false;
    std::optional<Vec2> at = player.ScreenPoint(place->GetTransform().Position());
    const Vec2 size(player.ScreenSize());
    // A point exactly on the screen's edge counts as outside, and so does a place that has no
    // screen point.
    return at && at->x > 0 && at->y > 0 && at->x < size.x && at->y < size.y;
}

void WholeGame::Rename(Settings& settings, const std::string& name) {
    TextField* field = settings.uiParam.inputFieldName.Get();
    if (!field) throw std::logic_error("the settings have no name field");
    player.Click(ScreenOf(field->GetObject()));
    player.Step(2);
    // Away with what stands there, as a player would: to its end, then the back key.
    player.KeyTap(engine::input::Key::End);
    // Taken before the loop, because the text gets shorter with each key.
    const size_t length = field->Text().size();
    for (size_t i = 0; i < length; ++i) player.KeyTap(engine::input::Key::Backspace);
    player.Type(name);
    player.RunFor(0.5);
}

}  // namespace qz::play
