/*
 * Generates, shapes and mixes sample buffers. Noise and Tone make new signals, while Shape, Mix
 * and MixAround change one in place, so a recipe can build a part, shape it and add it to a longer
 * sound.
 */
#include "tools/bake/kit/audio/Signal.h"

#include <cmath>
#include <numbers>

namespace qz::bake::audio {

void Mix(Signal& target, const Signal& source, double at, float gain) {
    size_t start = Frames(std::max(0.0, at));
    if (target.size() < start + source.size()) target.resize(start + source.size(), 0.0f);
    for (size_t i = 0; i < source.size(); ++i) target[start + i] += gain * source[i];
}

void MixAround(Signal& target, const Signal& source, double at, float gain) {
    if (target.empty()) return;
    size_t start = Frames(std::max(0.0, at));
    // With 10 frames and a start of 8, four source samples land on 8, 9, 0 and 1.
    for (size_t i = 0; i < source.size(); ++i) target[(start + i) % target.size()] += gain * source[i];
}

void Shape(Signal& signal, const std::function<double(double)>& gain) {
    for (size_t i = 0; i < signal.size(); ++i) signal[i] *= static_cast<float>(gain(TimeAt(i)));
}

double Swell(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

Signal Noise(double seconds, Random& random) {
    Signal signal(Frames(seconds));
    for (float& sample : signal) sample = random.Range(-1.0f, 1.0f);
    return signal;
}

Signal Tone(double seconds, const std::function<double(double)>& hertz, std::vector<float> harmonics) {
    Signal signal(Frames(seconds));
    // Summed step by step, so that a changing frequency bends the wave without jumps.
    double phase = 0;  // in turns
    for (size_t i = 0; i < signal.size(); ++i) {
        double f = hertz(TimeAt(i));
        double sample = 0;
        // Partials from about 21.8 kHz up would come close to folding back, so they are left out:
        // at 8000 Hz the third, 24000, is dropped.
        for (size_t h = 0; h < harmonics.size(); ++h)
            if (f * (h + 1) < SampleRate / 2.2)
                sample += harmonics[h] * std::sin(2 * std::numbers::pi * (h + 1) * phase);
        signal[i] = static_cast<float>(sample);
        phase += f / SampleRate;
        // Whole turns can go, since partials multiply the phase by whole numbers; this keeps it
        // small and precise.
        phase -= std::floor(phase);
    }
    return signal;
}

double Note(double semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

}  // namespace qz::bake::audio
