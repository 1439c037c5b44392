/*
 * Drives AudioPlayer and AudioSystem by hand, frame by frame, and looks at what reaches the
 * output. Some tests run with no output, where sounds advance by the time passed to Update. The
 * others hand the system a FakeOutput and keep a reference to it, so they can read the settings
 * sent, move the play head, end a voice or disconnect the device. Expected times follow from clip
 * length, pitch and 60 frames a second.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/AudioSystem.h"
#include "tests/engine/audio/Signals.h"

namespace qz::engine {
namespace {

using testing::SineClip;

// Steps the system in frames of 1/60 s until `seconds` have passed.
void Step(AudioSystem& audio, double seconds) {
    // The added 0.5 rounds to the nearest whole frame, so a product that lands just under an
    // integer does not lose one: 0.1 s is 6 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) audio.Update(1.0f / 60);
}

// Frames needed until the player falls silent, at 60 a second.
int FramesUntilSilent(AudioSystem& audio, AudioPlayer& player) {
    int frames = 0;
    // The cap lets a sound that never ends fail the caller's frame count instead of hanging the
    // test.
    while (player.IsPlaying() && frames < 10000) {
        audio.Update(1.0f / 60);
        ++frames;
    }
    return frames;
}

// An output that records what it is told, with a settable play head and a plug to pull.
class FakeOutput : public AudioOutput {
public:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        VoiceSettings settings;
        // Counted in clip frames, not seconds; it moves only when a test sets it.
        double head = 0;
        bool live = true;
    };
    // Entries are never erased, so a voice's index serves as its handle and stopped voices can
    // still be inspected.
    std::vector<Voice> voices;
    int capacity = 8;
    bool connected = true;

    std::optional<VoiceHandle> Start(const std::shared_ptr<const AudioClip>& clip,
                                     const VoiceSettings& settings, double startFrame) override {
        // Only live voices count against the capacity, so stopping one makes room for another.
        if (std::ranges::count_if(voices, [](const Voice& v) { return v.live; }) >= capacity)
            return std::nullopt;
        voices.push_back({clip, settings, startFrame});
        return static_cast<VoiceHandle>(voices.size() - 1);
    }
    void Apply(VoiceHandle voice, const VoiceSettings& settings) override {
        voices.at(voice).settings = settings;
    }
    std::optional<double> PlayHead(VoiceHandle voice) override {
        // No value is how the output reports that a voice has ended.
        if (!voices.at(voice).live) return std::nullopt;
        return voices[voice].head;
    }
    void Stop(VoiceHandle voice) override { voices.at(voice).live = false; }
    bool Refresh() override { return connected; }
};

TEST(AudioPlayerTest, WithoutAnOutputSoundsEndOnTime) {
    AudioSystem audio;
    AudioPlayer player(audio);
    player.clip = SineClip(440, 0.5f);
    struct Case {
        float pitch;
        int frames;  // at 60 a second
    } cases[] = {{1.0f, 30}, {1.5f, 20}, {0.4f, 75}, {1.7f, 18}};
    // A 0.5 s clip lasts 30 / pitch frames: 30 / 1.5 is 20, and 30 / 1.7 is 17.6, within the one
    // frame allowed around 18.
    for (const Case& c : cases) {
        player.pitch = c.pitch;
        player.Play();
        EXPECT_TRUE(player.IsPlaying());
        EXPECT_NEAR(FramesUntilSilent(audio, player), c.frames, 1) << "pitch " << c.pitch;
    }
}

TEST(AudioPlayerTest, LoopsPausesAndRestarts) {
    AudioSystem audio;
    AudioPlayer player(audio);
    player.clip = SineClip(440, 0.5f);
    player.loop = true;
    player.Play();
    Step(audio, 1.25);
    EXPECT_TRUE(player.IsPlaying());
    // 1.25 s is two full laps of the 0.5 s clip plus 0.25 s; Time gives the place within the lap.
    EXPECT_NEAR(player.Time(), 0.25, 0.02);

    player.Pause();
    Step(audio, 2);
    EXPECT_TRUE(player.IsPlaying());  // a paused sound still holds its player
    EXPECT_TRUE(player.IsPaused());
    EXPECT_NEAR(player.Time(), 0.25, 0.02);
    player.UnPause();
    Step(audio, 0.1);
    EXPECT_NEAR(player.Time(), 0.35, 0.02);

    player.Play();  // from the start again
    EXPECT_EQ(player.Time(), 0.0);
    // Cleared while the sound is running, this must still take effect, so the clip ends after a
    // single pass of 30 frames.
    player.loop = false;
    EXPECT_NEAR(FramesUntilSilent(audio, player), 30, 1);

    player.clip = nullptr;
    player.Play();
    EXPECT_FALSE(player.IsPlaying());
}

TEST(AudioPlayerTest, OneShotsOverlapTheMainClipAndStopEndsAll) {
    AudioSystem audio;
    AudioPlayer player(audio);
    auto shortClip = SineClip(440, 0.1f);
    player.clip = SineClip(440, 1.0f);
    player.Play();
    player.PlayOneShot(shortClip);
    player.PlayOneShot(shortClip);
    EXPECT_EQ(audio.VoiceCount(), 3);
    Step(audio, 0.2);
    // The 0.1 s one-shots have run out after 0.2 s and given up their voices; the 1 s main clip
    // remains.
    EXPECT_EQ(audio.VoiceCount(), 1);
    player.PlayOneShot(shortClip);
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(audio.VoiceCount(), 0);

    player.clip = nullptr;
    player.PlayOneShot(shortClip);  // a one-shot alone counts as playing
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_FALSE(player.IsPaused());
}

TEST(AudioPlayerTest, SettingsReachTheOutputEachFrame) {
    auto fake = std::make_unique<FakeOutput>();
    // Taken before the move: ownership passes to the system, but the object stays at the same
    // address.
    FakeOutput& output = *fake;
    AudioSystem audio(std::move(fake));
    AudioGroup& effects = audio.Group("effects");
    EXPECT_EQ(&audio.Group("effects"), &effects);

    AudioPlayer player(audio);
    player.clip = SineClip(440, 1.0f);
    player.group = &effects;
    player.volume = 0.8f;
    player.pitch = 1.5f;
    player.panStereo = -0.25f;
    player.loop = true;
    player.Play();
    player.PlayOneShot(SineClip(440, 1.0f), 0.5f);
    ASSERT_EQ(output.voices.size(), 2u);
    // These references point into the vector's elements, so no further sound may start while they
    // are in use; a push_back could move the elements.
    VoiceSettings& main = output.voices[0].settings;
    VoiceSettings& shot = output.voices[1].settings;
    EXPECT_FLOAT_EQ(main.gain, 0.8f);
    EXPECT_FLOAT_EQ(main.pitch, 1.5f);
    EXPECT_FLOAT_EQ(main.pan, -0.25f);
    EXPECT_TRUE(main.loop);
    EXPECT_FALSE(shot.loop);  // one-shots never loop
    // A one-shot's own volume multiplies the player's: 0.8 * 0.5.
    EXPECT_FLOAT_EQ(shot.gain, 0.4f);

    effects.volume = 0.5f;
    audio.volume = 0.5f;
    audio.Update(0.01f);
    // Player, group and system volumes multiply: 0.8 * 0.5 * 0.5 is 0.2.
    EXPECT_FLOAT_EQ(main.gain, 0.2f);
    effects.mute = true;
    audio.Update(0.01f);
    EXPECT_EQ(main.gain, 0.0f);
    effects.mute = false;
    player.mute = true;
    audio.Update(0.01f);
    // The player's mute covers its one-shots as well as its main clip.
    EXPECT_EQ(shot.gain, 0.0f);

    // Out-of-range values are heard at the nearest limit.
    player.pitch = 0.0f;
    player.panStereo = 3.0f;
    player.volume = 7.0f;
    player.mute = false;
    audio.volume = 1.0f;
    audio.Update(0.01f);
    EXPECT_EQ(main.pitch, AudioPlayer::MinPitch);
    EXPECT_EQ(main.pan, 1.0f);
    // The volume of 7 is limited to 1 before the group's 0.5 is applied; otherwise the gain would
    // be 3.5.
    EXPECT_FLOAT_EQ(main.gain, 0.5f);

    player.Pause();
    // No Update lies between, so Pause itself must pass the new state to the output, for the main
    // clip and the one-shot alike.
    EXPECT_TRUE(main.paused);
    EXPECT_TRUE(shot.paused);
}

TEST(AudioPlayerTest, TheOutputsEndAndAFullOutputAreHonoured) {
    auto fake = std::make_unique<FakeOutput>();
    FakeOutput& output = *fake;
    output.capacity = 1;
    AudioSystem audio(std::move(fake));
    AudioPlayer heard(audio), unheard(audio);
    heard.clip = unheard.clip = SineClip(440, 0.5f);
    heard.Play();
    unheard.Play();  // no voice left on the output: it runs silently on the engine's clock
    ASSERT_EQ(output.voices.size(), 1u);

    // 12000 frames stand for 0.25 s here, which makes the clip's rate 48000 a second.
    output.voices[0].head = 12000;
    Step(audio, 0.25);
    EXPECT_NEAR(heard.Time(), 0.25, 1e-9);  // the device's play head counts
    output.voices[0].live = false;          // the device played it to its end
    Step(audio, 0.1);
    // Only 0.35 s of the 0.5 s clip has been stepped, so it is the output's report, not the clock,
    // that ends this sound. The unheard one runs on until 0.55 s.
    EXPECT_FALSE(heard.IsPlaying());
    EXPECT_TRUE(unheard.IsPlaying());
    Step(audio, 0.2);
    EXPECT_FALSE(unheard.IsPlaying());
}

TEST(AudioPlayerTest, ALostDeviceLeavesSoundsToTheEngineClock) {
    auto fake = std::make_unique<FakeOutput>();
    FakeOutput& output = *fake;
    AudioSystem audio(std::move(fake));
    AudioPlayer player(audio);
    player.clip = SineClip(440, 1.0f);
    player.Play();
    output.voices[0].head = 24000;
    // A step of zero passes no time but lets the system read the play head, so the position of 0.5
    // s is known before the device goes.
    audio.Update(0.0f);
    output.connected = false;
    audio.Update(0.0f);
    // A false Refresh makes the system give up its output, so the fake, which it owned, is not
    // touched from here on.
    EXPECT_EQ(audio.Output(), nullptr);
    EXPECT_NEAR(player.Time(), 0.5, 1e-9);
    EXPECT_NEAR(FramesUntilSilent(audio, player), 30, 1);  // the half second that was left
}

TEST(AudioPlayerTest, PlayersAndTheSystemMayEndInEitherOrder) {
    auto fake = std::make_unique<FakeOutput>();
    FakeOutput& output = *fake;
    AudioSystem audio(std::move(fake));
    {
        AudioPlayer player(audio);
        player.clip = SineClip(440, 1.0f);
        player.Play();
        EXPECT_TRUE(output.voices[0].live);
    }
    EXPECT_FALSE(output.voices[0].live);  // a player that goes takes its sounds with it
    EXPECT_EQ(audio.VoiceCount(), 0);

    // The temporary system is destroyed at the end of this statement, so the player outlives it
    // and Play must cope with that.
    auto orphan = std::make_unique<AudioPlayer>(*std::make_unique<AudioSystem>());
    orphan->clip = SineClip(440, 1.0f);
    orphan->Play();
    EXPECT_FALSE(orphan->IsPlaying());  // its system has gone, so nothing plays
}

}  // namespace
}  // namespace qz::engine
