#include "match/MatchServices.h"

#include "engine/scene/Scene.h"
#include "foundation/core/DeltaTimeManager.h"
#include "foundation/core/GameDeltaTime.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/input/InputManager.h"
#include "foundation/input/VirtualMouse.h"

namespace qz {

using engine::Vec3;
using engine::World;

namespace {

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
    auto* buttons = qz::input::InputManager::IsEmpty() ? nullptr : qz::input::InputManager::Instance();
    return buttons &&
           (buttons->GetButtonDown(ButtonID::Plus, 0) || buttons->GetButtonDown(ButtonID::Minus, 0));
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
    GameDeltaTime::IsPause = false;
}

}  // namespace qz
