// Text lookup for the whole game: the entry of an id in the "Common" or "Gacha" table, in the language of
// the player's settings. Never null: the empty text stands for none, and each kind of trouble is logged
// once per process.
#pragma once

#include <string>
#include <string_view>

namespace qz {

class TextUtils {
public:
    static constexpr int TextIdDefaultPlayerNameVR = 2102;

    static std::string GetText(int id, bool isForceEnglish = false);
    static std::string GetTextGacha(int id);
    static std::string Lookup(std::string_view table, int id, bool isForceEnglish,
                              bool& isLoggedTableMissing);
    // The player's language code; English (logged once) while no settings are loaded.
    static std::string CurrentCode(int id);
    // The table's text when it is there and not empty, else the literal of the player's language
    // (English before the start-up has completed).
    static std::string GetTextOrFallback(int id, std::string_view jpn, std::string_view eng,
                                         std::string_view chs, std::string_view cht);
    static std::string GetDefaultPlayerNameVR();

private:
    static inline bool isLoggedTextDataMissing = false;
    static inline bool isLoggedGachaDataMissing = false;
    static inline bool isLoggedSaveDataMissing = false;
};

}  // namespace qz
