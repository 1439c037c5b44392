/*
 * Checks that 16-bit clips survive encoding to WAV and decoding back, in memory and through a
 * file. Most other cases take the bytes of EncodeWav, patch them at fixed header offsets and hand
 * them to Decode, so they rely on the encoder writing the plain 44-byte header.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/audio/AudioClip.h"

namespace qz::engine {
namespace {

TEST(AudioClipTest, WavRoundTripKeepsEverySample) {
    AudioClip stereo("pair", 22050, 2, {0, 1, -1, 32767, -32768, 1234});
    auto back = AudioClip::Decode(stereo.EncodeWav(), "pair.wav");
    EXPECT_EQ(back->SampleRate(), 22050);
    EXPECT_EQ(back->Channels(), 2);
    EXPECT_EQ(back->FrameCount(), 3);
    EXPECT_TRUE(std::ranges::equal(back->Samples(), stereo.Samples()));

    auto path = std::filesystem::temp_directory_path() / "korvamel-clip-test.wav";
    stereo.Save(path);
    EXPECT_TRUE(std::ranges::equal(AudioClip::Load(path)->Samples(), stereo.Samples()));
    std::filesystem::remove(path);
}

TEST(AudioClipTest, FloatsAreClampedToFullScale) {
    const float floats[] = {0.0f, 0.5f, 2.0f, -3.0f};
    auto clip = AudioClip::FromFloats("f", 48000, 1, floats);
    // Full scale is 32767 on both sides: 0.5 gives 16383.5, which rounds up to 16384, and -3 is
    // clamped to -1 and gives -32767, not -32768.
    EXPECT_EQ(clip->Samples()[1], 16384);
    EXPECT_EQ(clip->Samples()[2], 32767);
    EXPECT_EQ(clip->Samples()[3], -32767);
    EXPECT_DOUBLE_EQ(clip->Seconds(), 4.0 / 48000);
}

TEST(AudioClipTest, SkipsUnknownChunksAndReadsExtensibleFormat) {
    std::vector<uint8_t> bytes = AudioClip("x", 8000, 1, {7, -7}).EncodeWav();
    // Put an odd-sized "LIST" chunk (padded to even) before the format chunk.
    std::vector<uint8_t> extra = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 12 is just past the RIFF size and the WAVE tag. The RIFF size stays as encoded, so
    // the samples now lie beyond the end it states and must still be found.
    bytes.insert(bytes.begin() + 12, extra.begin(), extra.end());
    auto clip = AudioClip::Decode(bytes, "x.wav");
    EXPECT_EQ(clip->Samples()[1], -7);

    // The same samples, described by a 40-byte extensible format chunk whose sub-format is PCM.
    std::vector<uint8_t> wide = AudioClip("y", 8000, 1, {5, -5}).EncodeWav();
    // The format chunk's size grows from 16 to 40; the 24 tail bytes go in at 36, where the
    // 16-byte body that starts at 20 ends.
    wide[16] = 40;
    wide[20] = 0xFE, wide[21] = 0xFF;
    std::vector<uint8_t> tail(24, 0);
    tail[0] = 22, tail[2] = 16, tail[8] = 1;  // extra size, valid bits, sub-format 1 (PCM)
    wide.insert(wide.begin() + 36, tail.begin(), tail.end());
    EXPECT_EQ(AudioClip::Decode(wide, "y.wav")->Samples()[1], -5);
}

TEST(AudioClipTest, DamagedFilesAreRefusedWithTheirName) {
    std::vector<uint8_t> good = AudioClip("g", 8000, 1, {1, 2, 3}).EncodeWav();
    // Patches a fresh copy, so each case built with it differs from the good file in one byte.
    auto with = [&](size_t at, uint8_t value) {
        auto bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not RIFF", with(0, 'X')},
        {"8-bit samples", with(34, 8)},
        {"compressed format", with(20, 2)},
        {"three channels", with(22, 3)},
        {"data chunk longer than the file", with(43, 0x7F)},
        {"cut short in the header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
    };
    for (const Case& c : cases) {
        try {
            AudioClip::Decode(c.bytes, "sounds/broken.wav");
            // Reached only when Decode returns; it records the failure without ending the loop, so
            // the remaining cases still run.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::strstr(error.what(), "sounds/broken.wav"), nullptr)
                << c.what << ": " << error.what();
        }
    }
    EXPECT_THROW(AudioClip::Load("/nonexistent/sound.wav"), std::runtime_error);
}

}  // namespace
}  // namespace qz::engine
