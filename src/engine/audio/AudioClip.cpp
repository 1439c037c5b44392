/*
 * Turns sound into interleaved 16-bit samples and back into WAV bytes. Load reads a whole file and
 * hands it to Decode, which checks sizes and formats while it walks the chunks and then builds the
 * clip. The constructor checks channels, rate and whole frames again, so clips made from floats or
 * raw samples meet the same rules. EncodeWav writes a layout that Decode accepts, and Save puts
 * those bytes in a file.
 */
#include "engine/audio/AudioClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qz::engine {
namespace {

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatExtensible = 0xFFFE;

// WAV numbers are little-endian. The top byte is made unsigned before the shift, since 128 or more
// shifted by 24 does not fit an int. The caller makes sure that four bytes exist at `at`.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
void WriteU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void WriteU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void WriteTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}
// Compares exactly four bytes, so a tag shorter than four letters carries its space, as in "fmt ".
bool IsTag(std::span<const uint8_t> bytes, size_t at, const char* tag) {
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name(std::move(name)), sampleRate(sampleRate), channels(channels), samples(std::move(samples)) {
    // The parameters `name` and `samples` have been moved from by now, so the checks read the
    // members through `this`.
    if (channels != 1 && channels != 2)
        throw std::invalid_argument(
            fmt::format("{}: a clip has one or two channels, not {}", this->name, channels));
    if (sampleRate < 1000 || sampleRate > 192000)
        throw std::invalid_argument(fmt::format("{}: unusable sample rate {}", this->name, sampleRate));
    // Comes after the channel check, which keeps the divisor from being zero.
    if (this->samples.size() % channels != 0)
        throw std::invalid_argument(fmt::format("{}: samples do not fill whole frames", this->name));
}

std::shared_ptr<const AudioClip> AudioClip::FromFloats(std::string name, int sampleRate, int channels,
                                                       std::span<const float> samples) {
    std::vector<int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float value) {
        // Scaling by 32767 on both sides keeps the range symmetric: 1.0 gives 32767, -1.0 gives
        // -32767, and 0.5 gives 16383.5, rounded away from zero to 16384.
        return static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
    });
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, channels, std::move(pcm));
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(fmt::format("{}: cannot open the sound", path.string()));
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Decode(bytes, path.string());
}

std::shared_ptr<const AudioClip> AudioClip::Decode(std::span<const uint8_t> bytes, std::string name) {
    // Builds the error but leaves the throw to the caller. It reads `name` by reference, so `name`
    // may be moved away only once nothing can fail through it any more.
    auto fail = [&](std::string_view why) {
        return std::runtime_error(fmt::format("{}: not a usable WAV file ({})", name, why));
    };
    if (bytes.size() < 12 || !IsTag(bytes, 0, "RIFF") || !IsTag(bytes, 8, "WAVE"))
        throw fail("no RIFF/WAVE header");

    // Walk the chunks; fmt must come before data, anything else is skipped.
    int channels = 0, sampleRate = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = ReadU32(bytes, at + 4);
        size_t body = at + 8;
        // The loop condition guarantees body <= bytes.size(), so the subtraction cannot wrap; the
        // size from the file is compared with what is left before anything relies on it.
        if (size > bytes.size() - body) throw fail("a chunk runs past the end of the file");
        if (IsTag(bytes, at, "fmt ")) {
            if (size < 16) throw fail("short format chunk");
            uint16_t format = ReadU16(bytes, body);
            // The extensible form keeps the real format code in the first two bytes of its
            // sub-format, 24 bytes into the chunk, hence the need for at least 26 bytes.
            if (format == FormatExtensible && size >= 26) format = ReadU16(bytes, body + 24);
            channels = ReadU16(bytes, body + 2);
            sampleRate = static_cast<int>(ReadU32(bytes, body + 4));
            int bits = ReadU16(bytes, body + 14);
            if (format != FormatPcm || bits != 16)
                throw fail(fmt::format("format {}, {} bits; want 16-bit PCM", format, bits));
            if (channels != 1 && channels != 2) throw fail(fmt::format("{} channels", channels));
            if (sampleRate < 1000 || sampleRate > 192000)
                throw fail(fmt::format("sample rate {}", sampleRate));
        } else if (IsTag(bytes, at, "data")) {
            // Zero channels can only mean that no format chunk was read, as that branch rejects
            // anything but one or two.
            if (channels == 0) throw fail("data before the format chunk");
            size_t frameBytes = 2 * static_cast<size_t>(channels);
            // Dividing first drops an incomplete last frame: 10 bytes of stereo make 10 / 4 = 2
            // frames, so 4 samples, and the last 2 bytes are ignored. The first data chunk ends
            // the walk.
            std::vector<int16_t> samples(size / frameBytes * channels);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<int16_t>(ReadU16(bytes, body + 2 * i));
            return std::make_shared<const AudioClip>(std::move(name), sampleRate, channels,
                                                     std::move(samples));
        }
        // A chunk of 5 bytes moves on by 6. If the file ends without the padding byte, `at` lands
        // one past the end and the loop condition stops the walk.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    throw fail("no data chunk");
}

std::vector<uint8_t> AudioClip::EncodeWav() const {
    auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    WriteTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes of the 44-byte header. 100 mono
    // samples give 200 data bytes, 236 here and a file of 244 bytes.
    WriteU32(out, 36 + dataBytes);
    WriteTag(out, "WAVE");
    WriteTag(out, "fmt ");
    WriteU32(out, 16);
    WriteU16(out, FormatPcm);
    WriteU16(out, static_cast<uint16_t>(channels));
    WriteU32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
    WriteU32(out, static_cast<uint32_t>(sampleRate * channels * 2));
    WriteU16(out, static_cast<uint16_t>(channels * 2));
    WriteU16(out, 16);
    WriteTag(out, "data");
    WriteU32(out, dataBytes);
    for (int16_t sample : samples) WriteU16(out, static_cast<uint16_t>(sample));
    return out;
}

void AudioClip::Save(const std::filesystem::path& path) const {
    std::vector<uint8_t> bytes = EncodeWav();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open stays failed through the write, so this check reports that case
    // too.
    if (!out) throw std::runtime_error(fmt::format("{}: cannot write the sound", path.string()));
}

}  // namespace qz::engine
