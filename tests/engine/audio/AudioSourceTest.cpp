/*
 * Runs audio sources inside real scene objects and steps the frame loop by hand, so each sound's
 * end is checked in frames and not by waiting. The tests tie a sound's life to the clip's length,
 * to its object being active and alive, and to the source that started it. Voice counts are read
 * from the one shared audio system.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "tests/engine/audio/Signals.h"
#include "tests/engine/scene/EmptyScene.h"

namespace qz::engine {
namespace {

using testing::SineClip;

using AudioSourceTest = testing::EmptySceneTest;

TEST_F(AudioSourceTest, TheFrameLoopEndsSoundsOnTimeWithoutADevice) {
    AudioSource& source = Object::Create("Speaker").AddComponent<AudioSource>();
    source.clip = SineClip(440, 0.5f);
    source.Play();
    // At 60 frames a second the 0.5 s clip lasts 30 frames: 29 frames are 0.483 s and two more
    // make 0.517 s, so the checks sit on both sides of the end.
    FrameLoop::RunFrames(29);
    EXPECT_TRUE(source.IsPlaying());
    FrameLoop::RunFrames(2);
    EXPECT_FALSE(source.IsPlaying());

    // The game's time scale does not slow sound down.
    Time::SetTimeScale(0.1f);
    source.Play();
    // If sound followed the scale, 31 frames would play only about 0.05 s of the clip and it would
    // still be going.
    FrameLoop::RunFrames(31);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, SoundsEndWithTheirObjectAndWhenHidden) {
    Object& speaker = Object::Create("Speaker");
    AudioSource& source = speaker.AddComponent<AudioSource>();
    source.clip = SineClip(440, 1.0f);
    source.loop = true;
    source.Play();
    // The one-shot takes a second voice beside the looping clip, so hiding the object has two
    // voices to stop.
    source.PlayOneShot(SineClip(440, 1.0f));
    EXPECT_EQ(AudioSystem::Shared().VoiceCount(), 2);

    speaker.SetActive(false);
    EXPECT_EQ(AudioSystem::Shared().VoiceCount(), 0);
    source.Play();  // refused: the source is hidden
    EXPECT_FALSE(source.IsPlaying());

    speaker.SetActive(true);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    speaker.Destroy();
    // A frame runs before the count, so the voice need not be gone the moment Destroy returns.
    FrameLoop::RunFrame(1.0 / 60);
    EXPECT_EQ(AudioSystem::Shared().VoiceCount(), 0);
}

TEST_F(AudioSourceTest, AClonedSourceKeepsItsSettingsButNotItsSound) {
    AudioGroup& music = AudioSystem::Shared().Group("music");
    Object& speaker = Object::Create("Speaker");
    AudioSource& source = speaker.AddComponent<AudioSource>();
    source.clip = SineClip(440, 1.0f);
    source.group = &music;
    source.pitch = 1.3f;
    source.loop = true;
    source.Play();

    // Added while the source plays, so the clone has to carry over a second component as well.
    speaker.AddComponent<AudioListener>();
    Object& copy = Object::Clone(speaker);
    AudioSource* cloned = copy.GetComponent<AudioSource>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->clip, source.clip);
    EXPECT_EQ(cloned->group, &music);
    EXPECT_EQ(cloned->pitch, 1.3f);
    EXPECT_TRUE(cloned->loop);
    EXPECT_FALSE(cloned->IsPlaying());
    EXPECT_NE(copy.GetComponent<AudioListener>(), nullptr);
    cloned->Play();
    // The clone plays on a voice of its own: starting it does not cut off the original.
    EXPECT_TRUE(source.IsPlaying() && cloned->IsPlaying());
}

}  // namespace
}  // namespace qz::engine
