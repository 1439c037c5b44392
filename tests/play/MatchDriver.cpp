/*
 * Turns what a player means to do into pointer moves, button presses and stepped frames. Take,
 * Flip and Serve find their targets in the world, project them to the screen and act through
 * Press, Travel and Release, where the choice between mouse and pad is made. Tend is the decision
 * on top: it reads the grill levels and serves or flips one piece a call. A caller's loop
 * alternates Take and Tend, and Serve leaves its records in the served list for checking
 * afterwards.
 */
#include "tests/play/MatchDriver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace qz::play {

using namespace engine;

GameManager& MatchDriver::Manager() const {
    GameManager* manager = GameManager::Instance();
    if (!manager) throw std::logic_error("no game manager");
    return *manager;
}

// Throws when the point has no place on the screen, so a test stops there instead of pressing
// somewhere meaningless.
Vec2 MatchDriver::At(Vec3 world) const {
    std::optional<Vec2> p = player.ScreenPoint(world);
    if (!p) throw std::logic_error("behind the camera");
    return *p;
}

Vec2 MatchDriver::At(const std::string& path) const {
    Object* object = World::Find(path);
    if (!object) throw std::logic_error("nothing at " + path);
    return At(object->GetTransform().Position());
}

// The 1 + 4 + 8 = 13 places are worked out once, but projected at each call, so they follow the
// camera. The fourteenth call starts again at the middle, whether or not that place is free.
Vec2 MatchDriver::NextSpot() {
    // The middle, a ring of four around it and an outer ring of eight: pieces never lie on each other. A
    // held piece hangs toward the camera, so the rings sit a little to the far side.
    static const std::vector<Vec3> spots = [] {
        std::vector<Vec3> out{{0.0f, -0.035f, 0.02f}};
        for (int i = 0; i < 4; ++i) {
            const float a = Math::Deg2Rad * (45.0f + 90.0f * static_cast<float>(i));
            out.push_back({0.055f * std::sin(a), -0.035f, 0.02f + 0.055f * std::cos(a)});
        }
        for (int i = 0; i < 8; ++i) {
            const float a = Math::Deg2Rad * (45.0f * static_cast<float>(i));
            out.push_back({0.11f * std::sin(a), -0.035f, 0.02f + 0.11f * std::cos(a)});
        }
        return out;
    }();
    return At(spots[static_cast<size_t>(spot++) % spots.size()]);
}

void MatchDriver::Move(Vec2 at) {
    if (byPad)
        player.PadMoveTo(at);
    else
        player.MoveTo(at);
}

// The step between moving and pressing lets the game see the pointer in place before the button
// goes down. The last step lets it act on the press, which Take relies on to find the new piece.
void MatchDriver::Press(Vec2 at) {
    Move(at);
    player.Step();
    if (byPad)
        player.PadButton(engine::input::GamepadButton::South, true);
    else
        player.Press();
    player.Step();
}

void MatchDriver::Release() {
    if (byPad)
        player.PadButton(engine::input::GamepadButton::South, false);
    else
        player.Release();
    player.Step();
}

void MatchDriver::Travel(Vec2 from, Vec2 to) {
    // A pad's pointer goes at the stick's pace; the mouse in eighteen even steps.
    if (byPad) {
        player.PadMoveTo(to);
        return;
    }
    // Starts at 1 because Press has already put the pointer at the start. The eighteenth step has
    // the fraction 1 and lands on the target.
    const int frames = 18;
    for (int i = 1; i <= frames; ++i) {
        Move(glm::mix(from, to, static_cast<float>(i) / frames));
        player.Step();
    }
}

void MatchDriver::Drag(Vec2 from, Vec2 to) {
    Press(from);
    Travel(from, to);
    Release();
}

std::vector<Meat*> MatchDriver::OnGrate() const {
    std::vector<Meat*> out;
    for (Meat* meat : World::FindAll<Meat>())
        if (!meat->GetObject().IsBeingDestroyed() && meat->IsOnPan()) out.push_back(meat);
    return out;
}

