// One player of an online table in a process of its own: the real game as the program starts it, with
// its own data folder, on a shared service, paced by the wall clock (game time can run faster, so that a
// battle takes less of the test's time), driven by a scripted mouse. It reports what a player would see,
// one line each time it changes: the scene, the status line, its seat, the pieces of meat in the scene,
// the online result.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "shell/app/SystemManager.h"
#include "tests/play/GamePlayer.h"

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

class HeadsetHands;

class OnlinePeer {
public:
    // Starts the application and waits for its start-up (logged in to the service).
    explicit OnlinePeer(OnlinePeerOptions options);
    ~OnlinePeer();

    // Chooses an online mode (and the typed room number) and opens the free table.
    void Play(OnlineMode mode, const std::string& room = "");
    // One frame at the wall clock's pace, then the reports.
    void Frame();
    // One frame of exactly a sixtieth of a second, however long it took: for moves that must know how far
    // a hand goes in a frame, such as a throw's flick on a busy machine.
    void SteadyFrame();
    // Frames until `done`; false when `seconds` of real time passed first.
    bool RunUntil(const std::function<bool()>& done, double seconds);
    void RunFor(double seconds);

    std::string SceneName() const;
    std::string Status() const;
    bool AtTable() const;
    int MeatCount() const;
    // Takes a piece from the dish, lays it on the grate, lets it grill and eats it at the own cup.
    bool GrillAndEatOne(double grillGameSeconds = 6.0);
    // Drags a piece from the dish to the grate and leaves it there.
    bool LayOnePiece();
    // Frames until this peer's own cursor is spawned.
    bool WaitForOwnCursor(double seconds);

    GamePlayer& Player() { return *player; }
    // The scripted hands of a headset player; none for a flat one.
    HeadsetHands* Headset() { return hands.get(); }
    float TimeScale() const { return options.timeScale; }

    // Runs the commands that arrive on the standard input, a line each, until "quit" or the input ends:
    //   play MODE [ROOM]   MODE: quick, friend_host, friend_client, free_quick, free_host, free_client
    //   lay, eat           a piece on the grate; a piece grilled and eaten
    //   grate              where the pieces on the grate lie, x,z each
    //   throw              (in a headset) a piece from the dish into another player's face
    //   start, replay, title   the host's start, replay and title buttons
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
    // Each command reports its outcome; everything else the player sees is reported as it changes.
    int Serve();

private:
    void Report();
    void ReportReactions();
    void Run(const std::string& command);
    void JoinSilently(const std::string& room);
    void Measure(double seconds, bool moving);
    // Waits until a sixtieth of a second has passed since the last frame; the wall clock's time then.
    double Paced() const;
    // Runs one frame of `seconds` of the wall clock, then the reports.
    void Step(double seconds);
    std::optional<engine::Vec2> ScreenOf(const std::string& path) const;
    void DragTo(engine::Vec2 from, engine::Vec2 to, const std::function<bool()>& arrived = {});
    engine::Vec3 Spot() const;

    OnlinePeerOptions options;
    std::unique_ptr<GamePlayer> player;
    std::unique_ptr<HeadsetHands> hands;
    std::map<int, bool> reacting;  // by seat: another player seen eating
    int eatenHere = 0;             // pieces let go over the own cup, each on another side of it
    // On a host: keeps the battle's clock from running out while the test plays through a busy machine.
    bool holdingClock = false;
    struct Services;
    std::unique_ptr<Services> services;
    double lastFrame = 0;
    std::string lastScene, lastStatus, lastResult, lastPlayers;
    int lastMeats = -1, lastSeat = -1;
    bool lastReady = false;
    int lostHandler = -1;
    const void* lastManager = nullptr;
};

}  // namespace qz::play
