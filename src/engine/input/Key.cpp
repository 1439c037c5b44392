/*
 * Translates between keys and their names through one table indexed by the enum's value. KeyName
 * indexes it directly, while FindKey searches it and turns the matching position back into a key,
 * so the table must keep the order of QZ_INPUT_KEYS.
 */
#include "engine/input/Key.h"

#include <array>
#include <cctype>

namespace qz::engine::input {
namespace {

constexpr std::array<std::string_view, KeyCount> Names{
    "None",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "Digit0",
    "Digit1",
    "Digit2",
    "Digit3",
    "Digit4",
    "Digit5",
    "Digit6",
    "Digit7",
    "Digit8",
    "Digit9",
    "Enter",
    "Escape",
    "Backspace",
    "Tab",
    "Space",
    "Minus",
    "Equals",
    "LeftBracket",
    "RightBracket",
    "Backslash",
    "Semicolon",
    "Quote",
    "Backquote",
    "Comma",
    "Period",
    "Slash",
    "CapsLock",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "PrintScreen",
    "ScrollLock",
    "Pause",
    "Insert",
    "Home",
    "PageUp",
    "Delete",
    "End",
    "PageDown",
    "RightArrow",
    "LeftArrow",
    "DownArrow",
    "UpArrow",
    "NumLock",
    "NumpadDivide",
    "NumpadMultiply",
    "NumpadMinus",
    "NumpadPlus",
    "NumpadEnter",
    "Numpad0",
    "Numpad1",
    "Numpad2",
    "Numpad3",
    "Numpad4",
    "Numpad5",
    "Numpad6",
    "Numpad7",
    "Numpad8",
    "Numpad9",
    "NumpadPeriod",
    "ContextMenu",
    "LeftCtrl",
    "LeftShift",
    "LeftAlt",
    "LeftMeta",
    "RightCtrl",
    "RightShift",
    "RightAlt",
    "RightMeta",
};
// Too many names fail to compile, and too few would leave empty entries at the end, which this
// catches. It does not notice two names swapped in the middle.
static_assert(Names.back() == "RightMeta");

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, and a plain char above 127
        // can be negative, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::string_view KeyName(Key key) {
    auto index = static_cast<size_t>(key);
    return index < Names.size() ? Names[index] : Names[0];
}

std::optional<Key> FindKey(std::string_view name) {
    // Starts past "None", so that name finds nothing. "f1" gives Key::F1 and cannot match "F10",
    // because the lengths must agree.
    for (size_t i = 1; i < Names.size(); ++i) {
        if (SameIgnoringCase(Names[i], name)) return static_cast<Key>(i);
    }
    return std::nullopt;
}

}  // namespace qz::engine::input
