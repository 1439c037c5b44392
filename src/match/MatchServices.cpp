#include "match/MatchServices.h"

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"

namespace qz {

using namespace engine;

namespace {

bool matchPaused = false;

MatchServices::Providers& TheProviders() {
    static MatchServices::Providers providers;
    return providers;
}

}  // namespace

bool MatchServices::IsPause() {
    return matchPaused;
}

void MatchServices::SetPause(bool pause) {
    matchPaused = pause;
}

float MatchServices::DeltaTime() {
    return matchPaused ? 0.0f : Time::DeltaTime();
}

bool MatchServices::IsTimeManagerPaused() {
    auto& p = TheProviders();
    return p.isTimeManagerPaused && p.isTimeManagerPaused();
}

Vec3 MatchServices::PointerPosition() {
    auto& p = TheProviders();
    if (p.pointerPosition) return p.pointerPosition();
    return Vec3(input::InputSystem::Main().GetPointer().position, 0.0f);
}

bool MatchServices::IsPressHeld() {
    auto& p = TheProviders();
    if (p.isPressHeld) return p.isPressHeld();
    return input::InputSystem::Main().GetPointer().button.IsPressed();
}

bool MatchServices::EscapeDown() {
    return input::InputSystem::Main().GetKeyboard().Get(input::Key::Escape).WasPressedThisFrame();
}

void MatchServices::PlaySE(MatchSound sound, float pitch, float pan) {
    if (auto& play = TheProviders().playSE) play(sound, pitch, pan, false);
}

void MatchServices::PlayEatSE(MatchSound sound, float pitch, float pan) {
    if (auto& play = TheProviders().playSE) play(sound, pitch, pan, true);
}

std::shared_ptr<LoopingSound> MatchServices::PlayLoop(MatchSound sound, float pitch, float pan) {
    auto& play = TheProviders().playLoop;
    return play ? play(sound, pitch, pan) : nullptr;
}

std::optional<float> MatchServices::CommonData(int id) {
    auto& data = TheProviders().commonData;
    return data ? data(id) : std::nullopt;
}

bool MatchServices::FreeModeNoBurn() {
    auto& p = TheProviders();
    return p.freeModeNoBurn && p.freeModeNoBurn();
}

MatchServices::Providers& MatchServices::Install() {
    return TheProviders();
}

void MatchServices::ResetProviders() {
    TheProviders() = {};
    matchPaused = false;
}

}  // namespace qz
