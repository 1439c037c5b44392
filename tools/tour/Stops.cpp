#include "tools/tour/Stops.h"

#include "engine/input/Key.h"
#include "match/GameManager.h"
#include "match/modes/GameController_Combo.h"
#include "tests/play/GamePlayer.h"
#include "tests/play/MatchDriver.h"

namespace qz::tour {

namespace {

// Starts a mode and grills one piece until it is eaten where `area` says, so that its floating label
// shows in the picture.
void PlayOnePiece(Context& c, const char* scene, const play::MatchDriver::Wanted& wanted) {
    c.player.Load(scene);
    c.player.RunUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 6);
    play::MatchDriver driver(c.player);
    driver.Take("Table/Dish_Beef");
    driver.Take("Table/Dish_Tongue");
    for (int i = 0; i < 60 * 30 && driver.served.empty(); ++i) driver.Tend(wanted);
    c.player.RunFor(0.15);
}

std::optional<int> EatWhenDone(const Meat& meat) {
    return play::MatchDriver::BothDone(meat) ? std::optional<int>(0) : std::nullopt;
}

}  // namespace

const std::vector<Stop>& Stops() {
    static const std::vector<Stop> stops = {
        {"table-free",
         [](Context& c) {
             c.player.Load("GameFree");
             c.player.RunFor(2.0);
         }},
        {"mode-free-beer",
         [](Context& c) {
             c.player.Load("GameFree");
             c.player.RunFor(1.0);
             c.player.KeyDown(engine::input::Key::B);
             c.player.RunFor(3.0);
         }},
        {"mode-free-vertical",
         [](Context& c) {
             c.player.Load("GameFreeVertical");
             c.player.RunFor(2.0);
         }},
        {"mode-score", [](Context& c) { PlayOnePiece(c, "GameScore", EatWhenDone); }},
        {"mode-countdown",
         [](Context& c) {
             c.player.Load("GameTimeAttack");
             c.player.RunFor(1.2);
         }},
        {"mode-time-attack", [](Context& c) { PlayOnePiece(c, "GameTimeAttack", EatWhenDone); }},
        {"mode-combo",
         [](Context& c) {
             // The first order's cut, served: the order row moves on and the combo shows.
             c.player.Load("GameCombo");
             c.player.RunUntil(
                 [] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 6);
             auto* mode = dynamic_cast<GameController_Combo*>(GameManager::Instance()->gameController.Get());
             const int order = mode->CurrentOrder();
             play::MatchDriver driver(c.player);
             driver.Take(order == 2 || order == 5 ? "Table/Dish_Tongue" : "Table/Dish_Beef", order);
             for (int i = 0; i < 60 * 30 && driver.served.empty(); ++i) driver.Tend(EatWhenDone);
             c.player.RunFor(0.15);
         }},
        {"mode-grill-master", [](Context& c) { PlayOnePiece(c, "GameGrillMaster", EatWhenDone); }},
        {"mode-best-friend",
         [](Context& c) {
             // The first done piece goes to the middle guest, wanted or not.
             PlayOnePiece(c, "GameBestFriend", [](const Meat& meat) -> std::optional<int> {
                 return play::MatchDriver::BothDone(meat) ? std::optional<int>(2) : std::nullopt;
             });
         }},
    };
    return stops;
}

}  // namespace qz::tour
