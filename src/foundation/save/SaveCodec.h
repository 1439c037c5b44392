// The two ends of the save chain that need no waiting: a record to the bytes that are stored
// (serialised, then encrypted when a key is given) and stored bytes back to a record.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/save/BinaryFormat.h"
#include "foundation/save/SaveCrypto.h"

namespace qz::save {

enum class SaveLoadStatus {
    Missing,     // no stored content, or an empty file
    Loaded,      // a record came back
    Absent,      // the content holds the absent-record marker
    Unreadable,  // decrypted, but not save data: the caller should keep the file and start afresh
};

template <typename T>
struct SaveLoadResult {
    std::shared_ptr<T> data;
    SaveLoadStatus status = SaveLoadStatus::Missing;
    std::string problem;  // what was wrong with unreadable content
};

// Logs the warning and the finish line of a decoded load.
void LogDeserializeFailed(std::string_view reason);
void LogLoadFinished();

template <SaveRecord T>
std::vector<uint8_t> EncodeSave(const T& record, std::string_view key, std::string_view iv) {
    std::vector<uint8_t> bytes = Serialize(record);
    // Only the key decides: an empty IV with a key still encrypts (and fails on its length).
    if (!key.empty()) bytes = EncryptAes(bytes, key, iv);
    return bytes;
}

// A decryption failure throws SaveCryptoError; content that decrypts but does not decode loads as
// nothing with a warning.
template <SaveRecord T>
SaveLoadResult<T> DecodeSave(const std::optional<std::vector<uint8_t>>& stored, std::string_view key,
                             std::string_view iv) {
    if (!stored || stored->empty()) return {};
    std::vector<uint8_t> plain = key.empty() ? *stored : DecryptAes(*stored, key, iv);
    SaveLoadResult<T> result;
    try {
        std::optional<T> record = Deserialize<T>(plain);
        result.status = record ? SaveLoadStatus::Loaded : SaveLoadStatus::Absent;
        if (record) result.data = std::make_shared<T>(std::move(*record));
    } catch (const std::exception& error) {
        LogDeserializeFailed(error.what());
        result.status = SaveLoadStatus::Unreadable;
        result.problem = error.what();
    }
    LogLoadFinished();
    return result;
}

}  // namespace qz::save
