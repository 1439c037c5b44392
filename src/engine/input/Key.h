// Keyboard keys by their place on the board, named after a US layout: `Key::Z` is the key left of X
// whatever the layout prints on it. Typed text comes separately, through text input.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qz::engine::input {

// X(name): every key in enum order. The names are also what KeyName gives and FindKey reads.
#define QZ_INPUT_KEYS(X)                                                                                     \
    X(A)                                                                                                     \
    X(B)                                                                                                     \
    X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U) X(V) X(W) \
        X(X) X(Y) X(Z) X(Digit0) X(Digit1) X(Digit2) X(Digit3) X(Digit4) X(Digit5) X(Digit6) X(Digit7)       \
            X(Digit8) X(Digit9) X(Enter) X(Escape) X(Backspace) X(Tab) X(Space) X(Minus) X(Equals)           \
                X(LeftBracket) X(RightBracket) X(Backslash) X(Semicolon) X(Quote) X(Backquote) X(Comma)      \
                    X(Period) X(Slash) X(CapsLock) X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9)     \
                        X(F10) X(F11) X(F12) X(PrintScreen) X(ScrollLock) X(Pause) X(Insert) X(Home)         \
                            X(PageUp) X(Delete) X(End) X(PageDown) X(RightArrow) X(LeftArrow) X(DownArrow)   \
                                X(UpArrow) X(NumLock) X(NumpadDivide) X(NumpadMultiply) X(NumpadMinus)       \
                                    X(NumpadPlus) X(NumpadEnter) X(Numpad0) X(Numpad1) X(Numpad2) X(Numpad3) \
                                        X(Numpad4) X(Numpad5) X(Numpad6) X(Numpad7) X(Numpad8) X(Numpad9)    \
                                            X(NumpadPeriod) X(ContextMenu) X(LeftCtrl) X(LeftShift)          \
                                                X(LeftAlt) X(LeftMeta) X(RightCtrl) X(RightShift)            \
                                                    X(RightAlt) X(RightMeta)

enum class Key : uint8_t {
    None,
#define QZ_INPUT_KEY_ENUM(name) name,
    QZ_INPUT_KEYS(QZ_INPUT_KEY_ENUM)
#undef QZ_INPUT_KEY_ENUM
        Count
};

inline constexpr int KeyCount = static_cast<int>(Key::Count);

// "Escape", "Digit1", "LeftArrow"; "None" for Key::None and for values out of range.
std::string_view KeyName(Key key);

// The key of that name, compared without regard to case; nothing for an unknown name or "None".
std::optional<Key> FindKey(std::string_view name);

}  // namespace qz::engine::input
