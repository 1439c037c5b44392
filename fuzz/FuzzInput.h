// What the fuzz targets share: a quiet log, and the input split into a choice byte and the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/Log.h"

namespace qz::fuzz {

// The log would print every rejected input; the fuzzer's own output is what matters.
inline void QuietLog() {
    static const bool once = [] {
        engine::Log::SetConsole(false);
        return true;
    }();
    (void)once;
}

struct FuzzInput {
    uint8_t choice = 0;
    std::span<const uint8_t> rest;

    FuzzInput(const uint8_t* data, size_t size) {
        if (size > 0) {
            choice = data[0];
            rest = {data + 1, size - 1};
        }
    }
    std::string_view Text() const { return {reinterpret_cast<const char*>(rest.data()), rest.size()}; }
};

}  // namespace qz::fuzz
