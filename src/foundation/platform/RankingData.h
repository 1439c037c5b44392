// One leaderboard row, as the backend's download makes it and the result and ranking screens show it.
#pragma once

#include <cstdint>
#include <string>

namespace qz {

struct RankingData {
    RankingData(int32_t rank, std::string name, int32_t score, bool isMine)
        : rank(rank), name(std::move(name)), score(score), isMine(isMine) {}

    int32_t rank = 0;   // the place on the board
    std::string name;   // the player's display name
    int32_t score = 0;  // as shown
    bool isMine = false;
};

}  // namespace qz
