/*
 * Holds the boards the service knows and finds them by name. Ranked boards are built once and then
 * shared unchanged, while member and world boards are made anew at each lookup. PeriodKey numbers
 * the periods, so two times within one period share a key.
 */
#include "server/Boards.h"

#include <array>
#include <vector>

namespace qz::server {
namespace {

constexpr std::array<std::string_view, 7> Modes = {"highscores", "timeattack", "combo",       "grillmaster",
                                                   "bestfriend", "meatdarts",  "meatpachinko"};
constexpr std::array<std::string_view, 3> Members = {"m_member_vip", "m_member_platinum", "m_member_gold"};

std::vector<BoardInfo> MakeRanked() {
    std::vector<BoardInfo> boards;
    // Each base yields three boards with a common base name: m_combo, m_combo_w by day and
    // m_combo_m by month. Seven modes and the meat points make 24.
    auto add = [&](std::string base, BoardKind kind) {
        boards.push_back({base, base, kind, BoardPeriod::AllTime});
        boards.push_back({base + "_w", base, kind, BoardPeriod::Daily});
        boards.push_back({base + "_m", base, kind, BoardPeriod::Monthly});
    };
    for (std::string_view mode : Modes) add("m_" + std::string(mode), BoardKind::Best);
    add(std::string(MeatPointBoard), BoardKind::Total);
    return boards;
}

const std::vector<BoardInfo>& Ranked() {
    // Built on the first call and never changed, so spans from RankedBoards stay valid.
    static const std::vector<BoardInfo> boards = MakeRanked();
    return boards;
}

}  // namespace

std::span<const BoardInfo> RankedBoards() {
    return Ranked();
}

std::optional<BoardInfo> FindBoard(std::string_view name) {
    for (const BoardInfo& board : Ranked()) {
        if (board.name == name) return board;
    }
    for (std::string_view member : Members) {
        if (member == name) return BoardInfo{std::string(name), std::string(name), BoardKind::Members};
    }
    if (name == WorldBoard) return BoardInfo{std::string(name), std::string(name), BoardKind::World};
    return std::nullopt;
}

std::optional<BoardInfo> FindMemberBoard(std::string_view shortName) {
    std::optional<BoardInfo> board = FindBoard("m_member_" + std::string(shortName));
    // Only member boards may leave here, whatever kind the lookup found.
    if (board && board->kind != BoardKind::Members) return std::nullopt;
    return board;
}

int64_t PeriodKey(BoardPeriod period, std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // Days are counted in UTC, and floor rounds down for times before 1970 too.
    sys_days day = floor<days>(when);
    switch (period) {
        case BoardPeriod::AllTime: return 0;
        case BoardPeriod::Daily: return day.time_since_epoch().count();
        case BoardPeriod::Monthly: {
            year_month_day date{day};
            // Months are numbered without gaps across years: December 1999 gives 23999 and January
            // 2000 gives 24000.
            return int64_t(int(date.year())) * 12 + int64_t(unsigned(date.month())) - 1;
        }
    }
    return 0;
}

}  // namespace qz::server
