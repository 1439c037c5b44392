// Where voices are heard: a sound device, or a loopback that renders into memory. The audio system keeps
// every voice's play head itself, so a game without an output, or whose device goes away, goes on
// silently with sounds that still end on time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/audio/AudioClip.h"

namespace qz::engine {

struct VoiceSettings {
    float gain = 1.0f;   // linear, 0..1
    float pitch = 1.0f;  // playback rate: 2 is an octave up and twice as quick
    float pan = 0.0f;    // -1 left .. 1 right
    bool loop = false;
    bool paused = false;

    bool operator==(const VoiceSettings&) const = default;
};

class AudioOutput {
public:
    using VoiceHandle = uint32_t;

    virtual ~AudioOutput() = default;

    // Starts `clip` at frame `startFrame`; nothing when the output has no voice left.
    virtual std::optional<VoiceHandle> Start(const std::shared_ptr<const AudioClip>& clip,
                                             const VoiceSettings& settings, double startFrame) = 0;
    virtual void Apply(VoiceHandle voice, const VoiceSettings& settings) = 0;
    // The play head in frames of the clip, or nothing once the voice has come to its end.
    virtual std::optional<double> PlayHead(VoiceHandle voice) = 0;
    // Ends a voice early; the handle is free again afterwards.
    virtual void Stop(VoiceHandle voice) = 0;
    // Called once a frame; false once the device has gone, after which the output is dropped.
    virtual bool Refresh() = 0;
};

}  // namespace qz::engine
