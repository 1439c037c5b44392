/*
 * Wraps OpenSSL's digest, random generator and comparison, giving bytes out as hexadecimal text
 * and throwing when OpenSSL reports a failure.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace qz::server {
namespace {

std::string Hex(const unsigned char* data, std::size_t size) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: the byte 0xAF becomes "af".
        out[2 * i] = Digits[data[i] >> 4];
        out[2 * i + 1] = Digits[data[i] & 15];
    }
    return out;
}

}  // namespace

std::string Sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // SHA-256 gives 32 bytes, so the result has 64 characters.
    if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return Hex(digest, size);
}

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    // The text is twice as long as `bytes`: 12 bytes give 24 characters.
    if (RAND_bytes(buffer.data(), int(bytes)) != 1) throw std::runtime_error("no random bytes available");
    return Hex(buffer.data(), bytes);
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp needs equal lengths, and its time does not depend on where the contents
    // differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace qz::server
