// The player's records as the save file keeps them: best scores per board, games started, meat eaten and
// the eaten meat still to be added to the worldwide counter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/save/BinaryFormat.h"
#include "foundation/save/ISaveData.h"

namespace qz::save {

class RecordSaveData : public ISaveData {
public:
    static constexpr int SlotCount = 4;
    static constexpr int32_t MemberStartCount = 50;  // games after which the "member" achievement is due

    std::optional<TextIntMap> highScores;  // best score by leaderboard key
    int32_t start_count = 0;
    int64_t meat_total = 0;          // stops at the largest 64-bit value
    int32_t world_meat_pending = 0;  // stops at the largest 32-bit value

    void Format() override;
    void EnsureInitialized() override;

    // -1 for a key never stored.
    int32_t GetHighScore(const std::string& key) const;
    // Stores the score when the key has none yet, or when it beats the stored one: lower for time boards,
    // higher otherwise. True when stored.
    bool UpdateHighScore(const std::string& key, int32_t score, bool isTime);
    // Counts a game; the count wraps to 0 rather than overflow.
    void AddStartCount();

    void WriteTo(RecordWriter& out) const;
    void ReadFrom(const RecordReader& in);
};

}  // namespace qz::save
