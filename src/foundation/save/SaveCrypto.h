// AES in CBC mode with PKCS#7 padding, keyed by the UTF-8 bytes of a key text and an IV text. The key
// length picks AES-128, -192 or -256; the IV is one 16-byte block.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace qz::save {

// A key or IV of the wrong length, ciphertext that is not a whole number of blocks, or bad padding.
class SaveCryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole ciphertext, the padded final block included.
std::vector<uint8_t> EncryptAes(std::span<const uint8_t> src, std::string_view key, std::string_view iv);
// Exactly the bytes that were encrypted, padding removed.
std::vector<uint8_t> DecryptAes(std::span<const uint8_t> src, std::string_view key, std::string_view iv);

}  // namespace qz::save
