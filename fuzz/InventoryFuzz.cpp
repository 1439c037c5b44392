// The player's items as the client reads them from the service's answer. What reads must write to JSON
// that reads back the same.
#include <cstdlib>

#include "backend/InventoryData.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qz::fuzz::QuietLog();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<qz::InventoryData> read = qz::InventoryData::FromJson(text);
    if (!read) return 0;
    std::string once = read->ToJson();
    std::optional<qz::InventoryData> again = qz::InventoryData::FromJson(once);
    if (!again || again->ToJson() != once) std::abort();
    return 0;
}
