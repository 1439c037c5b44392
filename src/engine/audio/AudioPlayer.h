// Plays clips: one main clip at a time, which may loop and be paused, and any number of one-shots over
// it. Volume, pitch, pan and mute hold for all of them and may change while they play; the audio system
// picks changes up each frame. Playing counts from Play until the sound ends or is stopped, pauses
// included, so a paused sound still holds its player.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace qz::engine {

class AudioSystem;
struct AudioGroup;

class AudioPlayer {
public:
    // Pitches outside this range are heard at its ends; the game uses 0.4 to 1.7.
    static constexpr float MinPitch = 0.05f, MaxPitch = 4.0f;

    explicit AudioPlayer(AudioSystem& system);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    std::shared_ptr<const AudioClip> clip;
    AudioGroup* group = nullptr;  // none: heard at the listener's volume alone
    float volume = 1.0f;          // 0..1
    float pitch = 1.0f;           // playback rate: 1.5 is a fifth up and ends in two thirds of the time
    float panStereo = 0.0f;       // -1 left .. 1 right
    bool loop = false;            // for the main clip
    bool mute = false;            // silent, but time goes on

    // Starts the clip from its beginning, in place of what the player played before (one-shots go on).
    void Play();
    // Plays a clip once over whatever plays already; `volumeScale` multiplies the volume.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    // Ends the main clip and every one-shot.
    void Stop();
    // Holds everything that plays now where it is, until UnPause.
    void Pause();
    void UnPause();

    bool IsPlaying() const { return main.has_value() || !oneShots.empty(); }
    bool IsPaused() const { return main && main->paused; }
    // Seconds into the main clip.
    double Time() const;

private:
    friend class AudioSystem;

    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        float volumeScale = 1.0f;
        bool isMain = false;
        bool paused = false;
        double frame = 0;  // the play head, in frames of the clip
        std::optional<AudioOutput::VoiceHandle> handle;
    };

    VoiceSettings SettingsOf(const Voice& voice) const;
    Voice Begin(std::shared_ptr<const AudioClip> voiceClip, float volumeScale, bool isMain);
    void End(Voice& voice);
    // False once the voice has come to its end.
    bool Advance(Voice& voice, double seconds);
    void Advance(double seconds);
    void SetPaused(bool paused);
    void Detach();

    AudioSystem* system;
    std::optional<Voice> main;
    std::vector<Voice> oneShots;
};

}  // namespace qz::engine
