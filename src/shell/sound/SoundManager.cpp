/*
 * Plays effects through a fixed pool of audio sources and music through one source of its own. An
 * effect finds its clip in seList by id and normally takes the first idle pooled source; music
 * named by id is loaded first and then handed to the PlayBGM that takes a clip. Play calls set a
 * first level from the volume struct, and OnStep writes it to the sources again, so a changed
 * setting reaches sounds already playing. OnCreated must have run and seList must be filled before
 * an effect can sound.
 */
#include "shell/sound/SoundManager.h"

#include <fmt/format.h>

#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "foundation/core/ResourceManager.h"
#include "shell/app/SystemManager.h"

namespace qz {
namespace {

using engine::AudioSource;

// The position of a name here is its effect's SE_ID value, so the null entry must stay: without it
// se_meat_wall_splat.wav would move to 16 while MeatWallSplat still asks for 17.
constexpr const char* EffectFiles[] = {
    "se_veggy.wav",
    "se_eat1.wav",
    "se_eat2.wav",
    "se_eat3.wav",
    "se_eat4.wav",
    "se_fireup.wav",
    "se_sizzling.wav",
    "se_start_sizzling.wav",
    "se_click.wav",
    "se_add_combo.wav",
    "se_break_combo.wav",
    "se_magic.wav",
    "se_beer_ahhhh.wav",
    "se_drinking.wav",
    "se_button_sizzling.wav",
    "se_gacha.wav",
    nullptr,  // no effect has the value 16
    "se_meat_wall_splat.wav",
};

}  // namespace

std::string SeIdName(SE_ID id) {
    switch (id) {
        case SE_ID::Veggy: return "Veggy";
        case SE_ID::Eat1: return "Eat1";
        case SE_ID::Eat2: return "Eat2";
        case SE_ID::Eat3: return "Eat3";
        case SE_ID::Eat4: return "Eat4";
        case SE_ID::Fireup: return "Fireup";
        case SE_ID::Sizzling: return "Sizzling";
        case SE_ID::StartSizzling: return "StartSizzling";
        case SE_ID::Click: return "Click";
        case SE_ID::AddCombo: return "AddCombo";
        case SE_ID::BreakCombo: return "BreakCombo";
        case SE_ID::Magic: return "Magic";
        case SE_ID::Beer_Ahhhh: return "Beer_Ahhhh";
        case SE_ID::Drinking: return "Drinking";
        case SE_ID::ButtonSizzling: return "ButtonSizzling";
        case SE_ID::Gacha: return "Gacha";
        case SE_ID::MeatWallSplat: return "MeatWallSplat";
    }
    return std::to_string(static_cast<int>(id));
}

std::vector<std::shared_ptr<const engine::AudioClip>> SoundManager::LoadEffectClips() {
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    for (const char* file : EffectFiles) {
        std::shared_ptr<const engine::AudioClip> clip;
        if (file) {
            try {
                clip = engine::AudioClip::Load(engine::Assets::Root() / "sounds" / file);
            } catch (const std::exception& error) {
                engine::Log::Warning("[SoundManager] {}", error.what());
            }
        }
        // Pushed even when null, for the filler or after a failed load: clips are found by index,
        // so a skipped entry would shift the later effects onto wrong sounds.
        clips.push_back(std::move(clip));
    }
    return clips;
}

void SoundManager::OnCreated() {
    engine::AudioSystem& audio = engine::AudioSystem::Shared();
    AudioSource& music = GetObject().AddComponent<AudioSource>();
    music.group = &audio.Group("BGM");
    bgmSource = engine::Ref<AudioSource>(&music);
    for (int i = 0; i < MaxSE; ++i) {
        AudioSource& source = GetObject().AddComponent<AudioSource>();
        source.group = &audio.Group("SE");
        seSources.emplace_back(&source);
    }
}

void SoundManager::OnStep() {
    if (AudioSource* music = bgmSource.Get()) {
        music->mute = volume.MuteBGM || volume.MuteBGMMaster;
        music->volume = bgmDefaultVolume * volume.BGM;
    }
    for (const auto& ref : seSources)
        if (AudioSource* source = ref.Get()) {
            source->mute = volume.MuteSE;
            source->volume = volume.SE;
        }
}

// The sign is tested before the cast, since -1 as size_t would be a huge number. With the 18
// entries of LoadEffectClips, 17 passes and 18 fails; 16 passes too, because its empty entry still
// counts.
bool SoundManager::HasClip(SE_ID id) const {
    int index = static_cast<int>(id);
    return index >= 0 && static_cast<size_t>(index) < seList.size();
}

AudioSource* SoundManager::PlaySE(SE_ID seID, float pitch, float pan, bool loop) {
    if (pitch == 0) {
        engine::Log::Warning("sound ptich = 0");
        return nullptr;
    }
    if (!HasClip(seID)) {
        // A negative id counts as not found too, and never indexes the list.
        engine::Log::Error("SE_ID : {} not found : count = {}, Id =  {}", SeIdName(seID), seList.size(),
                           static_cast<int>(seID));
        return nullptr;
    }
    for (const auto& ref : seSources) {
        AudioSource* source = ref.Get();
        if (!source || source->IsPlaying()) continue;
        source->panStereo = pan;
        source->pitch = pitch;
        source->clip = seList[static_cast<size_t>(seID)];
        source->loop = loop;
        source->Play();
        source->volume = volume.SE;
        return source;
    }
    return nullptr;
}

AudioSource* SoundManager::PlaySE(SE_ID id, AudioSource* source, float pitch, float pan, bool loop) {
    if (static_cast<int>(id) < 0) return nullptr;
    if (!source) return PlaySE(id, pitch, pan, loop);
    return PlaySEAtSource(id, source, pitch, 0, false);
}

AudioSource* SoundManager::PlaySEAtSource(SE_ID seID, AudioSource* source, float pitch, float pan,
                                          bool loop) {
    if (pitch == 0) {
        engine::Log::Warning("sound ptich = 0");
        return nullptr;
    }
    if (!source || !engine::Ref<AudioSource>(source)) return PlaySE(seID, pitch, pan, loop);
    source->volume = volume.SE;
    source->pitch = pitch;
    source->panStereo = pan;
    source->loop = loop;
    // The source is returned even if the clip is not found, so a non-null result does not prove
    // that a sound started. OnStep does not update a source outside the pool, so its level stays
    // as set here.
    if (HasClip(seID))
        source->PlayOneShot(seList[static_cast<size_t>(seID)]);
    else
        engine::Log::Error("{} not found", SeIdName(seID));
    return source;
}

AudioSource* SoundManager::PlayEatSE(SE_ID seID, float pitch, float pan, bool loop) {
    SystemManager* system = SystemManager::Instance();
    if (!system || !system->SaveData || !system->SaveData->settings ||
        !system->SaveData->settings->isEnableEatSound)
        return nullptr;
    return PlaySE(seID, pitch, pan, loop);
}

void SoundManager::PlaySEDelay(SE_ID id, float delay, AudioSource* source, float pitch) {
    // Held as a Ref across the delay, because the source can be destroyed meanwhile; Get() then
    // yields null and PlaySE falls back to the pool. The coroutine takes its arguments by value,
    // so they outlast this call.
    engine::Ref<AudioSource> ref(source);
    StartRoutine([this, id, delay, ref, pitch] { return PlaySEDelayAsync(id, delay, ref, pitch); });
}

engine::Task<> SoundManager::PlaySEDelayAsync(SE_ID id, float delay, engine::Ref<AudioSource> source,
                                              float pitch) {
    co_await engine::Delay(delay);
    PlaySE(id, source.Get(), pitch, 0, false);
}

void SoundManager::StopSE(AudioSource* source) {
    if (source) source->Stop();
}

// Reaches the pooled sources only; an effect started on a caller's own source has to be stopped
// through the other overload.
void SoundManager::StopSE() {
    for (const auto& ref : seSources)
        if (AudioSource* source = ref.Get()) source->Stop();
}

void SoundManager::PlayBGM(std::shared_ptr<const engine::AudioClip> clip, float factor, float pitch,
                           bool loop) {
    AudioSource* music = bgmSource.Get();
    if (!music) return;
    music->Stop();
    music->clip = std::move(clip);
    music->loop = loop;
    music->pitch = pitch;
    music->volume = volume.BGM * factor;
    // Kept for OnStep, which would otherwise bring back the previous track's factor on its next
    // run. With volume.BGM at 0.5 and a factor of 0.6 both places arrive at 0.3.
    bgmDefaultVolume = factor;
    music->Play();
}

void SoundManager::PlayBGM(BGM_ID bgmID, float factor, float pitch, bool loop) {
    if (pitch == 0) {
        engine::Log::Warning("sound ptich = 0");
        return;
    }
    // Not awaited: the call can return before the load is done, and the track playing now goes on
    // until the other PlayBGM stops it. A failed load therefore leaves the old music running.
    PlayBGMAsync(static_cast<int>(bgmID), factor, pitch, loop).Forget();
}

engine::Task<> SoundManager::PlayBGMAsync(int bgmID, float factor, float pitch, bool loop) {
    if (bgmID < 0 || static_cast<size_t>(bgmID) >= bgmPathList.size()) {
        engine::Log::Error("BGM_ID : {} not found", bgmID);
        co_return;
    }
    // Through the scene cache: a track asked for again in the same scene is not read again, and the
    // cache lets it go at the next scene change.
    core::ResourceManager* resources = core::ResourceManager::Instance();
    if (!resources) {
        engine::Log::Error("[SoundManager] there is no resource manager to load the music {}", bgmID);
        co_return;
    }
    std::shared_ptr<engine::AudioClipAsset> loaded =
        co_await resources->LoadAsync<engine::AudioClipAsset>(bgmPathList[static_cast<size_t>(bgmID)]);
    if (!loaded || !loaded->clip) co_return;  // the load has said why
    std::shared_ptr<const engine::AudioClip> clip = loaded->clip;
    // Shares ownership, so the clip stays in memory after StopBGM clears the source. Music passed
    // straight in as a clip does not update this field.
    nowBgmClip = clip;
    PlayBGM(clip, factor, pitch, loop);
}

void SoundManager::ChangeBGMPitch(float pitch) {
    if (AudioSource* music = bgmSource.Get()) music->pitch = pitch;
}

float SoundManager::GetBGMPitch() const {
    AudioSource* music = bgmSource.Get();
    return music ? music->pitch : 1.0f;
}

void SoundManager::ChangeBGMVolume(float factor) {
    if (AudioSource* music = bgmSource.Get()) music->volume = volume.BGM * factor;
    bgmDefaultVolume = factor;
}

void SoundManager::StopBGM() {
    if (AudioSource* music = bgmSource.Get()) {
        music->Stop();
        music->clip.reset();
    }
}

// Stores the numbers only; OnStep carries them to the sources. The mute flags stay as they are, so
// muted sound remains silent at any value.
void SoundManager::ChangeVolume(float value) {
    volume.SE = value;
    volume.BGM = value;
}

}  // namespace qz
