/*
 * Provides noise grains, random timing and levels, and the trimming of finished sounds. Random
 * draws come in a fixed order, so the same generator state gives the same result.
 */
#include "tools/bake/kit/audio/Grains.h"

#include <algorithm>
#include <cmath>

#include "tools/bake/kit/audio/Filters.h"

namespace qz::bake::audio {

Signal Crackle(Random& random, double hertz, double q, double burstSeconds) {
    // Leaves room for the ringing: at 3000 Hz and q 3 it adds 4 ms and a further 2 ms.
    Signal signal(Frames(burstSeconds + 4 * q / hertz + 0.002), 0.0f);
    size_t burst = std::max<size_t>(1, Frames(burstSeconds));
    for (size_t i = 0; i < burst; ++i) signal[i] = random.Range(-1.0f, 1.0f) * std::exp(-3.0f * i / burst);
    Filter(signal, BandPass(hertz, q));
    return signal;
}

void Scatter(Random& random, double from, double to, double maxRate,
             const std::function<double(double)>& rate, const std::function<void(double)>& event) {
    // Events of the largest rate, thinned down to the rate at each moment.
    for (double t = from;;) {
        t += -std::log(1.0 - std::min(random.Value(), 0.999999f)) / maxRate;
        if (t >= to) return;
        // Keeps a candidate with probability rate / maxRate.
        if (random.Value() * maxRate < rate(t)) event(t);
    }
}

float HeavyTail(Random& random, float power) {
    return std::pow(random.Value(), power);
}

double LoopHertz(double hertz, double loopSeconds) {
    // 100.3 Hz over 2 s is 200.6 cycles, rounded to 201, giving 100.5 Hz.
    return std::max(1.0, std::round(hertz * loopSeconds)) / loopSeconds;
}

void TrimTail(Signal& signal, double fadeSeconds) {
    // A silent signal keeps its length, as nothing is below a zero threshold.
    float peak = 0;
    for (float sample : signal) peak = std::max(peak, std::abs(sample));
    size_t end = signal.size();
    while (end > 0 && std::abs(signal[end - 1]) < 3e-4f * peak) --end;  // 70 dB under the peak
    signal.resize(end);
    size_t fade = std::min(signal.size(), Frames(fadeSeconds));
    for (size_t i = 0; i < fade; ++i) signal[signal.size() - 1 - i] *= static_cast<float>(i) / fade;
}

}  // namespace qz::bake::audio
