// Leaderboard columns as the title's ranking panel and the result board show them: a header, a column
// of rows (rank, name, score) and, for the periodic boards, the time left until the reset.
#pragma once

#include "backend/leaderboard/RankingPlate.h"
#include "engine/ui/Label.h"

namespace qz::content::screens {

struct RankingColumn {
    engine::Object* root = nullptr;
    std::vector<engine::Ref<RankingPlate>> plates;
    engine::Label* remain = nullptr;  // the reset countdown, when the column has one
};

// `rows` plates of `rowHeight` under a header of the common text `headerId`.
RankingColumn AddRankingColumn(engine::Object& parent, const char* name, engine::Vec2 size,
                               engine::Vec2 position, int headerId, bool withRemain, int rows = 11,
                               float rowHeight = 58);

}  // namespace qz::content::screens
