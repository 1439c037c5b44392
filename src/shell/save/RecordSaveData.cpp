/*
 * Holds the best scores and running totals and copies them to and from numbered slots. WriteTo and
 * ReadFrom must agree on those numbers, and a slot missing from the input leaves its member as it
 * was. Only highScores can be absent; GetHighScore reports that as -1 and UpdateHighScore creates
 * the map when needed.
 */
#include "shell/save/RecordSaveData.h"

#include <limits>

#include "foundation/platform/PlatformServices.h"

namespace qz::save {

void RecordSaveData::Format() {
    highScores.emplace();
    start_count = 0;
    meat_total = 0;
    world_meat_pending = 0;
}

void RecordSaveData::EnsureInitialized() {
    if (!highScores) highScores.emplace();
}

int32_t RecordSaveData::GetHighScore(const std::string& key) const {
    if (!highScores) return -1;
    auto found = highScores->find(key);
    return found == highScores->end() ? -1 : found->second;
}

bool RecordSaveData::UpdateHighScore(const std::string& key, int32_t score, bool isTime) {
    if (!highScores) highScores.emplace();
    auto [entry, added] = highScores->try_emplace(key, score);
    if (added) return true;
    // Strict comparisons, so a tie stores nothing: with 90 held, a time of 85 replaces it, while
    // another 90 returns false.
    bool better = isTime ? score < entry->second : score > entry->second;
    if (better) entry->second = score;
    return better;
}

void RecordSaveData::AddStartCount() {
    start_count = start_count == std::numeric_limits<int32_t>::max() ? 0 : start_count + 1;
    // An equality test, so the step from 49 to 50 sets it and the step to 51 does not.
    if (start_count == MemberStartCount)
        platform::PlatformServices::Achievements().SetAchievement("member", true);
}

void RecordSaveData::WriteTo(RecordWriter& out) const {
    out.Slot(0).WriteTextIntMap(highScores);
    out.Slot(1).WriteInt32(start_count);
    out.Slot(2).WriteInt64(meat_total);
    out.Slot(3).WriteInt32(world_meat_pending);
}

void RecordSaveData::ReadFrom(const RecordReader& in) {
    if (auto r = in.Slot(0)) highScores = r->ReadTextIntMap();
    if (auto r = in.Slot(1)) start_count = r->ReadInt32();
    if (auto r = in.Slot(2)) meat_total = r->ReadInt64();
    if (auto r = in.Slot(3)) world_meat_pending = r->ReadInt32();
}

}  // namespace qz::save
