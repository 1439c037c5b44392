// The collectible catalogue: for each item its id, the address of its small model for the table, its
// icon, its rarity and its weight in the lottery. Read from a data file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class SD_GachaData {
public:
    struct Data {
        int32_t ID = 0;
        std::string MODEL;  // address of the model template
        std::string ICON;   // sprite name in the collectible atlas
        int32_t RARE = 1;
        int32_t GACHA_RATE = 0;  // weight in the draw; 0 is never drawn
    };
    std::vector<Data> datas;

    const Data* GetData(int32_t id) const;
    void AddData(int32_t ID, std::string MODEL, std::string ICON, int32_t RARE, int32_t GACHA_RATE);

    // A JSON array of rows {"ID", "MODEL", "ICON", "RARE", "GACHA_RATE"}. Throws std::runtime_error
    // naming the file, the row and what is wrong.
    static SD_GachaData Load(const std::filesystem::path& file);
};
