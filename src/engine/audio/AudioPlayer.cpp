/*
 * Plays clips as voices whose play heads come either from the output or from the engine's clock.
 * Begin asks the output for a handle; a voice that gets none still runs, unheard, in Advance,
 * which the audio system calls on each update. SettingsOf combines the player's, group's and
 * system's settings afresh each time, so changes reach a sounding voice at the next Advance. The
 * system lists the player by address from construction to destruction, unless Detach cuts the link
 * first.
 */
#include "engine/audio/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"

namespace qz::engine {

AudioPlayer::AudioPlayer(AudioSystem& system) : system(&system) {
    system.players.push_back(this);
}

AudioPlayer::~AudioPlayer() {
    Stop();
    if (system) std::erase(system->players, this);
}

// For a system that is going away: handles are dropped without a Stop, and the null `system` makes
// later calls to Play or Stop harmless.
void AudioPlayer::Detach() {
    main.reset();
    oneShots.clear();
    system = nullptr;
}

VoiceSettings AudioPlayer::SettingsOf(const Voice& voice) const {
    float gain = std::clamp(volume, 0.0f, 1.0f) * voice.volumeScale;
    if (group) gain *= group->mute ? 0.0f : group->volume;
    if (mute) gain = 0.0f;
    if (system) gain *= system->volume;
    // A volume scale above 1 may push the product over the limit, hence the second clamp. Volume
    // 0.8, scale 0.5 and group 0.5 give 0.2 at full system volume.
    return {.gain = std::clamp(gain, 0.0f, 1.0f),
            .pitch = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, MinPitch, MaxPitch),
            .pan = std::clamp(std::isfinite(panStereo) ? panStereo : 0.0f, -1.0f, 1.0f),
            .loop = voice.isMain && loop,
            .paused = voice.paused};
}

AudioPlayer::Voice AudioPlayer::Begin(std::shared_ptr<const AudioClip> voiceClip, float volumeScale,
                                      bool isMain) {
    Voice voice{.clip = std::move(voiceClip), .volumeScale = std::max(0.0f, volumeScale), .isMain = isMain};
    if (system && system->output) voice.handle = system->output->Start(voice.clip, SettingsOf(voice), 0.0);
    return voice;
}

void AudioPlayer::End(Voice& voice) {
    if (voice.handle && system && system->output) system->output->Stop(*voice.handle);
    voice.handle.reset();
}

void AudioPlayer::Play() {
    if (main) End(*main);
    main.reset();
    // Clips without frames never become voices, so the wrap in Advance never divides by zero.
    if (clip && clip->FrameCount() > 0 && system) main = Begin(clip, 1.0f, true);
}

void AudioPlayer::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (oneShot && oneShot->FrameCount() > 0 && system)
        oneShots.push_back(Begin(std::move(oneShot), volumeScale, false));
}

void AudioPlayer::Stop() {
    if (main) End(*main);
    main.reset();
    for (Voice& voice : oneShots) End(voice);
    oneShots.clear();
}

void AudioPlayer::SetPaused(bool paused) {
    auto set = [&](Voice& voice) {
        voice.paused = paused;
        // Applied at once rather than at the next Advance. One-shots begun later start unpaused.
        if (voice.handle && system && system->output) system->output->Apply(*voice.handle, SettingsOf(voice));
    };
    if (main) set(*main);
    for (Voice& voice : oneShots) set(voice);
}

void AudioPlayer::Pause() {
    SetPaused(true);
}
void AudioPlayer::UnPause() {
    SetPaused(false);
}

double AudioPlayer::Time() const {
    return main ? main->frame / main->clip->SampleRate() : 0.0;
}

bool AudioPlayer::Advance(Voice& voice, double seconds) {
    VoiceSettings settings = SettingsOf(voice);
    AudioOutput* output = system->output.get();
    if (voice.handle && output) {
        std::optional<double> head = output->PlayHead(*voice.handle);
        if (!head) {
            voice.handle.reset();  // the output has freed it already
            return false;
        }
        voice.frame = *head;
        output->Apply(*voice.handle, settings);
        return true;
    }
    // Not heard: the play head moves on the engine's clock alone.
    if (voice.paused) return true;
    double frames = static_cast<double>(voice.clip->FrameCount());
    // Half a second at pitch 2 and 48000 Hz moves the head 48000 frames.
    voice.frame += seconds * settings.pitch * voice.clip->SampleRate();
    if (voice.frame < frames) return true;
    if (!settings.loop) return false;
    // Keeps the overshoot, however many loops went by: frame 2300 of a 1000-frame clip becomes
    // 300.
    voice.frame = std::fmod(voice.frame, frames);
    return true;
}

void AudioPlayer::Advance(double seconds) {
    if (main && !Advance(*main, seconds)) {
        End(*main);
        main.reset();
    }
    std::erase_if(oneShots, [&](Voice& voice) {
        if (Advance(voice, seconds)) return false;
        End(voice);
        return true;
    });
}

}  // namespace qz::engine