// Pressing on a dish is what makes a piece, so the new one is known by its absence from the list
// made before the press. Only a wrong cut uses up another try: if no piece appears, the gesture is
// still finished and null returned at once.
Meat* MatchDriver::Take(const std::string& dishPath, std::optional<int> type, int tries) {
    for (int attempt = 0; attempt < tries; ++attempt) {
        std::vector<Meat*> before = World::FindAll<Meat>();
        const Vec2 dish = At(dishPath);
        const Vec2 spotAt = NextSpot();
        Press(dish);
        Meat* taken = nullptr;
        for (Meat* meat : World::FindAll<Meat>())
            if (std::find(before.begin(), before.end(), meat) == before.end()) taken = meat;
        if (taken && type && taken->MeatType() != *type) {
            // Not the cut wanted: back onto the dish.
            --spot;
            Release();
            player.RunFor(0.3);
            continue;
        }
        Travel(dish, spotAt);
        Release();
        player.RunFor(0.2);
        return taken;
    }
    return nullptr;
}

void MatchDriver::Flip(Meat& meat) {
    const Vec2 at = At(meat.GetTransform().Position());
    Press(at);
    Release();
    player.RunFor(0.3);
}

// A side the piece has no entry for counts as level 0, ungrilled.
int MatchDriver::Level(const Meat& meat, Meat::Side side) {
    const auto& sides = meat.GrillSides();
    const size_t i = static_cast<size_t>(side);
    return i < sides.size() ? sides[i].GrillLevel : 0;
}

bool MatchDriver::BothDone(const Meat& meat) {
    return Level(meat, Meat::Side::A) == 4 && Level(meat, Meat::Side::B) == 4;
}

// A burnt piece scores its burn value whatever its sides. With 40 points for level 4 and a bonus
// of 20, levels 4 and 4 give 100, while 4 and 3 give no bonus.
int MatchDriver::ScoreOf(const Meat& meat, int levelA, int levelB, bool burnt) {
    if (burnt) return meat.score_burn;
    auto points = [&](int level) { return meat.score_lv[static_cast<size_t>(std::clamp(level, 0, 4))]; };
    const bool perfect = levelA == 4 && levelB == 4;
    return points(levelA) + points(levelB) + (perfect ? meat.perfect_bonus : 0);
}

void MatchDriver::Serve(Meat& meat, int area) {
    // Everything is read before the drag: frames pass during it, so the levels may change, and the
    // piece may be gone once it is let go.
    const int a = Level(meat, Meat::Side::A), b = Level(meat, Meat::Side::B);
    Served s{meat.MeatType(),
             a,
             b,
             meat.IsBurnt(),
             area,
             ScoreOf(meat, a, b, meat.IsBurnt()),
             Meat::EvaluateGrade(a, b, meat.IsBurnt())};
    const std::string target = area == 0 ? "Table/SauceCup" : "Table/GuestCup_" + std::to_string(area);
    Drag(At(meat.GetTransform().Position()), At(target));
    served.push_back(s);
    player.RunFor(0.1);
}

// Acts on one piece at most and then returns, because each action runs frames that can change the
// grate and make the list stale. Serving comes before turning, so a finished piece does not wait.
bool MatchDriver::Tend(const Wanted& wanted) {
    for (Meat* meat : OnGrate())
        if (std::optional<int> area = wanted(*meat)) {
            Serve(*meat, *area);
            return true;
        }
    for (Meat* meat : OnGrate()) {
        const Meat::Side down = meat->SideValue() == 0 ? Meat::Side::A : Meat::Side::B;
        const Meat::Side up = down == Meat::Side::A ? Meat::Side::B : Meat::Side::A;
        // The upper side must still be short of 4, or a piece done on both sides would be turned
        // again and again while it waits to be wanted.
        if (Level(*meat, down) == 4 && Level(*meat, up) < 4) {
            Flip(*meat);
            return true;
        }
    }
    // Keeps time moving when nothing is ready. A loop that calls this until the match is over
    // would otherwise never get there.
    player.Step();
    return false;
}

}  // namespace qz::play
