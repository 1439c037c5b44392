/*
 * Measures a sound's loudness, peak and loop seam, and scales it to a common level. Level draws
 * its gain from Loudness and Peak, changes the samples in place, then measures again, so its
 * report describes the scaled sound. Failed checks become text in the report, not exceptions.
 */
#include "tools/bake/kit/audio/Levels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tools/bake/kit/audio/Filters.h"

namespace qz::bake::audio {
namespace {

// The floor keeps silence finite: an amplitude of 0 gives -180 dB, not minus infinity.
double Decibels(double amplitude) {
    return 20 * std::log10(std::max(amplitude, 1e-9));
}

}  // namespace

double Loudness(const Signal& signal) {
    Signal weighted = signal;
    Filter(weighted, HighPass(120));
    // A gentle lift of the presence region (about +4 dB from 2 kHz up).
    Signal presence = weighted;
    Filter(presence, HighPass(2000));
    for (size_t i = 0; i < weighted.size(); ++i) weighted[i] += 0.6f * presence[i];

    const size_t block = Frames(0.02);
    std::vector<double> powers;
    for (size_t start = 0; start < weighted.size(); start += block) {
        size_t end = std::min(weighted.size(), start + block);
        double sum = 0;
        for (size_t i = start; i < end; ++i) sum += double(weighted[i]) * weighted[i];
        powers.push_back(sum / (end - start));
    }
    if (powers.empty()) return -180.0;
    double loudest = *std::max_element(powers.begin(), powers.end());
    double sum = 0;
    int counted = 0;
    // A hundredth of the power is 20 dB down. The loudest block passes its own test, so `counted`
    // is at least 1, even in silence.
    for (double power : powers)
        if (power >= loudest * 0.01) sum += power, ++counted;
    return 10 * std::log10(std::max(sum / counted, 1e-18));
}

double Peak(const Signal& signal) {
    float peak = 0;
    for (float sample : signal) peak = std::max(peak, std::abs(sample));
    return Decibels(peak);
}

double SeamStep(const Signal& loop) {
    if (loop.size() < 2) return 0;
    std::vector<float> steps(loop.size() - 1);
    for (size_t i = 1; i < loop.size(); ++i) steps[i - 1] = std::abs(loop[i] - loop[i - 1]);
    // With 48000 steps the rank is 47952; the division rounds down, so it stays inside the vector.
    auto rank = steps.begin() + static_cast<long>(steps.size() * 999 / 1000);
    std::nth_element(steps.begin(), rank, steps.end());
    return std::abs(loop.front() - loop.back()) / std::max(*rank, 1e-9f);
}

Report Level(Signal& signal, bool loop) {
    Report report{.seconds = TimeAt(signal.size())};
    double gain = TargetLoudness - Loudness(signal);
    // A sound at -30 dB with its peak at -5 wants +10 but gets -1.1 + 5 = 3.9; it lands near -26.1
    // and fails the 1.5 dB check below.
    gain = std::min(gain, PeakCeiling - 0.1 - Peak(signal));
    for (float& sample : signal) sample *= static_cast<float>(std::pow(10.0, gain / 20));

    report.loudness = Loudness(signal);
    report.peak = Peak(signal);
    if (loop) report.seam = SeamStep(signal);
    auto fail = [&](std::string why) {
        report.ok = false;
        report.trouble += (report.trouble.empty() ? "" : "; ") + why;
    };
    if (signal.empty()) fail("it is empty");
    if (report.peak > PeakCeiling) fail(fmt::format("peak {:.1f} dB is over the ceiling", report.peak));
    if (std::abs(report.loudness - TargetLoudness) > 1.5)
        fail(fmt::format("loudness {:.1f} dB is off the target (the peak holds it back)", report.loudness));
    if (loop && report.seam > 1.0) fail(fmt::format("the loop's seam stands out ({:.2f})", report.seam));
    return report;
}

}  // namespace qz::bake::audio
