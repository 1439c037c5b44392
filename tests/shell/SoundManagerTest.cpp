/*
 * Plays effects and music through a SoundManager in a scene of its own and reads the results from
 * its audio sources and the log. Effects come from a pool of eight sources and are checked at
 * once; music loads in the background, so its test runs frames until the track has started. The
 * clips are loaded in SetUp, and a test may shorten the list to reach a missing id.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/audio/AudioAssets.h"
#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "foundation/core/ResourceManager.h"
#include "shell/sound/SoundManager.h"
#include "tests/shell/ShellFixture.h"

namespace qz {
namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameLoop::Shutdown();
        engine::Log::SetConsole(false);
        engine::SceneManager::Register("Sound", [](engine::Scene&) {});
        engine::SceneManager::Load("Sound");
        engine::FrameLoop::RunFrame(1.0 / 60);
        engine::Object& holder = engine::Object::Create("Sound");
        holder.SetTag("GameController");
        sound = &holder.AddComponent<SoundManager>();
        sound->seList = SoundManager::LoadEffectClips();
    }
    void TearDown() override {
        // The resource manager is static and one test initializes it; cleared here, its cache does
        // not reach the next test.
        core::ResourceManager::ClearInstance();
        engine::FrameLoop::Shutdown();
        SoundManager::ClearInstance();
        engine::Log::SetConsole(true);
    }
    // Borrowed: the component belongs to the object made in SetUp.
    SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, EveryEffectHasItsClipAndSixteenIsAFiller) {
    ASSERT_EQ(sound->seList.size(), 18u);
    // The list is indexed by effect id, so the empty slot 16 must stay to keep 17 in its place.
    for (size_t i = 0; i < sound->seList.size(); ++i)
        EXPECT_EQ(sound->seList[i] != nullptr, i != 16) << "effect " << i;
}

TEST_F(SoundManagerTest, ThePoolPlaysEightAtOnceAndNeverCutsOneOff) {
    std::vector<engine::AudioSource*> loops;
    // Loops do not end by themselves, so all eight sources stay busy until they are stopped.
    for (int i = 0; i < 8; ++i) loops.push_back(sound->PlaySE(SE_ID::Sizzling, 1, 0, true));
    for (engine::AudioSource* source : loops) ASSERT_NE(source, nullptr);
    EXPECT_EQ(std::set<engine::AudioSource*>(loops.begin(), loops.end()).size(), 8u);
    // With the pool full the new sound is dropped and the caller gets null, so callers have to
    // check the result.
    EXPECT_EQ(sound->PlaySE(SE_ID::Click, 1, 0, false), nullptr);
    sound->StopSE(loops[3]);
    EXPECT_EQ(sound->PlaySE(SE_ID::Click, 1, 0, false), loops[3]);
    // Without an argument StopSE stops them all, which is why the next sound gets the first source
    // again.
    sound->StopSE();
    EXPECT_EQ(sound->PlaySE(SE_ID::Click, 1.2f, -0.5f, false), sound->SeSources()[0].Get());
    EXPECT_EQ(sound->SeSources()[0]->pitch, 1.2f);
    EXPECT_EQ(sound->SeSources()[0]->panStereo, -0.5f);
}

TEST_F(SoundManagerTest, UnknownIdsAndZeroPitchPlayNothing) {
    testing::LogLines log;
    EXPECT_EQ(sound->PlaySE(SE_ID::Gacha, 0, 0, false), nullptr);
    EXPECT_TRUE(log.Contains("sound ptich = 0"));
    EXPECT_EQ(sound->PlaySE(static_cast<SE_ID>(-1), 1, 0, false), nullptr);
    EXPECT_TRUE(log.Contains("SE_ID : -1 not found : count = 18, Id =  -1"));
    EXPECT_EQ(sound->PlaySE(static_cast<SE_ID>(-3), nullptr, 1, 0, false), nullptr);
    // Gacha is id 15, and a list of 15 ends at index 14, so the id is now one past the end.
    sound->seList.resize(15);
    EXPECT_EQ(sound->PlaySE(SE_ID::Gacha, 1, 0, false), nullptr);
    EXPECT_TRUE(log.Contains("SE_ID : Gacha not found : count = 15, Id =  15"));
    sound->PlayBGM(BGM_ID{0}, 1, 1, true);
    engine::FrameLoop::RunFrame(1.0 / 60);
    EXPECT_TRUE(log.Contains("BGM_ID : 0 not found"));
}

// Frames until `done` holds; the files are read off the main thread.
bool FramesUntil(const std::function<bool()>& done) {
    // Limited in real time, so a load that never finishes fails the test instead of hanging it.
    // The condition is tested first: if it already holds, no frame is run. The short sleep gives
    // the loading thread time to work.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::FrameLoop::RunFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A track is loaded by its address through the resource manager's scene cache: asked for again in the
// scene it is not read again, and after a change of scene it is.
TEST_F(SoundManagerTest, MusicLoadsThroughTheSceneCacheAtTheVolumeItWasGiven) {
    // The loaders have to be registered before the resource manager is asked for a clip.
    engine::RegisterAudioAssetLoaders();
    core::ResourceManager::Initialize();
    core::ResourceManager& resources = *core::ResourceManager::Instance();
    const std::string track = "sounds/se_click.wav";
    sound->bgmPathList = {track, "sounds/no_such_track.wav"};
    sound->ChangeVolume(0.3f);
    sound->PlayBGM(BGM_ID{0}, 0.5f, 1.1f, true);
    EXPECT_FALSE(sound->BgmSource()->IsPlaying());  // the load has only begun
    ASSERT_TRUE(FramesUntil([&] { return sound->BgmSource()->IsPlaying(); }));
    ASSERT_NE(sound->nowBgmClip, nullptr);
    EXPECT_EQ(sound->BgmSource()->clip, sound->nowBgmClip);
    EXPECT_TRUE(sound->BgmSource()->loop);
    // The volume set by ChangeVolume times the one given to PlayBGM: 0.3 * 0.5 = 0.15.
    EXPECT_FLOAT_EQ(sound->BgmSource()->volume, 0.15f);
    EXPECT_FLOAT_EQ(sound->GetBGMPitch(), 1.1f);
    auto cached = resources.LoadAsync<engine::AudioClipAsset>(track);
    // Done without a frame in between, so it came from the cache.
    ASSERT_TRUE(cached.IsDone());
    EXPECT_EQ(cached.Result()->clip, sound->nowBgmClip);

    // A track that is not there plays nothing in place of the one that plays.
    testing::LogLines log;
    // Holding the clip keeps its address from being reused, so the comparisons below cannot match
    // a different clip by chance.
    const std::shared_ptr<const engine::AudioClip> playing = sound->nowBgmClip;
    sound->PlayBGM(BGM_ID{1}, 1, 1, false);
    ASSERT_TRUE(FramesUntil([&] { return log.Contains("no_such_track.wav"); }));
    // One more frame after the message, so that a late change of clip would still be caught.
    engine::FrameLoop::RunFrame(1.0 / 60);
    EXPECT_EQ(sound->nowBgmClip, playing);
    EXPECT_EQ(sound->BgmSource()->clip, playing);

    engine::SceneManager::Load("Sound");
    engine::FrameLoop::RunFrame(1.0 / 60);
    EXPECT_FALSE(resources.LoadAsync<engine::AudioClipAsset>(track).IsDone());  // read again
}

TEST_F(SoundManagerTest, TheVolumeReachesThePoolInTheNextFrame) {
    engine::AudioSource* loop = sound->PlaySE(SE_ID::Sizzling, 1, 0, true);
    sound->ChangeVolume(0.3f);
    // ChangeVolume does not reach a playing source by itself; the manager hands the volume on in
    // its frame update.
    engine::FrameLoop::RunFrame(1.0 / 60);
    EXPECT_FLOAT_EQ(loop->volume, 0.3f);
    sound->volume.MuteBGMMaster = true;
    engine::FrameLoop::RunFrame(1.0 / 60);
    EXPECT_TRUE(sound->BgmSource()->mute);
    // The music's master mute leaves the effects alone.
    EXPECT_FALSE(loop->mute);
    // No save data: the eating sound is off.
    EXPECT_EQ(sound->PlayEatSE(SE_ID::Eat2, 1, 0, false), nullptr);
}

}  // namespace
}  // namespace qz
