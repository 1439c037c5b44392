/*
 * Fills in and stores the two parts, each in its own slot; a part that reading leaves absent stays
 * so until Format, MigrateIfNeeded or EnsureInitialized runs.
 */
#include "shell/save/SaveDataContainer.h"

namespace qz::save {

void SaveDataContainer::Format() {
    settings.emplace().Format();
    record.emplace().Format();
}

void SaveDataContainer::MigrateIfNeeded() {
    if (!settings) settings.emplace().Format();
    if (!record) record.emplace().Format();
}

void SaveDataContainer::EnsureInitialized() {
    // Gives both parts a value, which the two dereferences below rely on.
    MigrateIfNeeded();
    settings->EnsureInitialized();
    record->EnsureInitialized();
}

void SaveDataContainer::WriteTo(RecordWriter& out) const {
    WriteRecord(out.Slot(0), settings);
    WriteRecord(out.Slot(1), record);
}

void SaveDataContainer::ReadFrom(const RecordReader& in) {
    if (auto r = in.Slot(0)) settings = ReadRecord<SettingsSaveData>(*r);
    if (auto r = in.Slot(1)) record = ReadRecord<RecordSaveData>(*r);
}

}  // namespace qz::save
