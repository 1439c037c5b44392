/*
 * Plays voices through a fixed pool of OpenAL sources, made in the constructor and reused; a
 * handle is an index into that pool. Start claims a free source, Apply sends changed settings, and
 * PlayHead or Stop gives the source back. Sample data is uploaded once per living clip and shared
 * between voices, and Refresh deletes what belongs to dead clips. The al calls act on the current
 * context, so both factories make theirs current before they construct the output.
 */
#include "engine/audio/OpenAlOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/core/Log.h"

namespace qz::engine {
namespace {

ALCdevice* Device(void* device) {
    return static_cast<ALCdevice*>(device);
}

template <typename Function>
Function Extension(ALCdevice* device, const char* name) {
    return reinterpret_cast<Function>(alcGetProcAddress(device, name));
}

// A mono voice stands on a half circle in front of the listener: pan -1 is hard left, 1 hard right.
void PlaceAtPan(ALuint source, float pan) {
    // The listener faces along -z by default, and the source stays at distance 1. Pan 0.5 gives 30
    // degrees: x = 0.5, z = -0.87.
    float angle = pan * std::numbers::pi_v<float> / 3;  // the output is all on one side by 60 degrees
    alSource3f(source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
}

// A stereo voice turns both of its channels (at +-30 degrees when centred) towards the side it is panned to.
void TurnStereo(ALuint source, float pan) {
    constexpr float Quarter = std::numbers::pi_v<float> / 2;
    float shift = pan * Quarter;  // angles count anticlockwise: left is positive
    // Clamping keeps both channels in the front half. At pan 0.5 the shift is 45 degrees, so left
    // goes from 30 to -15 and right from -30 to -75; at pan 1 they stand at -60 and, cut from
    // -120, -90.
    ALfloat angles[2] = {std::clamp(Quarter / 3 - shift, -Quarter, Quarter),
                         std::clamp(-Quarter / 3 - shift, -Quarter, Quarter)};
    alSourcefv(source, AL_STEREO_ANGLES, angles);
}

}  // namespace

std::unique_ptr<OpenAlOutput> OpenAlOutput::OpenDefault() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::Warning("No sound device: the game runs silently");
        return nullptr;
    }
    // Pairs of key and value ended by a zero. HRTF is turned off where the device knows the
    // setting, so that it does not reshape the panned sound.
    std::vector<ALCint> attributes;
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF"))
        attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context || !alcMakeContextCurrent(context)) {
        Log::Warning("The sound device refused a context: the game runs silently");
        // The context goes before the device it was made on; a device with a context left cannot
        // be closed properly.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(device, context, false));
}

// Unlike OpenDefault, which returns null so that the game can go on silently, this throws on
// failure. The device makes no sound itself; its mix is pulled out by Render at the given rate.
std::unique_ptr<OpenAlOutput> OpenAlOutput::OpenLoopback(int sampleRate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        throw std::runtime_error("OpenAL has no loopback device");
    auto open = Extension<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
    ALCdevice* device = open(nullptr);
    if (!device) throw std::runtime_error("OpenAL refused a loopback device");
    ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                           ALC_STEREO_SOFT,
                           ALC_FORMAT_TYPE_SOFT,
                           ALC_FLOAT_SOFT,
                           ALC_FREQUENCY,
                           sampleRate,
                           ALC_HRTF_SOFT,
                           ALC_FALSE,
                           0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        throw std::runtime_error("OpenAL refused a loopback context");
    }
    return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(device, context, true));
}

OpenAlOutput::OpenAlOutput(void* device, void* context, bool loopback)
    : device(device), context(context), loopback(loopback) {
    canDisconnect = alcIsExtensionPresent(Device(device), "ALC_EXT_disconnect");
    hasStereoAngles = alIsExtensionPresent("AL_EXT_STEREO_ANGLES");
    const ALCchar* name = alcGetString(Device(device), ALC_DEVICE_SPECIFIER);
    deviceName = name ? name : "";
    alDistanceModel(AL_NONE);  // no fall-off with distance: only the direction matters

    for (int i = 0; i < MaxVoices; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        // The driver may offer fewer sources than MaxVoices; the pool then keeps those it got.
        if (alGetError() != AL_NO_ERROR) break;
        // Positions count from the listener, so a pan does not depend on where the listener
        // stands.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        voices.push_back({.source = source});
    }
    if (!loopback) Log::Info("Sound device: {} ({} voices)", deviceName, voices.size());
}

// Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached to a
// source. The context is released as current before it is destroyed, and the device is closed
// last.
OpenAlOutput::~OpenAlOutput() {
    for (Voice& voice : voices) {
        alSourceStop(voice.source);
        alDeleteSources(1, &voice.source);
    }
    for (auto& [clip, buffer] : buffers) alDeleteBuffers(1, &buffer.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context));
    alcCloseDevice(Device(device));
}

