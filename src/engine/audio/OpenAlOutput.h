// The sound device through OpenAL: each voice is an OpenAL source, each clip a buffer made on first
// use. Sounds are not placed in the room: a voice is heard at its stereo pan alone.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace qz::engine {

class OpenAlOutput final : public AudioOutput {
public:
    // The system's default device; nothing (with a logged reason) when there is none.
    static std::unique_ptr<OpenAlOutput> OpenDefault();
    // A device that plays nowhere and renders on request into memory, as stereo floats.
    static std::unique_ptr<OpenAlOutput> OpenLoopback(int sampleRate);

    ~OpenAlOutput() override;

    std::optional<VoiceHandle> Start(const std::shared_ptr<const AudioClip>& clip,
                                     const VoiceSettings& settings, double startFrame) override;
    void Apply(VoiceHandle voice, const VoiceSettings& settings) override;
    std::optional<double> PlayHead(VoiceHandle voice) override;
    void Stop(VoiceHandle voice) override;
    bool Refresh() override;

    // Loopback only: fills `frames` (left, right, left, ...) with the next stretch of output.
    void Render(std::span<float> frames);
    const std::string& DeviceName() const { return deviceName; }

    // More voices than this at once are not heard (they still run on the engine's clock).
    static constexpr int MaxVoices = 64;

private:
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        unsigned id = 0;
    };
    struct Voice {
        unsigned source = 0;
        bool busy = false;
        bool stereo = false;
        VoiceSettings settings;
    };

    OpenAlOutput(void* device, void* context, bool loopback);
    unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
    void Set(Voice& voice, const VoiceSettings& settings, bool first);
    void Release(Voice& voice);

    void* device;  // ALCdevice and ALCcontext, kept opaque so that this header needs no OpenAL
    void* context;
    bool loopback;
    bool canDisconnect = false;
    bool hasStereoAngles = false;
    std::string deviceName;
    std::vector<Voice> voices;
    std::unordered_map<const AudioClip*, Buffer> buffers;
};

}  // namespace qz::engine
