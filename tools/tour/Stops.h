// The tour's stops: each gets a fresh game, plays its way to one screen and leaves it on show.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qz::play {
class GamePlayer;
}

namespace qz::tour {

struct Context {
    play::GamePlayer& player;
    std::string language;
};

struct Stop {
    std::string name;  // also the picture's file name
    std::function<void(Context&)> visit;
};

// Every stop, in the order a player meets them.
const std::vector<Stop>& Stops();
// Ends what the last stop left running (its application and service); after the last picture.
void Finish();

}  // namespace qz::tour
