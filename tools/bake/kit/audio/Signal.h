// Mono sound as floats at one sample rate, with the few building blocks that the sound recipes compose:
// mixing (also round a loop's end), envelopes and oscillators.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Random.h"

namespace qz::bake::audio {

constexpr int SampleRate = 48000;
using Signal = std::vector<float>;
using engine::Random;

inline size_t Frames(double seconds) {
    return static_cast<size_t>(seconds * SampleRate + 0.5);
}
inline double TimeAt(size_t frame) {
    return static_cast<double>(frame) / SampleRate;
}

// Adds `source` times `gain` into `target`, starting `at` seconds in; `target` grows to fit.
void Mix(Signal& target, const Signal& source, double at, float gain = 1.0f);
// The same, except that whatever runs past the end of `target` comes round to its start, so that a loop
// holds events that cross its seam whole.
void MixAround(Signal& target, const Signal& source, double at, float gain = 1.0f);

// Multiplies each sample by `gain(t)`, t in seconds from the start.
void Shape(Signal& signal, const std::function<double(double)>& gain);
// A linear rise over `attack` seconds, then an exponential fall with time constant `decay`.
double Swell(double t, double attack, double decay);

Signal Noise(double seconds, Random& random);
// A sine whose frequency follows `hertz(t)`; `harmonics` are the levels of partials 1, 2, 3...
Signal Tone(double seconds, const std::function<double(double)>& hertz,
            std::vector<float> harmonics = {1.0f});
// The frequency of a note given as semitones from A4 (440 Hz).
double Note(double semitonesFromA4);

}  // namespace qz::bake::audio
