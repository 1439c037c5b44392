// The performance governor, which the start-up installs: it keeps frames within their budget by lowering
// and raising the 3D view's render scale and, as a last resort, the quality level.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/Lifetime.h"
#include "engine/scene/Component.h"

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

}  // namespace qz
