/*
 * Runs scene changes behind the black fade and takes the player back to the title. Both fading
 * entry points hand a callback to the fader, which calls it once the view is black. The title
 * route then clears online and pause state, starts the save, and loads the title as its last step.
 */
#include "vr/scene/VRSceneLoader.h"

#include "backend/WorldMeatCounter.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "foundation/core/GameDeltaTime.h"
#include "foundation/platform/PlatformServices.h"
#include "match/GameManager.h"
#include "net/SessionManager.h"
#include "online/table/OnlineTableState.h"
#include "shell/app/SystemManager.h"
#include "vr/scene/VRScreenFader.h"

namespace qz::vr {

using namespace engine;

void VRSceneLoader::Load(std::string sceneName) {
    // The callback owns the name, because the fader calls it frames later, when the caller's
    // string may be gone.
    VRScreenFader::FadeOutThen([sceneName = std::move(sceneName)] { LoadImmediate(sceneName); });
}

void VRSceneLoader::LoadImmediate(std::string_view sceneName) {
    SceneManager::Load(sceneName);
}

std::string VRReturnToTitle::TitleScene() {
    return SceneManager::IsRegistered(TitleSceneName) ? TitleSceneName : "Title";
}

void VRReturnToTitle::Run() {
    VRScreenFader::FadeOutThen(RunNow);
}

void VRReturnToTitle::RunNow() {
    OnlineTableState::ClearSessionRoster();
    platform::PlatformServices::Ads().DestroyBanners();
    if (SystemManager* system = SystemManager::Current()) {
        system->onlineMode = OnlineMode::None;
        system->SetMyNetID(0);
        system->SetMySeatIndex(0);
        system->SaveAsync().Forget();
    }
    WorldMeatCounter::SyncAsync({}).Forget();
    GameDeltaTime::IsPause = false;
    // The stop is started without being awaited, so the load below can begin first.
    if (GameManager::NetIsRunning())
        if (network::SessionManager* session = network::SessionManager::Instance())
            session->StopAsync().Forget();
    Tween::CancelAll();
    VRSceneLoader::LoadImmediate(TitleScene());
}

}  // namespace qz::vr
