// Test signals and measures of rendered sound.
#pragma once

#include <memory>
#include <span>

#include "engine/audio/AudioClip.h"

namespace qz::engine::testing {

// A mono sine at 0.5 of full scale.
std::shared_ptr<const AudioClip> SineClip(float hertz, float seconds, int sampleRate = 48000);
// Sign changes from negative to positive in one channel of interleaved stereo frames.
int RisingZeroCrossings(std::span<const float> stereo, int channel);
// Mean square of one channel of interleaved stereo frames.
double Energy(std::span<const float> stereo, int channel);

}  // namespace qz::engine::testing
