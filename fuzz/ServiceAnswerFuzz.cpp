// The service's answers as the client reads them: the player's items, a spending answer and the check-in
// list. A reader may refuse an answer with its own error, never with the JSON library's; what the
// items reader accepts must write to JSON that reads back the same.
#include <nlohmann/json.hpp>

#include <cstdlib>

#include "backend/BackendExceptions.h"
#include "backend/InventoryData.h"
#include "backend/PlayfabManagerEx.h"
#include "fuzz/FuzzInput.h"

namespace {

void Inventory(const std::string& text) {
    std::optional<qz::InventoryData> read = qz::InventoryData::FromJson(text);
    if (!read) return;
    std::string once = read->ToJson();
    std::optional<qz::InventoryData> again = qz::InventoryData::FromJson(once);
    if (!again || again->ToJson() != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qz::fuzz::QuietLog();
    qz::fuzz::FuzzInput input(data, size);
    std::string text(input.Text());
    try {
        switch (input.choice % 3) {
            case 0: Inventory(text); break;
            case 1: qz::PlayfabManagerEx::ParseMeatPointResponse(text); break;
            case 2: qz::PlayfabManagerEx::ParseCheckInList(text); break;
        }
    } catch (const nlohmann::json::exception&) {
        std::abort();  // the caller expects the reader's own errors
    } catch (const std::exception&) {
    }
    return 0;
}
