/*
 * Turns the place where a puck ended into a Result that holds either a pocket or a hole, with the
 * other index at -1, and turns that Result into display text.
 */
#include "vr/minigames/MeatPachinkoScoring.h"

namespace qz::vr {

MeatPachinkoScoring::Result MeatPachinkoScoring::Score(int pocket, int meatType) {
    // An index outside the seven pockets, such as -1, gives a miss worth 0 points.
    if (pocket < 0 || pocket >= static_cast<int>(BasePoints.size())) return Miss();
    int points = BasePoints[pocket];
    return {pocket, points, points, meatType, -1, {}};
}

MeatPachinkoScoring::Result MeatPachinkoScoring::ScoreHole(int hole, const PachinkoLayout::Hole& spec,
                                                           int meatType) {
    std::string tag = spec.IsJackpot ? "JACKPOT!" : spec.IsTulip ? "TULIP!" : "HOLE!";
    return {-1, spec.Points, spec.Points, meatType, hole, tag};
}

std::string MeatPachinkoScoring::Label(const Result& result) {
    if (!result.IsHit()) return "MISS";
    std::string number = std::to_string(result.Points);
    if (result.Tag.empty()) return number;
    return "<size=55%>" + result.Tag + "</size>\n" + number;
}

}  // namespace qz::vr
