// One player of an online table in a process of its own: the real game as the program starts it, with
// its own data folder, on a shared service, paced by the wall clock (game time can run faster, so that a
// battle takes less of the test's time). Its mouse (FlatHands) or its headset's hands (HeadsetHands) play,
// its commands (PeerCommands) come a line at a time, and it reports what a player would see (PeerReports).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "shell/app/SystemManager.h"
#include "tests/play/ChildProcess.h"
#include "tests/play/GamePlayer.h"

namespace qz {
class Cursor;
}  // namespace qz

namespace qz::play {

struct OnlinePeerOptions {
    uint16_t port = 0;
    std::filesystem::path dataDir;
    std::string name;
    float timeScale = 4.0f;
    // Draws each frame offscreen at `size`, for pictures of what the player sees.
    bool draw = false;
    engine::IVec2 size{1280, 720};
    // Plays in a headset: the game's headset presentation, its hands posed by script.
    bool headset = false;
};

class FlatHands;
class HeadsetHands;
class PeerCommands;
class PeerReports;

// This peer's own cursor, spawned or not; none before the table has one.
Cursor* MyCursor();
// The room number of this process's online table; empty before it has one.
std::string TableRoom();
// The player avatars at a seat with their model loaded.
int SeatedAvatars();

class OnlinePeer {
public:
    // Starts the application and waits for its start-up (logged in to the service).
    explicit OnlinePeer(OnlinePeerOptions options);
    ~OnlinePeer();

    // Chooses an online mode (and the typed room number) and opens the free table.
    void Play(OnlineMode mode, const std::string& room = "");
    // One frame at the wall clock's pace, about sixty a second.
    void Frame();
    // One frame of exactly a sixtieth of a second, however long it took: for moves that must know how far
    // a hand goes in a frame, such as a throw's flick on a busy machine.
    void SteadyFrame();
    // Frames until `done`; false when `seconds` of real time passed first.
    bool RunUntil(const std::function<bool()>& done, double seconds);
    void RunFor(double seconds);
    // Frames until this peer's own cursor is spawned.
    bool WaitForOwnCursor(double seconds);
    // Work done around every frame: before it, with the game time it will step, and after it.
    void BeforeEachFrame(std::function<void(float gameSeconds)> work) { before.push_back(std::move(work)); }
    void AfterEachFrame(std::function<void()> work) { after.push_back(std::move(work)); }

    std::string SceneName() const;
    std::string Status() const;
    bool AtTable() const;
    int MeatCount() const;

    GamePlayer& Player() { return *player; }
    // The scripted mouse of a flat-screen player, or the scripted hands of a headset player.
    FlatHands* Flat() { return flat.get(); }
    HeadsetHands* Headset() { return hands.get(); }
    float TimeScale() const { return options.timeScale; }

    // Runs the commands that arrive on the standard input, a line each, until "quit" or the input ends:
    //   play MODE [ROOM]   MODE: quick, friend_host, friend_client, free_quick, free_host, free_client
    //   lay, eat [turned]  a piece on the grate; a piece grilled and eaten (in a headset, turned over
    //                      by the wrist on the way to the mouth when asked)
    //   grate              where the pieces on the grate lie, x,z each
    //   throw              (in a headset) a piece from the dish into another player's face
    //   bite, swallow, hover, crunch, seat, served, chairs, headsets   (see HeadsetHands.cpp)
    //   start, replay, title   the host's start, replay and title buttons
    //   clock hold|end     the host's battle clock stays over half full; runs out in a few seconds
    //   silent ROOM        joins the table of that room number and never sends a name
    //   name TEXT          the name the player goes by from now on, as typed
    //   garbage            sends the host bytes that are no message
    //   sharing [on]       switches avatar sharing on (for the next table), and tells which of its
    //                      endpoints this peer runs and whether they are being ticked
    //   steal              moves and presses every other player's cursor, as if it were its own
    //   nonsense           sends positions that are no numbers: cursor, press, grab, throw, anchors
    //   where, sane        its own cursor's place and press; how many things stand at no number
    //   aim X Y, seen      holds the pointer at a pixel; tells where the others' chopsticks show
    //   peek               opens the overview peek, tells its name tags, and closes it
    //   leave              asks to leave the free table, answers No, asks again and clicks Yes
    //   measure SECONDS MOVING   counts the table's traffic for that long, the pointer sweeping the
    //                      table when MOVING is 1: a guest what it receives, a host what each guest sends
    //   watch, held        watches, until asked how far, how near the tip of the other players' hands
    //                      the pieces they hold show, in the frames where neither moves
    // Each command reports its outcome; everything else the player sees is reported as it changes.
    int Serve();

    // Frames until each of `guests`, told to join this host's table, has said "ready guest" and every
    // one of `diners` avatars is seated; false when `seconds` of real time passed first. `ready` tells
    // which guests had said so.
    bool SeatGuests(const std::vector<std::unique_ptr<ChildProcess>>& guests, int diners, double seconds,
                    std::vector<bool>& ready);

private:
    // Runs one frame of `seconds` of the wall clock.
    void Advance(double seconds);

    OnlinePeerOptions options;
    std::unique_ptr<GamePlayer> player;
    std::unique_ptr<FlatHands> flat;
    std::unique_ptr<HeadsetHands> hands;
    std::unique_ptr<PeerReports> reports;
    std::unique_ptr<PeerCommands> commands;
    std::vector<std::function<void(float)>> before;
    std::vector<std::function<void()>> after;
    struct Services;
    std::unique_ptr<Services> services;
    double lastFrame = 0;
};

}  // namespace qz::play
