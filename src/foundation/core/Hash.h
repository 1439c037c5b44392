// Small conversions: a 32-bit hash of an integer and Base64 text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qz::xxHash {

// The 32-bit xxHash of the integer's four little-endian bytes.
int Calculate(int data, uint32_t seed);

}  // namespace qz::xxHash

namespace qz::Base64 {

// The UTF-8 bytes of the text in standard Base64 with padding.
std::string ToBase64(std::string_view text);
// Standard Base64 (white space ignored) read back as UTF-8 text; throws std::invalid_argument for
// anything malformed.
std::string FromBase64(std::string_view base64);

}  // namespace qz::Base64
