/*
 * Lets a scene object's player start sounds only while it is active and enabled; a refused call
 * logs a warning and changes nothing.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/Object.h"

namespace qz::engine {

AudioSource::AudioSource() : AudioPlayer(AudioSystem::Shared()) {}

// The player base cannot be copied, so a clone registers a new one and takes the settings singly;
// a new setting must be added here too.
AudioSource::AudioSource(const AudioSource& other) : Cloneable(other), AudioPlayer(AudioSystem::Shared()) {
    clip = other.clip;
    group = other.group;
    volume = other.volume;
    pitch = other.pitch;
    panStereo = other.panStereo;
    loop = other.loop;
    mute = other.mute;
}

bool AudioSource::CanPlay() const {
    if (IsActiveAndEnabled()) return true;
    Log::Warning("Cannot play a disabled audio source on \"{}\"", GetObject().Name());
    return false;
}

void AudioSource::Play() {
    if (CanPlay()) AudioPlayer::Play();
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (CanPlay()) AudioPlayer::PlayOneShot(std::move(oneShot), volumeScale);
}

}  // namespace qz::engine
