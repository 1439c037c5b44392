// The application's sound player: a pool of eight effect sources on its own object, one music source and
// one volume setting over all of them. Effects are fire and forget: when every pooled source is busy
// nothing plays and the caller gets no source; callers keep the source of a looping effect to stop it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Lifetime.h"
#include "foundation/core/SingletonComponent.h"

namespace qz {

// The game's sound effects; the value is the index into the clip list (16 is a filler).
enum class SE_ID {
    Veggy = 0,
    Eat1 = 1,
    Eat2 = 2,
    Eat3 = 3,
    Eat4 = 4,
    Fireup = 5,
    Sizzling = 6,
    StartSizzling = 7,
    Click = 8,
    AddCombo = 9,
    BreakCombo = 10,
    Magic = 11,
    Beer_Ahhhh = 12,
    Drinking = 13,
    ButtonSizzling = 14,
    Gacha = 15,
    MeatWallSplat = 17,
};

// A music id is a plain index into the track address list.
enum class BGM_ID : int {};

std::string SeIdName(SE_ID id);

class SoundManager : public core::SingletonComponent<SoundManager> {
public:
    static constexpr int MaxSE = 8;

    struct SoundVolume {
        static constexpr float BGM_MAX = 1.0f;
        static constexpr float SE_MAX = 1.0f;
        float BGM = 1.0f;
        float SE = 1.0f;
        bool MuteBGM = false;
        bool MuteBGMMaster = false;
        bool MuteSE = false;
        void Init() { *this = SoundVolume{}; }
    };

    SoundVolume volume;
    float bgmDefaultVolume = 1.0f;
    std::vector<std::shared_ptr<const engine::AudioClip>> seList;  // entry i for the effect of value i
    std::vector<std::string> bgmPathList;                          // music tracks by address
    std::shared_ptr<const engine::AudioClip> nowBgmClip;

    // The effect files under the assets' sounds/ folder, in effect order, with the filler at 16. A
    // missing file leaves its entry empty (logged), so that effect stays silent.
    static std::vector<std::shared_ptr<const engine::AudioClip>> LoadEffectClips();

    engine::AudioSource* PlaySE(SE_ID seID, float pitch, float pan, bool loop);
    engine::AudioSource* PlaySE(SE_ID id, engine::AudioSource* source, float pitch, float pan, bool loop);
    engine::AudioSource* PlaySEAtSource(SE_ID seID, engine::AudioSource* source, float pitch, float pan,
                                        bool loop);
    // Only while the eating-sound setting is on.
    engine::AudioSource* PlayEatSE(SE_ID seID, float pitch, float pan, bool loop);
    void PlaySEDelay(SE_ID id, float delay, engine::AudioSource* source, float pitch);
    void StopSE(engine::AudioSource* source);
    void StopSE();

    void PlayBGM(std::shared_ptr<const engine::AudioClip> clip, float volume, float pitch, bool loop);
    void PlayBGM(BGM_ID bgmID, float volume, float pitch, bool loop);
    void ChangeBGMPitch(float pitch);
    float GetBGMPitch() const;
    void ChangeBGMVolume(float value);
    void StopBGM();
    void ChangeVolume(float value);
    bool IsSEPlay() const { return true; }
    bool IsBGMPlay() const { return true; }

    engine::AudioSource* BgmSource() const { return bgmSource.Get(); }
    const std::vector<engine::Ref<engine::AudioSource>>& SeSources() const { return seSources; }

protected:
    void OnCreated() override;
    void OnStep() override;

private:
    engine::Task<> PlayBGMAsync(int bgmID, float volume, float pitch, bool loop);
    engine::Task<> PlaySEDelayAsync(SE_ID id, float delay, engine::Ref<engine::AudioSource> source,
                                    float pitch);
    bool HasClip(SE_ID id) const;

    engine::Ref<engine::AudioSource> bgmSource;
    std::vector<engine::Ref<engine::AudioSource>> seSources;
};

}  // namespace qz
