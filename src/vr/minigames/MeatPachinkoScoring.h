// Points for the end of a pachinko puck: a pocket by its place along the bottom, a hole by its value.
#pragma once

#include <array>
#include <string>

#include "vr/minigames/PachinkoLayout.h"

namespace qz::vr {

class MeatPachinkoScoring {
public:
    static constexpr std::array<int, 7> BasePoints = {500, 300, 100, 50, 100, 300, 500};

    struct Result {
        int Pocket = -1;
        int BasePoints = 0;
        int Points = 0;
        int MeatType = 0;
        int Hole = -1;
        std::string Tag;  // the hole's word, or empty
        bool IsHit() const { return Pocket >= 0 || Hole >= 0; }
        bool IsHole() const { return Hole >= 0; }
    };

    static Result Miss() { return {}; }
    static Result Score(int pocket, int meatType);
    static Result ScoreHole(int hole, const PachinkoLayout::Hole& spec, int meatType);
    static std::string Label(const Result& result);
};

}  // namespace qz::vr
