/*
 * Computes each output from the current input and the last two inputs and outputs, so samples must
 * be fed in order.
 */
#include "tools/bake/kit/audio/Filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qz::bake::audio {

void Biquad::Tune(double hertz, double q) {
    // Kept below half the sample rate, where the filter's response would fold over.
    double w = 2 * std::numbers::pi * std::clamp(hertz, 10.0, SampleRate * 0.45) / SampleRate;
    double alpha = std::sin(w) / (2 * q), cosw = std::cos(w), a0 = 1 + alpha;
    switch (kind) {
        case Kind::LowPass: b0 = b2 = (1 - cosw) / 2, b1 = 1 - cosw; break;
        case Kind::HighPass: b0 = b2 = (1 + cosw) / 2, b1 = -(1 + cosw); break;
        case Kind::BandPass: b0 = alpha, b1 = 0, b2 = -alpha; break;
    }
    b0 /= a0, b1 /= a0, b2 /= a0;
    a1 = -2 * cosw / a0, a2 = (1 - alpha) / a0;
}

float Biquad::operator()(float x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return static_cast<float>(y);
}

// The filter is a copy, so the caller's keeps its memory.
void Filter(Signal& signal, Biquad filter) {
    for (float& sample : signal) sample = filter(sample);
}

void FilterAround(Signal& signal, Biquad filter) {
    // Results are dropped; only the memory advances.
    for (float sample : signal) filter(sample);
    for (float& sample : signal) sample = filter(sample);
}

}  // namespace qz::bake::audio
