// Small services that the start-up installs: the back-key receiver, through which a platform's back key
// acts as Escape; the refresher of the scenes' ambient lighting; the achievement manager; and the game's
// debug manager.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "foundation/core/SingletonComponent.h"
#include "foundation/ui/DebugData.h"

namespace qz {

class AndroidBackReceiver : public engine::Component {
public:
    static constexpr const char* ObjectName = "AndroidBackReceiver";
    static void Install();
    // The platform's back key: Escape reads as pressed in the next frame.
    void OnAndroidBack(const std::string& message);

private:
    static inline engine::Ref<AndroidBackReceiver> instance;
};

class EnvironmentLightingRefresher {
public:
    // The first call refreshes the ambient lighting now and after every scene load.
    static void Install();
    static void ResetInstalled();
    static bool IsInstalled() { return installed; }
    // What a refresh does; the renderer rebuilds its ambient light from the scene's lights.
    static inline std::function<void()> refresh;
    static int RefreshCount() { return refreshCount; }

private:
    static void Refresh();
    static inline bool installed = false;
    static inline int subscription = -1;
    static inline int refreshCount = 0;
};

class AchievementManager : public core::SingletonComponent<AchievementManager> {
public:
    void SetAchievement(const std::string& key, bool withStore);
    void StoreStats();
};

// The game's debug manager: nothing beyond the foundation's base, whose one instance it is.
class DebugManager : public core::DebugManagerBase {
public:
    static DebugManager* Instance() { return dynamic_cast<DebugManager*>(DebugManagerBase::Instance()); }
};

}  // namespace qz
