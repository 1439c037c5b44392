/*
 * Checks EncryptAes and DecryptAes against a published vector, then their padding at block edges,
 * then their refusals. Key and iv travel as text but are used as raw bytes, 32 and 16 of them, and
 * wrong sizes or damaged input end in SaveCryptoError.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/save/SaveCrypto.h"

namespace qz::save {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes two digits at a time, so "6bc1" gives 0x6B, 0xC1; an odd last digit would be dropped.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Built from the range and not from a C string, which would end at the zero byte that opens the iv
// below.
std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

constexpr std::string_view Key = "k3yOfThirtyTwoCharactersExactly0";
constexpr std::string_view Iv = "SixteenCharsIV00";

TEST(SaveCryptoTest, MatchesTheStandardAes256CbcVector) {
    // The first block of the published AES-256-CBC example; our padding then adds one more block.
    std::string key = Text(FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"));
    std::string iv = Text(FromHex("000102030405060708090a0b0c0d0e0f"));
    Bytes cipher = EncryptAes(FromHex("6bc1bee22e409f96e93d7e117393172a"), key, iv);
    ASSERT_EQ(cipher.size(), 32u);
    EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 16), FromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"));
    EXPECT_EQ(DecryptAes(cipher, key, iv), FromHex("6bc1bee22e409f96e93d7e117393172a"));
}

TEST(SaveCryptoTest, PaddingRoundsUpToTheNextWholeBlock) {
    // Padding is added even to whole blocks: 15 bytes give 16, 16 give 32 and 122 give 128. The
    // lengths sit on both sides of those steps.
    for (size_t length : {0u, 1u, 15u, 16u, 32u, 33u, 122u}) {
        Bytes plain(length, 0x5A);
        Bytes cipher = EncryptAes(plain, Key, Iv);
        EXPECT_EQ(cipher.size(), (length / 16 + 1) * 16) << length;
        EXPECT_EQ(DecryptAes(cipher, Key, Iv), plain) << length;
    }
}

TEST(SaveCryptoTest, RefusesBadKeysAndDamagedCiphertext) {
    Bytes plain(40, 7);
    Bytes cipher = EncryptAes(plain, Key, Iv);
    EXPECT_THROW(EncryptAes(plain, "short", Iv), SaveCryptoError);
    EXPECT_THROW(EncryptAes(plain, Key, ""), SaveCryptoError);
    EXPECT_THROW(DecryptAes(cipher, Key, "fifteen chars!!"), SaveCryptoError);

    // 40 bytes encrypt to 48; 47 is no whole number of blocks. Empty input is refused too, as even
    // an empty plain text encrypts to one block.
    Bytes cut(cipher.begin(), cipher.end() - 1);
    EXPECT_THROW(DecryptAes(cut, Key, Iv), SaveCryptoError);
    EXPECT_THROW(DecryptAes({}, Key, Iv), SaveCryptoError);

    // A different key of the right length: the padding no longer checks out.
    EXPECT_THROW(DecryptAes(cipher, "A3yOfThirtyTwoCharactersExactly0", Iv), SaveCryptoError);
    // One changed bit garbles the whole last block when decrypted, and the padding lies in that
    // block.
    Bytes flipped = cipher;
    flipped.back() ^= 0x01;
    EXPECT_THROW(DecryptAes(flipped, Key, Iv), SaveCryptoError);
}

}  // namespace
}  // namespace qz::save
