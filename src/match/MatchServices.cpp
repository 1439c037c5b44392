/*
 * Answers the match's questions through static calls that look up the owning manager each time and
 * fall back when it is absent: to the device for input, to silence for sound, to an empty or false
 * answer for tuning and settings. The only state kept here is one set of provider functions, which
 * CommonData and FreeModeNoBurn ask before the application. The pause flag itself lives in
 * GameDeltaTime.
 */
#include "match/MatchServices.h"

#include "engine/scene/Scene.h"
#include "foundation/core/DeltaTimeManager.h"
#include "foundation/core/GameDeltaTime.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/input/InputManager.h"
#include "foundation/input/VirtualMouse.h"
#include "shell/app/SystemManager.h"

namespace qz {

using engine::Vec3;
using engine::World;

namespace {

// Built on first use, so a provider can be installed however early the caller runs. Install hands
// out this same object to be edited in place.
MatchServices::Providers& TheProviders() {
    static MatchServices::Providers providers;
    return providers;
}

}  // namespace

bool MatchServices::IsPause() {
    return GameDeltaTime::IsPause;
}

void MatchServices::SetPause(bool pause) {
    GameDeltaTime::IsPause = pause;
}

float MatchServices::DeltaTime() {
    return GameDeltaTime::DeltaTime();
}

bool MatchServices::IsTimeManagerPaused() {
    // Only a manager that has been looked up already counts: this is asked every frame by every piece.
    return !core::DeltaTimeManager::IsEmpty() && core::DeltaTimeManager::Instance()->isPause;
}

Vec3 MatchServices::PointerPosition() {
    // The virtual mouse wins over the device whenever the scene has one, and is searched for again
    // on each call, so no pointer to it can go stale.
    if (auto* mouse = World::FindFirst<qz::input::VirtualMouse>()) return mouse->Position();
    return qz::input::InputDeviceState::MousePosition();
}

bool MatchServices::IsPressHeld() {
    using qz::input::ButtonID;
    // The application sets the input manager up; until it has, only the device reads.
    if (auto* buttons = qz::input::InputManager::IsEmpty() ? nullptr : qz::input::InputManager::Instance())
        if (buttons->GetButton(ButtonID::A, 0) || buttons->GetButton(ButtonID::ZL, 0) ||
            buttons->GetButton(ButtonID::ZR, 0))
            return true;
    return qz::input::InputDeviceState::GetMouseButton(0);
}

bool MatchServices::EscapeDown() {
    return qz::input::InputDeviceState::GetKeyDown(engine::input::Key::Escape);
}

bool MatchServices::PlusOrMinusDown() {
    using qz::input::ButtonID;
    // Without an input manager the answer is false; there is no keyboard fallback here.
    auto* buttons = qz::input::InputManager::IsEmpty() ? nullptr : qz::input::InputManager::Instance();
    return buttons &&
           (buttons->GetButtonDown(ButtonID::Plus, 0) || buttons->GetButtonDown(ButtonID::Minus, 0));
}

namespace {

SoundManager* Sounds() {
    // Only once the application has started: a table on its own plays nothing.
    return SystemManager::Current() ? SoundManager::Instance() : nullptr;
}

}  // namespace

engine::AudioSource* MatchServices::PlaySE(SE_ID sound, float pitch, float pan, bool loop) {
    SoundManager* sounds = Sounds();
    return sounds ? sounds->PlaySE(sound, pitch, pan, loop) : nullptr;
}

engine::AudioSource* MatchServices::PlayEatSE(SE_ID sound, float pitch, float pan) {
    SoundManager* sounds = Sounds();
    return sounds ? sounds->PlayEatSE(sound, pitch, pan, false) : nullptr;
}

void MatchServices::StopSE(engine::AudioSource* source) {
    if (!source) return;
    // Without the application there is no manager to hand the source back to, so it is stopped
    // directly.
    if (SoundManager* sounds = Sounds())
        sounds->StopSE(source);
    else
        source->Stop();
}

namespace {

// A looping effect on one of the sound manager's pooled sources.
class PooledLoop final : public LoopingSound {
public:
    // Keeps a reference, not ownership, because the source belongs to the pool. Each call reads
    // the reference again and does nothing once it is empty.
    explicit PooledLoop(engine::AudioSource& source) : source(&source) {}
    void Stop() override { MatchServices::StopSE(source.Get()); }
    void Pause() override {
        if (engine::AudioSource* s = source.Get()) s->Pause();
    }
    void Resume() override {
        if (engine::AudioSource* s = source.Get()) s->UnPause();
    }
    bool IsPlaying() const override {
        engine::AudioSource* s = source.Get();
        return s && s->IsPlaying();
    }

private:
    engine::Ref<engine::AudioSource> source;
};

}  // namespace

std::shared_ptr<LoopingSound> MatchServices::PlayLoop(SE_ID sound, float pitch, float pan) {
    engine::AudioSource* source = PlaySE(sound, pitch, pan, true);
    // The handle has no destructor that stops the sound, so whoever keeps it must call Stop before
    // letting it go.
    return source ? std::make_shared<PooledLoop>(*source) : nullptr;
}

std::optional<float> MatchServices::CommonData(int id) {
    // An installed provider has the last word: if it returns nothing, the application's table is
    // not tried.
    if (auto& data = TheProviders().commonData) return data(id);
    const SystemManager* system = SystemManager::Current();
    if (!system || !system->CommonData) return std::nullopt;
    const SD_CommonData::Data* row = system->CommonData->GetData(id);
    // A missing row gives an empty optional, which callers can tell apart from a row whose value
    // is 0.
    return row ? std::optional<float>(row->COMMON_DATA_VALUE) : std::nullopt;
}

bool MatchServices::FreeModeNoBurn() {
    if (auto& setting = TheProviders().freeModeNoBurn) return setting();
    const SystemManager* system = SystemManager::Current();
    return system && system->GetEffectiveFreeModeNotBurn();
}

MatchServices::Providers& MatchServices::Install() {
    return TheProviders();
}

void MatchServices::ResetProviders() {
    // Empties both functions at once. The pause flag is static too and would otherwise carry over
    // into the next match.
    TheProviders() = {};
    GameDeltaTime::IsPause = false;
}

}  // namespace qz
