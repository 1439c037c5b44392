// The save file as the game reads it back: encrypted with the default key, or plain, for each record
// type that is stored. A record that decodes must write and read back to the same bytes.
#include <cstdlib>

#include "foundation/save/SaveCodec.h"
#include "fuzz/FuzzInput.h"
#include "shell/save/ProgressSaveData.h"
#include "shell/save/SaveDataContainer.h"
#include "shell/save/SaveEncryption.h"

namespace {

using namespace qz::save;

template <SaveRecord T>
void Decode(std::span<const uint8_t> bytes, bool encrypted) {
    std::optional<std::vector<uint8_t>> stored(std::in_place, bytes.begin(), bytes.end());
    SaveLoadResult<T> result;
    try {
        result = encrypted ? DecodeSave<T>(stored, SaveEncryption::DefaultKey, SaveEncryption::DefaultIv)
                           : DecodeSave<T>(stored, "", "");
    } catch (const SaveCryptoError&) {
        return;
    }
    if (!result.data) return;
    std::vector<uint8_t> once = Serialize(*result.data);
    std::optional<T> again = Deserialize<T>(once);
    if (!again || Serialize(*again) != once) std::abort();  // what we wrote, we must read
    again->EnsureInitialized();
    Serialize(*again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qz::fuzz::QuietLog();
    qz::fuzz::FuzzInput input(data, size);
    bool encrypted = input.choice & 1;
    if (input.choice & 2)
        Decode<ProgressSaveData>(input.rest, encrypted);
    else
        Decode<SaveDataContainer>(input.rest, encrypted);
    return 0;
}
