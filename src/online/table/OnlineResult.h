// The end of an online battle on every peer: one row a seat, named from the lobby's list of names,
// sorted by score (seat order among equals) and ranked 1, 2, 3 ... in that order, shown on the board.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "online/table/Result_Net.h"

namespace qz {

class OnlineResult final : public engine::Component {
public:
    static std::vector<Result_Net::ResultData> BuildRows(
        const std::array<int, 4>& scores, int playerNum, int ownSeat,
        const std::optional<std::vector<std::string>>& names);
    // The names of the lobby's "N" attribute, filtered for display; none without a usable list.
    static std::optional<std::vector<std::string>> GetPlayerNamesFromLobby();
    static std::optional<std::vector<std::string>> ParseNames(const std::string& json);

    void ShowResult_Net();
    // Hands a score received for a seat to the battle's controller. Scores travel inside the
    // controller's own calls today, so nothing comes this way yet.
    void AddScoreReceive(int id, int add, int gradeInt);
};

}  // namespace qz
