// The game's sound: the output, the groups that sources are routed through, and every player. The frame
// loop calls Update once a frame with the real time that passed; play heads move on that clock when no
// device is heard, so sounds end on time with or without one.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace qz::engine {

class AudioPlayer;

// A bus that sources are routed through, with a volume over all of them (music, effects).
struct AudioGroup {
    std::string name;
    float volume = 1.0f;
    bool mute = false;
};

class AudioSystem {
public:
    // Without an output every sound is silent, but still plays for its full length.
    explicit AudioSystem(std::unique_ptr<AudioOutput> output = nullptr);
    // The game's own system, which the sources on scene objects play through. It starts without an
    // output and updates itself once a frame (before drawing), on the real clock.
    static AudioSystem& Shared();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The group of that name, made on first use; the reference stays valid while the system lives.
    AudioGroup& Group(std::string_view name);

    // Advances play heads, ends finished sounds and hands changed settings to the output.
    void Update(float realSeconds);

    AudioOutput* Output() const { return output.get(); }
    // Hands sound to another output (none: silence). What plays now goes on unheard until it ends.
    void SetOutput(std::unique_ptr<AudioOutput> next);
    // Sounds that play now, heard or not (one-shots count one each).
    int VoiceCount() const;

    // The listener's volume, over every group.
    float volume = 1.0f;

private:
    friend class AudioPlayer;

    std::unique_ptr<AudioOutput> output;
    std::deque<AudioGroup> groups;
    std::vector<AudioPlayer*> players;
};

}  // namespace qz::engine
