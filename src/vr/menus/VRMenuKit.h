// What the headset's menus and result screens share: the decide sound that every press plays, a caption
// read from the string tables each time it is shown, and the trimming of blanks.
#pragma once

#include <functional>
#include <string>

#include "shell/app/SystemManager.h"
#include "shell/text/TextUtils.h"

namespace qz::vr {

// Nothing before the application has started.
inline void PlayDecideSound() {
    if (SystemManager::IsInitialized())
        if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
}

// The text of `id` in the "Common" table, in the language of the moment it is asked.
inline std::function<std::string()> TableText(int id) {
    return [id] { return TextUtils::GetText(id); };
}

// Without spaces, tabs or line breaks at either end.
inline std::string TrimBlanks(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace qz::vr
