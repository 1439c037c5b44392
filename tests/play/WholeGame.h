// A new player on top of the scripted player: finds the application's screens and clicks their buttons
// where they are drawn, plays a score attack by eye, and waits for what the service answers.
#pragma once

#include <functional>
#include <string>

#include "backend/PlayfabManagerEx.h"
#include "engine/ui/Selectable.h"
#include "tests/play/MatchDriver.h"

namespace qz {
class Result;
class Settings;
class UnlockButton;
}  // namespace qz

namespace qz::play {

class WholeGame {
public:
    explicit WholeGame(GamePlayer& player) : player(player), driver(player) {}

    // Where an object of the interface shows on the screen.
    static Vec2 ScreenOf(const engine::Object& object);

    // The splash until the title has come up and settled.
    void OpenTitle();
    bool WaitForTitle();
    bool WaitForMatch(const std::string& scene);
    // Clicks the button where it is drawn and lets the screen answer.
    void Click(const engine::Ref<engine::Button>& button);
    // Clicks a poster away when one shows.
    void ClosePoster();
    // Frames until `done` holds, with the short real pauses that answers from the service need.
    bool RunUntilReal(const std::function<bool()>& done, double realSeconds = 15);

    struct Match {
        int score = 0;
        int meatPoints = 0;
    };
    // A score attack to its game over, served as it grills.
    Match PlayScoreAttack();
    Result& WaitForResult();

    UnlockButton* CoverOf(UnlockFlags mode) const;
    // Scrolls the collection's grid with the wheel to the item and clicks it.
    void ClickCollectible(int32_t id);
    // The item's model stands at the collection's first place on the table, on the screen.
    bool CollectibleOnTable(int32_t id) const;
    // Clicks the name field, types the name and presses Enter.
    void Rename(Settings& settings, const std::string& name);

    GamePlayer& player;
    MatchDriver driver;
};

}  // namespace qz::play
