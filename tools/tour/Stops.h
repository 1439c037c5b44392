// The tour's stops: each gets a fresh game, plays its way to one screen and leaves it on show.
#pragma once

#include <cstdint>
#include <filesystem>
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
    // Writes the picture in place of a shot of the screen (a headset's eyes); none: the screen.
    std::function<bool(const std::filesystem::path&)> picture = {};
    // Undoes what the stop set beyond its game (a headset); after the picture.
    std::function<void()> leave = {};
};

// The application around a stop: a fresh data folder and the service on this machine, as a first start.
void StartApplication(Context& c);
// The headset's stops: the seated player's views and both eyes.
std::vector<Stop> HeadsetStops();
// The headset's wall displays, each seen from the seat.
std::vector<Stop> WallStops();
// Meat darts in the headset: the board called down at the free table, and a challenge to its result.
std::vector<Stop> DartsStops();
// Meat pachinko in the headset: the challenge's lit board with pucks falling through it.
std::vector<Stop> PachinkoStops();
// The headset's heads-up pieces: the countdown, a score and the throw reminder.
std::vector<Stop> HudStops();

// The headset's title and its menus.
std::vector<Stop> MenuStops();
// The best-friend guests across the headset's table, with their order bubbles.
std::vector<Stop> GuestStops();

// A table of four online, as its host sees it: filling up, at play, from the overview and at its result.
std::vector<Stop> OnlineStops();
// Ends the table of those stops with its players and service.
void FinishOnline();
// Ends the application that the stops before the online ones share.
void EndShellApplication();
// A guest of those stops, in a process of its own: the game as a scripted player serving commands.
int ServeOnlinePeer(uint16_t port, const std::string& name, const std::filesystem::path& dataDir);

// Every stop, in the order a player meets them.
const std::vector<Stop>& Stops();
// Ends what the last stop left running (its application and service); after the last picture.
void Finish();

}  // namespace qz::tour
