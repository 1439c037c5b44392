/*
 * Supplies defaults for the player's settings and moves them to and from numbered slots. Format
 * draws on the clock, the random generator and the device's language, while EnsureInitialized
 * replaces just an absent name or avatar. GenerateDefaultName and IsGeneratedDefaultName share one
 * name pattern and have to change together. A slot number ties one line of WriteTo to one line of
 * ReadFrom.
 */
#include "shell/save/SettingsSaveData.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "foundation/core/AppUtil.h"
#include "foundation/core/TimeUtil.h"

namespace qz::save {

using AppUtil::SystemLanguage;

// Does not touch uuid or chopStickId. SaveDataContainer calls it on a newly made object, so there
// they keep their initial values.
void SettingsSaveData::Format() {
    soundVolumeCoef = 1.0f;
    isEnableFreeModeText = true;
    isEnableEatSound = true;
    isEnableFreeModeNotBurn = false;
    lastReceive = DayAgo();
    lastReceive_Result = lastReceive;
    targetFramerate = 60;
    isVSyncOff = false;
    playerName = GenerateDefaultName();
    avatarId = std::string(DefaultAvatarId);
    isVRLeftHanded = false;
    vrTableHeightOffset = 0;
    vrTableDepthOffset = 0;
    language = LanguageFromDevice();
    engine::Log::Info("PlayerName = {}", *playerName);
}

void SettingsSaveData::EnsureInitialized() {
    if (!playerName) playerName = GenerateDefaultName();
    if (!avatarId) avatarId = std::string(DefaultAvatarId);
}

bool SettingsSaveData::IsGeneratedDefaultName(std::string_view name) {
    // Five characters of prefix and five digits make 10: "NAME_00042" goes on to the digit check,
    // "NAME_42" fails on length.
    if (name.size() != 10 || !name.starts_with("NAME_")) return false;
    for (char c : name.substr(5))
        if (c < '0' || c > '9') return false;
    return true;
}

std::string SettingsSaveData::GenerateDefaultName() {
    // Zero padding keeps the name at a fixed length, so 42 becomes "NAME_00042" and
    // IsGeneratedDefaultName recognises it.
    return fmt::format("NAME_{:05}", engine::Random::Shared().Range(0, 99999));
}

int64_t SettingsSaveData::DayAgo() {
    // The day is taken off in UTC ticks, before the conversion to a local date.
    return TimeUtil::ToLocalDateBinary(TimeUtil::UtcTicks() - TimeUtil::TicksPerDay);
}

int32_t SettingsSaveData::LanguageFromDevice() {
    switch (AppUtil::GetSystemLanguage()) {
        // A device that reports plain Chinese gets Simplified; a language without a case, such as
        // French, gets English.
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified:
            return static_cast<int32_t>(SystemLanguage::ChineseSimplified);
        case SystemLanguage::Japanese: return static_cast<int32_t>(SystemLanguage::Japanese);
        case SystemLanguage::ChineseTraditional:
            return static_cast<int32_t>(SystemLanguage::ChineseTraditional);
        default: return static_cast<int32_t>(SystemLanguage::English);
    }
}

// Slot 11 is left out here and in ReadFrom, and lastReceive_Result is not saved.
void SettingsSaveData::WriteTo(RecordWriter& out) const {
    out.Slot(0).WriteBool(isEnableFreeModeText);
    out.Slot(1).WriteBool(isEnableEatSound);
    out.Slot(2).WriteBool(isEnableFreeModeNotBurn);
    out.Slot(3).WriteFloat(soundVolumeCoef);
    out.Slot(4).WriteInt32(language);
    out.Slot(5).WriteText(playerName);
    out.Slot(6).WriteText(uuid);
    out.Slot(7).WriteInt64(lastReceive);
    out.Slot(8).WriteInt32(chopStickId);
    out.Slot(9).WriteInt32(targetFramerate);
    out.Slot(10).WriteBool(isVSyncOff);
    out.Slot(12).WriteText(avatarId);
    out.Slot(13).WriteBool(isVRLeftHanded);
    out.Slot(14).WriteFloat(vrTableHeightOffset);
    out.Slot(15).WriteFloat(vrTableDepthOffset);
}

void SettingsSaveData::ReadFrom(const RecordReader& in) {
    // A missing slot keeps the member's current value, so a shorter record still loads.
    if (auto r = in.Slot(0)) isEnableFreeModeText = r->ReadBool();
    if (auto r = in.Slot(1)) isEnableEatSound = r->ReadBool();
    if (auto r = in.Slot(2)) isEnableFreeModeNotBurn = r->ReadBool();
    if (auto r = in.Slot(3)) soundVolumeCoef = r->ReadFloat();
    if (auto r = in.Slot(4)) language = r->ReadInt32();
    if (auto r = in.Slot(5)) playerName = r->ReadText();
    if (auto r = in.Slot(6)) uuid = r->ReadText();
    if (auto r = in.Slot(7)) lastReceive = r->ReadInt64();
    if (auto r = in.Slot(8)) chopStickId = r->ReadInt32();
    if (auto r = in.Slot(9)) targetFramerate = r->ReadInt32();
    if (auto r = in.Slot(10)) isVSyncOff = r->ReadBool();
    if (auto r = in.Slot(12)) avatarId = r->ReadText();
    if (auto r = in.Slot(13)) isVRLeftHanded = r->ReadBool();
    if (auto r = in.Slot(14)) vrTableHeightOffset = r->ReadFloat();
    if (auto r = in.Slot(15)) vrTableDepthOffset = r->ReadFloat();
}

}  // namespace qz::save
