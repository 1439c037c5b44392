// A sound held in memory as 16-bit PCM, mono or stereo, at any sample rate. Clips are loaded from the
// baked WAV files or made in code, and shared between every source that plays them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qz::engine {

class AudioClip {
public:
    // `samples` are interleaved when there are two channels.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    // Converts floats in -1..1 (clamped) to 16-bit samples.
    static std::shared_ptr<const AudioClip> FromFloats(std::string name, int sampleRate, int channels,
                                                       std::span<const float> samples);
    // Throws std::runtime_error naming the file when it is missing or is not a 16-bit PCM WAV.
    static std::shared_ptr<const AudioClip> Load(const std::filesystem::path& path);
    // The same from bytes already read; `name` goes into the error.
    static std::shared_ptr<const AudioClip> Decode(std::span<const uint8_t> bytes, std::string name);

    // The clip as a canonical 44-byte-header WAV file.
    std::vector<uint8_t> EncodeWav() const;
    void Save(const std::filesystem::path& path) const;

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    // Frames: one sample for each channel.
    int64_t FrameCount() const { return static_cast<int64_t>(samples.size()) / channels; }
    double Seconds() const { return static_cast<double>(FrameCount()) / sampleRate; }
    std::span<const int16_t> Samples() const { return samples; }

private:
    std::string name;
    int sampleRate;
    int channels;
    std::vector<int16_t> samples;
};

}  // namespace qz::engine
