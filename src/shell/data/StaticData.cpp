/*
 * Reads the two data tables from JSON files and looks rows up by id. Each Load checks the shape of
 * the file and of its rows while filling a local table, and throws on the first error, so a caller
 * never receives a half-read table. Lookups walk the rows in order and return the first match, or
 * null when there is none.
 */
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "shell/data/SD_CommonData.h"
#include "shell/data/SD_GachaData.h"

namespace {

// The last argument of parse turns its exceptions off. A syntax error comes back as a discarded
// value, which lets the message name the file.
nlohmann::ordered_json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(fmt::format("cannot read {}", file.string()));
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(in, nullptr, false);
    if (parsed.is_discarded()) throw std::runtime_error(fmt::format("{} is not valid JSON", file.string()));
    return parsed;
}

// The range is tested before the cast narrows the value: 3000000000 is refused instead of
// wrapping. 5.0 is refused as well, since it is parsed as a floating-point number.
int32_t WholeNumber(const nlohmann::ordered_json& value, const std::string& where) {
    if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)
        throw std::runtime_error(where + " is not a 32-bit whole number");
    return static_cast<int32_t>(value.get<int64_t>());
}

}  // namespace

// The pointer leads into datas and is good until that vector changes.
const SD_CommonData::Data* SD_CommonData::GetData(int32_t id) const {
    for (const Data& row : datas)
        if (row.ID == id) return &row;
    return nullptr;
}

void SD_CommonData::AddData(int32_t ID, float COMMON_DATA_VALUE) {
    datas.push_back({ID, COMMON_DATA_VALUE});
}

int32_t SD_CommonData::GetInt(int32_t id, int32_t fallback) const {
    const Data* row = GetData(id);
    // 2.9 gives 2 and -2.9 gives -2.
    return row ? static_cast<int32_t>(std::trunc(row->COMMON_DATA_VALUE)) : fallback;
}

SD_CommonData SD_CommonData::Load(const std::filesystem::path& file) {
    nlohmann::ordered_json table = ReadJson(file);
    if (!table.is_object())
        throw std::runtime_error(fmt::format("{} is not an object of id -> value", file.string()));
    SD_CommonData data;
    for (const auto& [key, value] : table.items()) {
        size_t used = 0;
        int id = 0;
        try {
            id = std::stoi(key, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // The conversion has to use up the whole key: "12a" reads as 12 with two of three
        // characters used, and is refused. "7" and "07" are both id 7, and lookups then find the
        // earlier row.
        if (used != key.size())
            throw std::runtime_error(fmt::format("{}: \"{}\" is not an id", file.string(), key));
        if (!value.is_number() || !std::isfinite(value.get<double>()))
            throw std::runtime_error(fmt::format("{}: id {} has no number", file.string(), key));
        data.AddData(id, value.get<float>());
    }
    return data;
}

const SD_GachaData::Data* SD_GachaData::GetData(int32_t id) const {
    for (const Data& row : datas)
        if (row.ID == id) return &row;
    return nullptr;
}

void SD_GachaData::AddData(int32_t ID, std::string MODEL, std::string ICON, int32_t RARE,
                           int32_t GACHA_RATE) {
    datas.push_back({ID, std::move(MODEL), std::move(ICON), RARE, GACHA_RATE});
}

SD_GachaData SD_GachaData::Load(const std::filesystem::path& file) {
    nlohmann::ordered_json rows = ReadJson(file);
    if (!rows.is_array()) throw std::runtime_error(fmt::format("{} is not a list of rows", file.string()));
    SD_GachaData data;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // Rows are counted from 0 in the messages.
        std::string where = fmt::format("{} row {}", file.string(), i);
        if (!row.is_object()) throw std::runtime_error(where + " is not an object");
        // Returns a reference into the parsed rows, so nothing is copied until the values are
        // stored.
        auto field = [&](const char* name) -> const nlohmann::ordered_json& {
            auto found = row.find(name);
            if (found == row.end()) throw std::runtime_error(fmt::format("{} lacks {}", where, name));
            return *found;
        };
        const auto& model = field("MODEL");
        const auto& icon = field("ICON");
        if (!model.is_string() || !icon.is_string())
            throw std::runtime_error(where + ": MODEL and ICON must be texts");
        int32_t rate = WholeNumber(field("GACHA_RATE"), where + " GACHA_RATE");
        // Zero is allowed and keeps the item out of the draw.
        if (rate < 0) throw std::runtime_error(where + ": GACHA_RATE is negative");
        data.AddData(WholeNumber(field("ID"), where + " ID"), model.get<std::string>(),
                     icon.get<std::string>(), WholeNumber(field("RARE"), where + " RARE"), rate);
    }
    return data;
}
