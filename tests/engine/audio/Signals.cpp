/*
 * Makes sine clips of known pitch and level, and measures interleaved stereo by stepping two
 * floats at a time from the chosen channel, 0 for left or 1 for right.
 */
#include "tests/engine/audio/Signals.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace qz::engine::testing {

std::shared_ptr<const AudioClip> SineClip(float hertz, float seconds, int sampleRate) {
    // The length is cut to whole samples: 0.5 s at 48000 gives 24000.
    std::vector<float> samples(static_cast<size_t>(seconds * sampleRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(2 * std::numbers::pi_v<double> * hertz * i / sampleRate);
    return AudioClip::FromFloats("sine", sampleRate, 1, samples);
}

int RisingZeroCrossings(std::span<const float> stereo, int channel) {
    int crossings = 0;
    // Starts at the second frame, as each sample is compared with the one before it. The run -0.1,
    // 0, 0.1 counts once, at the zero.
    for (size_t i = 2 + channel; i < stereo.size(); i += 2)
        if (stereo[i - 2] < 0 && stereo[i] >= 0) ++crossings;
    return crossings;
}

double Energy(std::span<const float> stereo, int channel) {
    double sum = 0;
    for (size_t i = channel; i < stereo.size(); i += 2) sum += double(stereo[i]) * stereo[i];
    // Divides by frames, not floats. It needs at least one frame, as 0 / 0 is NaN. A full sine at
    // 0.5 gives about 0.125.
    return sum / (stereo.size() / 2);
}

}  // namespace qz::engine::testing
