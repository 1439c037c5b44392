// Sounds made of many small events: the crackles of fat, the grains of a crunch, the drops of a splat.
#pragma once

#include <functional>

#include "tools/bake/kit/audio/Signal.h"

namespace qz::bake::audio {

// One crackle: a burst of noise a fraction of a millisecond long, rung through a band at `hertz`.
Signal Crackle(Random& random, double hertz, double q = 3.0, double burstSeconds = 0.0006);

// Calls `event(t)` at random times in [from, to), `rate(t)` times a second on average (`maxRate` is
// the largest that `rate` returns).
void Scatter(Random& random, double from, double to, double maxRate,
             const std::function<double(double)>& rate, const std::function<void(double)>& event);

// A level from 0 to 1 that is mostly small and now and then large, as crackles are.
float HeavyTail(Random& random, float power = 3.0f);

// The nearest frequency that fits a whole number of cycles into `loopSeconds`, so a loop's tones join.
double LoopHertz(double hertz, double loopSeconds);

// Cuts what trails off 70 dB below the peak at the end and fades the last few milliseconds to silence.
void TrimTail(Signal& signal, double fadeSeconds = 0.008);

}  // namespace qz::bake::audio
