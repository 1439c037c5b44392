// A player on a scene object, heard through the game's audio system. It stops when it is disabled or
// its object is hidden, and goes with its object; a disabled source plays nothing. A clone copies the
// settings (clip, group, volume, pitch, pan, loop, mute), never what is playing.
#pragma once

#include "engine/audio/AudioPlayer.h"
#include "engine/scene/Component.h"

namespace qz::engine {

class AudioSource : public Cloneable<AudioSource>, public AudioPlayer {
public:
    AudioSource();
    AudioSource(const AudioSource& other);

    void Play();
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);

protected:
    void OnDisabled() override { Stop(); }
    void OnDestroyed() override { Stop(); }

private:
    bool CanPlay() const;
};

// Marks the camera that hears the game. Sounds are not placed in space (each has its stereo pan), so the
// listener carries no settings of its own; the listener's volume is the audio system's.
class AudioListener : public Cloneable<AudioListener> {};

}  // namespace qz::engine
