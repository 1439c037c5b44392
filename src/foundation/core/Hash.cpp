/*
 * Hashes an integer through a fixed byte layout and converts bytes to Base64 and back. Both Base64
 * directions work on 24-bit groups, three bytes against four symbols, and share one alphabet, from
 * which the decoding table is built at compile time, so the two cannot drift apart.
 */
#include "foundation/core/Hash.h"

#include <xxhash.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace qz::xxHash {

int Calculate(int data, uint32_t seed) {
    uint8_t bytes[4];
    auto value = static_cast<uint32_t>(data);
    // The shifts fix the byte order, so the hash does not depend on the machine's own; copying the
    // int's memory would.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return static_cast<int>(XXH32(bytes, sizeof bytes, seed));
}

}  // namespace qz::xxHash

namespace qz::Base64 {
namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> DecodeTable = [] {
    std::array<int8_t, 256> table{};
    // -1 marks every byte outside the alphabet, "=" included, which the decoder therefore has to
    // test for itself.
    table.fill(-1);
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(Alphabet[i])] = static_cast<int8_t>(i);
    return table;
}();

}  // namespace

std::string ToBase64(std::string_view text) {
    std::string out;
    out.reserve((text.size() + 2) / 3 * 4);
    for (size_t i = 0; i < text.size(); i += 3) {
        size_t count = std::min<size_t>(3, text.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < count ? static_cast<uint8_t>(text[i + k]) : 0u);
        // A group of count bytes fills count + 1 symbols, the rest being padding: "Hi" gives 18, 6
        // and 36, so "SGk=".
        for (size_t k = 0; k < 4; ++k) out += k <= count ? Alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

std::string FromBase64(std::string_view base64) {
    std::string symbols;
    for (char c : base64)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') symbols += c;
    if (symbols.size() % 4 != 0)
        throw std::invalid_argument("the Base64 text is not a whole number of four-character groups");

    std::string out;
    for (size_t i = 0; i < symbols.size(); i += 4) {
        bool last = i + 4 == symbols.size();
        int padding = 0;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = symbols[i + k];
            int value = DecodeTable[static_cast<uint8_t>(c)];
            // Padding may stand only in the last two places of the last group, and once one is
            // seen no symbol may follow: "SGk=" is read, "SG=k" throws.
            if (c == '=' && last && k >= 2) {
                ++padding;
                value = 0;
            } else if (value < 0 || padding > 0) {
                throw std::invalid_argument("the Base64 text holds a character out of place");
            }
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        // Each padding sign means one byte less, so "SGk=" yields two.
        for (int k = 0; k < 3 - padding; ++k) out += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
    }
    return out;
}

}  // namespace qz::Base64
