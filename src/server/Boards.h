// The leaderboards the service keeps, what kind each is, and the periods after which the daily and
// monthly boards start empty again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qz::server {

enum class BoardKind {
    Best,     // a mode's scores: each player's highest
    Total,    // meat points earned: each player's sum
    Members,  // supporters, written by the operator
    World,    // the worldwide meat count, spread over eight rows
};

enum class BoardPeriod { AllTime, Daily, Monthly };

struct BoardInfo {
    std::string name;  // as the client names it, e.g. "m_combo_w"
    std::string base;  // without the period suffix, e.g. "m_combo"
    BoardKind kind;
    BoardPeriod period;
};

inline constexpr std::string_view MeatPointBoard = "m_meatpoint";
inline constexpr std::string_view WorldBoard = "world_meat";
inline constexpr int WorldShards = 8;

std::optional<BoardInfo> FindBoard(std::string_view name);
// The names of every board that players' scores or points fill (the ones kept in memory for ranks).
std::span<const BoardInfo> RankedBoards();
std::optional<BoardInfo> FindMemberBoard(std::string_view shortName);  // "gold", "platinum", "vip"

// Daily boards turn over at 00:00 UTC, monthly boards at 00:00 UTC on the 1st. Two instants fall in the
// same period exactly when their keys are equal.
int64_t PeriodKey(BoardPeriod period, std::chrono::system_clock::time_point when);

}  // namespace qz::server
