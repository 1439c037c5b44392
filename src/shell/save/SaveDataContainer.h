// The root of the save file: the settings and the records, either of which a file may lack.
#pragma once

#include <optional>

#include "foundation/save/BinaryFormat.h"
#include "foundation/save/ISaveData.h"
#include "shell/save/RecordSaveData.h"
#include "shell/save/SettingsSaveData.h"

namespace qz::save {

class SaveDataContainer : public ISaveData {
public:
    static constexpr int SlotCount = 2;

    std::optional<SettingsSaveData> settings;
    std::optional<RecordSaveData> record;

    // Fresh defaults for both parts.
    void Format() override;
    // Formats whichever part is absent; present parts are left alone.
    void MigrateIfNeeded();
    // MigrateIfNeeded, then repairs the members that each part left absent.
    void EnsureInitialized() override;

    void WriteTo(RecordWriter& out) const;
    void ReadFrom(const RecordReader& in);
};

}  // namespace qz::save
