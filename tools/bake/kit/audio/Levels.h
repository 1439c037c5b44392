// Measures that keep the effects even: loudness as the ear weighs it, peak, and how cleanly a loop
// comes round. Levels are in decibels relative to full scale.
#pragma once

#include <string>

#include "tools/bake/kit/audio/Signal.h"

namespace qz::bake::audio {

// Every effect is brought to this loudness; no sample may pass the ceiling.
constexpr double TargetLoudness = -20.0;
constexpr double PeakCeiling = -1.0;

// Power after a weighting that, like the ear, cares little for lows and a little more for highs, taken
// over 20 ms blocks and averaged over the blocks that sound (within 20 dB of the loudest), so that pauses
// in a sound do not make it count as quieter.
double Loudness(const Signal& signal);
double Peak(const Signal& signal);
// How far the step from the last sample round to the first stands out from the loop's ordinary steps
// (its 99.9th percentile); at most 1 for a loop without an audible seam.
double SeamStep(const Signal& loop);

struct Report {
    double seconds = 0, loudness = 0, peak = 0, seam = 0;
    bool ok = true;
    std::string trouble;
};

// Scales the signal to the target loudness (less, if the peak would pass the ceiling) and checks the
// result; `loop` adds the seam check.
Report Level(Signal& signal, bool loop);

}  // namespace qz::bake::audio
