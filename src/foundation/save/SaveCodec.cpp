/*
 * Keeps the log calls of DecodeSave out of the template, so that its header needs no log include.
 */
#include "foundation/save/SaveCodec.h"

#include "engine/core/Log.h"

namespace qz::save {

void LogDeserializeFailed(std::string_view reason) {
    engine::Log::Warning("Savedata Deserialize Failed");
    engine::Log::Info("[SaveManager] {}", reason);
}

void LogLoadFinished() {
    engine::Log::Info("SaveData Load Finish");
}

}  // namespace qz::save
