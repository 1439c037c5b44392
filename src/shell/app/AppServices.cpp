/*
 * Sets up process-wide services that must outlive a scene load and passes achievement calls on to
 * the platform layer. Both Install methods do their work once: the receiver checks its live
 * reference, the refresher a flag that ResetInstalled clears.
 */
#include "shell/app/AppServices.h"

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/platform/PlatformServices.h"
#include "shell/app/SystemManager.h"

namespace qz {

// ---- Back key ----

void AndroidBackReceiver::Install() {
    if (instance) return;
    engine::Object& object = engine::Object::Create(ObjectName);
    object.KeepAcrossLoads();
    instance = engine::Ref<AndroidBackReceiver>(&object.AddComponent<AndroidBackReceiver>());
}

void AndroidBackReceiver::OnAndroidBack(const std::string&) {
    input::InputDeviceState::InjectEscapeDownNextFrame();
}

// ---- Ambient lighting ----

void EnvironmentLightingRefresher::Install() {
    if (installed) return;
    installed = true;
    // The id is kept so that ResetInstalled can take the handler off again; installing anew would
    // otherwise leave two handlers and refresh twice per load.
    subscription = engine::SceneManager::Loaded().Subscribe([](engine::Scene&) { Refresh(); });
    Refresh();
}

void EnvironmentLightingRefresher::ResetInstalled() {
    if (subscription >= 0) engine::SceneManager::Loaded().Unsubscribe(subscription);
    subscription = -1;
    installed = false;
    refreshCount = 0;
}

void EnvironmentLightingRefresher::Refresh() {
    // Counted even when no refresh function is set.
    ++refreshCount;
    if (refresh) refresh();
}

// ---- Achievements ----

void AchievementManager::SetAchievement(const std::string& key, bool withStore) {
    platform::PlatformServices::Achievements().SetAchievement(key, withStore);
}

void AchievementManager::StoreStats() {
    platform::PlatformServices::Achievements().StoreStats();
}

}  // namespace qz
