/*
 * Runs the start-up as a task while the frame step counts the time and watches the buttons. The
 * two meet in isInitialized: until the task sets it, neither the time nor a press can open the
 * title.
 */
#include "shell/title/Logo.h"

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/input/InputManager.h"
#include "shell/app/SystemManager.h"
#include "shell/text/TextSetting.h"

namespace qz {

using namespace engine;

const char* Logo::NextScene() {
    bool vr = SystemManager::Environment().startedInVR && SceneManager::IsRegistered("TitleVR");
    return vr ? "TitleVR" : "Title";
}

void Logo::OnStart() {
    (void)StartAsync();
}

Task<> Logo::StartAsync() {
    isInitialized = false;
    timer = 0;
    if (!SystemManager::IsInitialized()) co_await SystemManager::CreateIfNeededAsync();
    TextSetting::PreloadFont();
    isInitialized = true;
}

void Logo::OnStep() {
    if (isFinished) return;
    // Time spent starting up counts too: after a start-up of 4 seconds the title opens on the next
    // step, after one of 1 second the logo stays another 1.5.
    timer += Time::DeltaTime();
    if (timer >= ShowSeconds && isInitialized) {
        if (Image* image = bg1.Get()) image->GetObject().SetActive(false);
        LoadNext();
        return;
    }
    if (!isInitialized) return;
    bool pressed = qz::input::InputDeviceState::AnyButtonDown();
    if (auto* manager = qz::input::InputManager::Instance(); manager && !pressed) {
        using qz::input::ButtonID;
        for (ButtonID b : {ButtonID::A, ButtonID::B, ButtonID::X, ButtonID::Y, ButtonID::Plus,
                           ButtonID::Minus, ButtonID::L, ButtonID::R})
            pressed = pressed || manager->GetButtonDown(b, 0);
    }
    if (pressed) LoadNext();
}

void Logo::LoadNext() {
    SceneManager::Load(NextScene());
    // Stops later steps from loading the scene a second time.
    isFinished = true;
}

}  // namespace qz
