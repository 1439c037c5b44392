/*
 * Plays clips through a real OpenAL mixer that renders into memory, then measures the samples.
 * Each test builds its own AudioSystem on a loopback output, and Render pulls sound and steps the
 * system together, so test time is rendered time. Pitch is read from zero crossings, and loudness
 * and pan from mean square energy.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlOutput.h"
#include "tests/engine/audio/Signals.h"

namespace qz::engine {
namespace {

using testing::Energy;
using testing::RisingZeroCrossings;
using testing::SineClip;

// Equal to the default sample rate of SineClip, so clips and output share one rate.
constexpr int Rate = 48000;
constexpr double Infinity = std::numeric_limits<double>::infinity();

// Renders `seconds` of the loopback output, stepping the audio system once for each 10 ms.
std::vector<float> Render(AudioSystem& audio, float seconds) {
    // The cast is unchecked, so the system must have been built with an OpenAlOutput, as the tests
    // here do with OpenLoopback.
    auto& output = static_cast<OpenAlOutput&>(*audio.Output());
    std::vector<float> all;
    // Two channels of 10 ms: 2 * 48000 / 100 = 960 floats, or 480 stereo frames.
    std::vector<float> block(2 * Rate / 100);
    // Whole blocks only: a remainder under 10 ms is dropped. 0.15 s gives 15 blocks.
    for (int i = 0; i < static_cast<int>(seconds * 100); ++i) {
        output.Render(block);
        all.insert(all.end(), block.begin(), block.end());
        // Moves the system on by the 10 ms just rendered. Without this step its voices would not
        // keep up with the output.
        audio.Update(0.01f);
    }
    return all;
}

TEST(LoopbackTest, PitchScalesFrequencyAndLength) {
    AudioSystem audio(OpenAlOutput::OpenLoopback(Rate));
    AudioPlayer player(audio);
    player.clip = SineClip(400, 0.6f);
    player.pitch = 1.5f;
    player.Play();
    std::vector<float> heard = Render(audio, 0.3f);
    // 400 Hz at pitch 1.5 sounds as 600 Hz, which is 180 rising crossings in 0.3 s. The margin of
    // 3 allows for the edges of the window.
    EXPECT_NEAR(RisingZeroCrossings(heard, 0), 0.3 * 600, 3);
    EXPECT_TRUE(player.IsPlaying());
    Render(audio, 0.15f);  // 0.6 s of clip at pitch 1.5 lasts 0.4 s
    EXPECT_FALSE(player.IsPlaying());
}

TEST(LoopbackTest, PanMovesEnergyBetweenTheSides) {
    AudioSystem audio(OpenAlOutput::OpenLoopback(Rate));
    AudioPlayer player(audio);
    player.clip = SineClip(300, 1.0f);
    // The five cases render 0.25 s each, 1.25 s in all, which is longer than the clip.
    player.loop = true;
    player.Play();
    struct Case {
        float pan;
        // Full pan may leave the far side wholly silent. Left over a right of zero is then
        // infinity, which the upper bound of the second case admits.
        double minRatio, maxRatio;  // left energy over right energy
    } cases[] = {
        {0.0f, 0.9, 1.1}, {-1.0f, 1000, Infinity}, {1.0f, 0, 0.001}, {0.5f, 0.02, 0.2}, {-0.5f, 5, 50}};
    for (const Case& c : cases) {
        player.panStereo = c.pan;
        Render(audio, 0.05f);  // let the change settle
        std::vector<float> heard = Render(audio, 0.2f);
        double ratio = Energy(heard, 0) / Energy(heard, 1);
        EXPECT_GE(ratio, c.minRatio) << "pan " << c.pan;
        EXPECT_LE(ratio, c.maxRatio) << "pan " << c.pan;
    }
}

TEST(LoopbackTest, VolumeGroupsMuteAndPauseReachTheOutput) {
    AudioSystem audio(OpenAlOutput::OpenLoopback(Rate));
    AudioGroup& effects = audio.Group("effects");
    AudioPlayer player(audio);
    player.clip = SineClip(300, 1.0f);
    player.group = &effects;
    player.loop = true;
    player.Play();
    // Drops 0.05 s so that a change has settled, then sums the energy of both sides over 0.1 s.
    auto level = [&] {
        Render(audio, 0.05f);
        std::vector<float> heard = Render(audio, 0.1f);
        return Energy(heard, 0) + Energy(heard, 1);
    };
    double full = level();
    // Stops here on silence, since the later checks divide by this level.
    ASSERT_GT(full, 0.01);
    effects.volume = 0.5f;
    // Energy goes with the square of the gain: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(level() / full, 0.25, 0.02);
    player.volume = 0.5f;
    // Group and player volumes multiply to 0.25, and squared that is 0.0625.
    EXPECT_NEAR(level() / full, 0.0625, 0.01);
    player.mute = true;
    EXPECT_LT(level(), 1e-6);
    player.mute = false;
    player.Pause();
    EXPECT_LT(level(), 1e-6);
    // A paused player still counts as playing, though it is silent.
    EXPECT_TRUE(player.IsPlaying());
    player.UnPause();
    EXPECT_NEAR(level() / full, 0.0625, 0.01);
}

TEST(LoopbackTest, OneShotsOverlapAndEachEndsOnItsOwn) {
    AudioSystem audio(OpenAlOutput::OpenLoopback(Rate));
    AudioPlayer player(audio);
    player.PlayOneShot(SineClip(300, 0.1f));
    player.PlayOneShot(SineClip(500, 0.3f));
    EXPECT_EQ(audio.VoiceCount(), 2);
    // After 0.15 s the 0.1 s clip is over and the 0.3 s clip is half way.
    Render(audio, 0.15f);
    EXPECT_EQ(audio.VoiceCount(), 1);
    std::vector<float> heard = Render(audio, 0.1f);
    EXPECT_NEAR(RisingZeroCrossings(heard, 0), 50, 2);  // only the 500 Hz one is left
    // Brings the total to 0.35 s, past the end of the longer clip.
    Render(audio, 0.1f);
    EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
}  // namespace qz::engine
