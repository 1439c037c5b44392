// Small services that the start-up installs: the performance governor, which keeps frames within their
// budget by lowering and raising the 3D view's render scale and, as a last resort, the quality level; the
// back-key receiver, through which a platform's back key acts as Escape; the refresher of the scenes'
// ambient lighting; the achievement manager; and the game's debug manager.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "foundation/core/SingletonComponent.h"
#include "foundation/ui/DebugData.h"

namespace qz {

class MobilePerformanceGovernor : public engine::Component {
public:
    static constexpr int LowQualityLevel = 1;
    static constexpr int DefaultQualityLevel = 2;
    static constexpr float ScaleSteps[] = {1.0f, 0.85f, 0.75f, 0.65f, 0.55f};
    static constexpr int LastStep = 4;
    static constexpr int LowTierStartStep = 2;
    static constexpr float DownThreshold = 0.9f;
    // Without a measured GPU time the estimate is the whole frame, which a held frame rate fills exactly:
    // only a window clearly longer than the budget is over.
    static constexpr float EstimatedDownThreshold = 1.1f;
    static constexpr float UpThreshold = 0.6f;
    static constexpr int DownWindows = 2;
    static constexpr int UpWindows = 5;
    static constexpr float WindowSec = 1.0f;
    // A longer frame counts as this much game time once the governor is installed.
    static constexpr float MaximumDeltaTime = 0.1f;

    static void Install();
    static MobilePerformanceGovernor* Installed() { return instance.Get(); }
    static bool IsLowTierDevice();
    static float BudgetMs();

    // What the governor acts on; the renderer's by default. Tests give their own.
    struct Output {
        std::function<void(float)> setRenderScale;
        std::function<void(int)> setQualityLevel;
        std::function<int()> qualityLevel;
    };
    static inline std::optional<Output> outputOverride;
    static inline std::optional<bool> lowTierOverride;

    // One frame's timing: `gpuMs` is 0 when the frame has no GPU measurement.
    void AddFrame(float unscaledSeconds, double gpuMs);
    // One window's time against the budget.
    void Evaluate(double windowMs, bool measured);

    int Step() const { return step; }
    void ApplyScale();

protected:
    void OnCreated() override;
    void OnStep() override;

private:
    Output Target() const;
    void SetQuality(int level);

    static inline engine::Ref<MobilePerformanceGovernor> instance;
    bool isLowTier = false;
    int step = 0;
    int overCount = 0;
    int underCount = 0;
    float windowElapsed = 0;
    int windowFrames = 0;
    double gpuSum = 0;
    int gpuSamples = 0;
};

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
