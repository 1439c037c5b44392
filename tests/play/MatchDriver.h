// A player who grills by eye on top of the scripted player: takes pieces from a dish (putting back a
// cut it does not want), lays them on the grate, turns each when the side below shows done, and eats
// or serves it once it is as done as wanted, all with the mouse. It writes down what each piece looked
// like when it let go of it over an eat area, so that tests can work out the score for themselves.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "match/GameManager.h"
#include "match/meat/Meat.h"
#include "tests/play/GamePlayer.h"

namespace qz::play {

class MatchDriver {
public:
    struct Served {
        int type, levelA, levelB;
        bool burnt;
        int eatArea;
        int add;            // the piece's own score by the table's rules
        Meat::Grade grade;  // and its grade
    };
    // What to do with a piece now: where to eat it, or nothing yet.
    using Wanted = std::function<std::optional<int>(const Meat&)>;

    explicit MatchDriver(GamePlayer& player) : player(player) {}

    GameManager& Manager() const;
    Vec2 At(const std::string& path) const;
    Vec2 At(Vec3 world) const;
    // Places on the grate that pieces are laid on, in turn.
    Vec2 NextSpot();

    // Takes a piece from the dish at `dishPath`; with `type` set, puts other cuts back until it gets one.
    Meat* Take(const std::string& dishPath, std::optional<int> type = std::nullopt, int tries = 6);
    // Turns the piece over with a quick click.
    void Flip(Meat& meat);
    // Carries the piece to eat area `area` and lets go there; writes down what it served.
    void Serve(Meat& meat, int area);
    // One look over the grate: eats what `wanted` says, else turns the first piece whose lower side is
    // done. Steps a frame when there was nothing to do. True when it acted.
    bool Tend(const Wanted& wanted);
    std::vector<Meat*> OnGrate() const;

    // The score a piece earns as the table counts it.
    static int ScoreOf(const Meat& meat, int levelA, int levelB, bool burnt);
    // Both sides done (level 4), the perfect grill.
    static bool BothDone(const Meat& meat);
    static int Level(const Meat& meat, Meat::Side side);

    // The mouse, or the pad's stick and button when set.
    bool byPad = false;
    std::vector<Served> served;

private:
    void Press(Vec2 at);
    void Release();
    void Move(Vec2 at);
    void Travel(Vec2 from, Vec2 to);  // with the press held
    void Drag(Vec2 from, Vec2 to);
    GamePlayer& player;
    int spot = 0;
};

}  // namespace qz::play
