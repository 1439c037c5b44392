// Second-order filters (low, high and band pass) whose tuning may move while they run, and the means to
// run one over a whole loop so that its state at the end carries over into the start.
#pragma once

#include "tools/bake/kit/audio/Signal.h"

namespace qz::bake::audio {

class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };

    Biquad(Kind kind, double hertz, double q = 0.707) : kind(kind) { Tune(hertz, q); }

    // New corner or centre frequency; the filter's memory is kept, so sweeps stay smooth.
    void Tune(double hertz, double q);
    float operator()(float x);

private:
    Kind kind;
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

inline Biquad LowPass(double hertz, double q = 0.707) {
    return {Biquad::Kind::LowPass, hertz, q};
}
inline Biquad HighPass(double hertz, double q = 0.707) {
    return {Biquad::Kind::HighPass, hertz, q};
}
// Unity gain at `hertz`; a higher q is a narrower band.
inline Biquad BandPass(double hertz, double q) {
    return {Biquad::Kind::BandPass, hertz, q};
}

void Filter(Signal& signal, Biquad filter);
// Filters a loop as if it had been playing round forever: a first pass warms the filter up on the loop
// itself, and the second pass is kept.
void FilterAround(Signal& signal, Biquad filter);

}  // namespace qz::bake::audio
