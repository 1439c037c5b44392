// The mouse of a flat-screen player at an online table, moved as a player moves it: a piece dragged
// from the dish to this seat's part of the grate, and a grilled one to the own cup where it shows.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace qz::play {

class GamePlayer;
class OnlinePeer;

class FlatHands {
public:
    FlatHands(OnlinePeer& peer, GamePlayer& player);

    // Drags a piece from the dish to the grate and leaves it there.
    bool LayOnePiece();
    // Takes a piece from the dish, lays it on the grate, lets it grill and eats it at the own cup.
    bool GrillAndEatOne(double grillGameSeconds = 6.0);
    // Moves the pointer to a pixel and holds it there until the host has had that place for a second.
    void HoldAt(engine::Vec2 at);

private:
    std::optional<engine::Vec2> ScreenOf(const std::string& path) const;
    void DragTo(engine::Vec2 from, engine::Vec2 to, const std::function<bool()>& arrived = {});
    // Presses at `from` and moves the mouse over twenty frames toward where `to` says, asked each frame.
    void PressAndGlide(engine::Vec2 from, const std::function<engine::Vec2()>& to);
    // Frames until this peer's pointer has stood at one place for `frames` frames, or `seconds` passed;
    // without a pointer, the wait ends at once when `withoutCursor`, else it goes on.
    void WaitUntilStill(int frames, double seconds, bool withoutCursor);
    engine::Vec3 Spot() const;

    OnlinePeer& peer;
    GamePlayer* player;
    int eatenHere = 0;  // pieces let go over the own cup, each on another side of it
};

}  // namespace qz::play
