/*
 * Drives the registered players on each update and, when the device goes, drops their handles so
 * that they carry on by the clock. The list holds plain pointers that players add and remove
 * themselves.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

namespace qz::engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> output) : output(std::move(output)) {}

AudioSystem& AudioSystem::Shared() {
    static AudioSystem shared;
    // A static initialiser runs once, so repeated calls add no second hook.
    static const int hook =
        FrameLoop::AddHook(FrameLoop::Phase::BeforeRender, [] { shared.Update(Time::Delta(Clock::Real)); });
    (void)hook;
    return shared;
}

AudioSystem::~AudioSystem() {
    for (AudioPlayer* player : players) player->Detach();
}

AudioGroup& AudioSystem::Group(std::string_view name) {
    auto found = std::find_if(groups.begin(), groups.end(),
                              [&](const AudioGroup& group) { return group.name == name; });
    if (found != groups.end()) return *found;
    // A deque does not move its elements when it grows at the end, which keeps references handed
    // out earlier valid.
    return groups.emplace_back(AudioGroup{.name = std::string(name)});
}

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> next) {
    for (AudioPlayer* player : players) {
        // Handles mean nothing to another output, where the same number could name a different
        // voice.
        if (player->main) player->main->handle.reset();
        for (auto& voice : player->oneShots) voice.handle.reset();
    }
    output = std::move(next);
}

void AudioSystem::Update(float realSeconds) {
    if (output && !output->Refresh()) {
        Log::Warning("The sound device has gone: the game goes on silently");
        SetOutput(nullptr);
    }
    for (AudioPlayer* player : players) player->Advance(std::max(0.0f, realSeconds));
}

int AudioSystem::VoiceCount() const {
    int count = 0;
    for (const AudioPlayer* player : players)
        count += (player->main ? 1 : 0) + static_cast<int>(player->oneShots.size());
    return count;
}

}  // namespace qz::engine
