// The player's settings as the save file keeps them. Members are in the file's slot order; a new object
// holds zeros, and Format gives the defaults of a first start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/save/BinaryFormat.h"
#include "foundation/save/ISaveData.h"

namespace qz::save {

class SettingsSaveData : public ISaveData {
public:
    static constexpr int SlotCount = 16;  // slot 11 is empty in every version
    static constexpr std::string_view DefaultAvatarId = "builtin/00";

    bool isEnableFreeModeText = false;  // floating reaction labels in free play
    bool isEnableEatSound = false;
    bool isEnableFreeModeNotBurn = false;  // pieces never burn in free play
    float soundVolumeCoef = 0;             // master volume, 0 to 1 in steps of 0.1
    int32_t language = 0;  // 10 English, 22 Japanese, 40 and 41 Simplified and Traditional Chinese
    std::optional<std::string> playerName;
    std::optional<std::string> uuid;  // the backend login id, set by the first login
    int64_t lastReceive = 0;          // a stored local date (ticks and kind bits)
    int32_t chopStickId = 0;
    int32_t targetFramerate = 0;  // 60, 120, 240, or -1 for the platform's own
    bool isVSyncOff = false;
    std::optional<std::string> avatarId;
    bool isVRLeftHanded = false;
    float vrTableHeightOffset = 0;
    float vrTableDepthOffset = 0;

    // Not saved: when the result screen's rewarded ad was last started; back at its default (a day ago)
    // every start.
    int64_t lastReceive_Result = DayAgo();

    void Format() override;
    // Supplies a generated name and the default avatar where the file had none.
    void EnsureInitialized() override;

    // "NAME_" and five digits, as Format makes them.
    static bool IsGeneratedDefaultName(std::string_view name);
    static std::string GenerateDefaultName();
    // The display language a first start takes from the device's.
    static int32_t LanguageFromDevice();
    // The stored form of the local time one day ago: the default of both dates.
    static int64_t DayAgo();

    void WriteTo(RecordWriter& out) const;
    void ReadFrom(const RecordReader& in);
};

}  // namespace qz::save
