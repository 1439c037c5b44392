// The game's numeric tuning values by id (meat-point factors, prices, cooldowns), read from the data file
// that the service reads its prices from too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

class SD_CommonData {
public:
    struct Data {
        int32_t ID = 0;
        float COMMON_DATA_VALUE = 0;
    };
    std::vector<Data> datas;

    // The first row with this id, in file order.
    const Data* GetData(int32_t id) const;
    void AddData(int32_t ID, float COMMON_DATA_VALUE);
    // The value cut toward zero, or `fallback` when no row has the id.
    int32_t GetInt(int32_t id, int32_t fallback = 0) const;

    // A JSON object of id -> number. Throws std::runtime_error naming the file and what is wrong.
    static SD_CommonData Load(const std::filesystem::path& file);
};
