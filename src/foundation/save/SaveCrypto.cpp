/*
 * Encryption and decryption share one routine and differ only in a flag. It checks the lengths
 * first, then sets up a cipher context that lives for that call alone, runs the data through it
 * and finishes the last block. Wrong lengths and OpenSSL failures both leave as SaveCryptoError,
 * the type that SaveManager catches to move a file aside.
 */
#include "foundation/save/SaveCrypto.h"

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace qz::save {
namespace {

constexpr size_t BlockSize = 16;

// The length counts bytes, not characters: 15 ASCII letters and one "é" make 17 bytes in UTF-8 and
// are refused.
const EVP_CIPHER* CipherFor(size_t keyLength) {
    switch (keyLength) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default:
            throw SaveCryptoError(
                fmt::format("the save key is {} bytes long; AES takes 16, 24 or 32 bytes", keyLength));
    }
}

// Takes the oldest queued error and empties the rest, so that a leftover cannot be reported as the
// cause of a later failure.
std::string OpenSslReason() {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown cause";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

std::vector<uint8_t> Run(std::span<const uint8_t> src, std::string_view key, std::string_view iv,
                         bool encrypt) {
    const EVP_CIPHER* cipher = CipherFor(key.size());
    if (iv.size() != BlockSize)
        throw SaveCryptoError(fmt::format("the save IV is {} bytes long; AES takes 16 bytes", iv.size()));
    if (!encrypt && src.size() % BlockSize != 0)
        throw SaveCryptoError(fmt::format(
            "the encrypted save data is {} bytes long, not a whole number of blocks", src.size()));

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    if (!context) throw SaveCryptoError("cannot create the cipher: " + OpenSslReason());
    auto keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    auto ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1)
        throw SaveCryptoError("cannot set up the cipher: " + OpenSslReason());

    // Padding adds 1 to 16 bytes, so one spare block is enough: 20 bytes encrypt to 32, and 32
    // bytes to 48. The final resize cuts the buffer to what was really produced.
    std::vector<uint8_t> out(src.size() + BlockSize);
    int produced = 0;
    if (EVP_CipherUpdate(context.get(), out.data(), &produced, src.data(), static_cast<int>(src.size())) != 1)
        throw SaveCryptoError("cannot run the cipher: " + OpenSslReason());
    int last = 0;
    if (EVP_CipherFinal_ex(context.get(), out.data() + produced, &last) != 1) {
        // Called only to empty the error queue; the message below does not use its text.
        OpenSslReason();
        throw SaveCryptoError(encrypt ? "cannot finish the encryption"
                                      : "the save data does not decrypt with this key and IV (bad padding)");
    }
    out.resize(static_cast<size_t>(produced + last));
    return out;
}

}  // namespace

std::vector<uint8_t> EncryptAes(std::span<const uint8_t> src, std::string_view key, std::string_view iv) {
    return Run(src, key, iv, true);
}

std::vector<uint8_t> DecryptAes(std::span<const uint8_t> src, std::string_view key, std::string_view iv) {
    return Run(src, key, iv, false);
}

}  // namespace qz::save