// The cache is keyed by the clip's address, which a later clip may reuse, so a hit counts only if
// the weak pointer still leads to this same clip. Being weak, it does not keep clips alive.
unsigned OpenAlOutput::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    Buffer& buffer = buffers[clip.get()];
    if (buffer.id != 0 && buffer.clip.lock() == clip) return buffer.id;
    if (buffer.id != 0) alDeleteBuffers(1, &buffer.id);  // a dead clip's memory came back for a new one
    alGenBuffers(1, &buffer.id);
    std::span<const int16_t> samples = clip->Samples();
    alBufferData(buffer.id, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size_bytes()), clip->SampleRate());
    buffer.clip = clip;
    return buffer.id;
}

std::optional<AudioOutput::VoiceHandle> OpenAlOutput::Start(const std::shared_ptr<const AudioClip>& clip,
                                                            const VoiceSettings& settings,
                                                            double startFrame) {
    for (VoiceHandle handle = 0; handle < voices.size(); ++handle) {
        Voice& voice = voices[handle];
        if (voice.busy) continue;
        voice.busy = true;
        // Set picks the way of panning by this flag, so it must be known first.
        voice.stereo = clip->Channels() == 2;
        alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
        // The source still carries the settings of the voice that used it before, so everything is
        // sent, changed or not.
        Set(voice, settings, true);
        alSourcei(voice.source, AL_SAMPLE_OFFSET, static_cast<ALint>(startFrame));
        if (settings.paused) {
            // Pausing a source that has never played leaves it in its initial state, which
            // PlayHead takes for the end; playing first makes it truly paused.
            alSourcePlay(voice.source);
            alSourcePause(voice.source);
        } else {
            alSourcePlay(voice.source);
        }
        return handle;
    }
    // With every source busy the sound gets no handle, and the player lets it run unheard.
    return std::nullopt;
}

void OpenAlOutput::Set(Voice& voice, const VoiceSettings& settings, bool first) {
    // A reference to the stored settings, not a copy, so they may be overwritten only after the
    // last comparison.
    const VoiceSettings& old = voice.settings;
    if (first || settings.gain != old.gain) alSourcef(voice.source, AL_GAIN, settings.gain);
    if (first || settings.pitch != old.pitch) alSourcef(voice.source, AL_PITCH, settings.pitch);
    if (first || settings.loop != old.loop)
        alSourcei(voice.source, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
    if (first || settings.pan != old.pan) {
        if (!voice.stereo)
            PlaceAtPan(voice.source, settings.pan);
        else if (hasStereoAngles)
            TurnStereo(voice.source, settings.pan);
    }
    // Start sets the first play state itself. Later, playing a paused source resumes it where it
    // was held.
    if (!first && settings.paused != old.paused) {
        if (settings.paused)
            alSourcePause(voice.source);
        else
            alSourcePlay(voice.source);
    }
    voice.settings = settings;
}

void OpenAlOutput::Apply(VoiceHandle handle, const VoiceSettings& settings) {
    if (handle < voices.size() && voices[handle].busy) Set(voices[handle], settings, false);
}

std::optional<double> OpenAlOutput::PlayHead(VoiceHandle handle) {
    if (handle >= voices.size() || !voices[handle].busy) return std::nullopt;
    Voice& voice = voices[handle];
    // If the query fails, the voice counts as ended instead of holding its source for ever.
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED || state == AL_INITIAL) {
        // The handle is dead from here on and Start may give the same index to another sound, so
        // the caller must forget it.
        Release(voice);
        return std::nullopt;
    }
    ALint frame = 0;
    alGetSourcei(voice.source, AL_SAMPLE_OFFSET, &frame);
    return frame;
}

void OpenAlOutput::Stop(VoiceHandle handle) {
    if (handle < voices.size() && voices[handle].busy) Release(voices[handle]);
}

void OpenAlOutput::Release(Voice& voice) {
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);  // so that the clip's buffer can be deleted
    voice.busy = false;
}

bool OpenAlOutput::Refresh() {
    // Buffers of clips that nobody holds any more; no voice plays them, as voices hold their clips.
    std::erase_if(buffers, [](auto& entry) {
        if (!entry.second.clip.expired()) return false;
        alDeleteBuffers(1, &entry.second.id);
        return true;
    });
    // Without this extension a lost device cannot be noticed, so the output reports itself as
    // present.
    if (!canDisconnect) return true;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(Device(device), ALC_CONNECTED, 1, &connected);
    return connected != ALC_FALSE;
}

void OpenAlOutput::Render(std::span<float> frames) {
    if (!loopback) throw std::logic_error("only a loopback output renders into memory");
    auto render = Extension<LPALCRENDERSAMPLESSOFT>(Device(device), "alcRenderSamplesSOFT");
    // The samples are interleaved stereo floats while OpenAL counts frames: a span of 960 floats
    // asks for 480 frames.
    render(Device(device), frames.data(), static_cast<ALCsizei>(frames.size() / 2));
}

}  // namespace qz::engine
