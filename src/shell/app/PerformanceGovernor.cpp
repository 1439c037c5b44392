/*
 * Gathers frame times into windows of at least one second and compares each window with the frame
 * budget. OnStep feeds AddFrame, which hands a full window to Evaluate; Evaluate moves one step
 * along ScaleSteps or drops the quality level, and acts through the Output that Target supplies.
 * Going down takes fewer windows in a row than going up, which keeps the scale from swinging.
 */
#include "shell/app/PerformanceGovernor.h"

#include <unistd.h>

#include <thread>

#include "engine/core/Time.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Object.h"
#include "shell/app/SystemManager.h"

namespace qz {

void MobilePerformanceGovernor::Install() {
    if (instance) return;
    engine::Object& object = engine::Object::Create("MobilePerformanceGovernor");
    object.KeepAcrossLoads();
    instance = engine::Ref<MobilePerformanceGovernor>(&object.AddComponent<MobilePerformanceGovernor>());
}

bool MobilePerformanceGovernor::IsLowTierDevice() {
    if (lowTierOverride) return *lowTierOverride;
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGE_SIZE);
    double megabytes =
        pages > 0 && pageSize > 0 ? static_cast<double>(pages) * pageSize / (1024.0 * 1024.0) : 0;
    // Unknown memory counts as 0 MB, and hardware_concurrency may return 0, so a device that
    // cannot be measured is taken as low tier.
    unsigned cores = std::thread::hardware_concurrency();
    // OpenGL 3.3 is the least the game runs on, so the shader level is always enough.
    return megabytes < 3500 || cores < 6;
}

float MobilePerformanceGovernor::BudgetMs() {
    int rate = SystemManager::TargetFrameRate();
    // A rate of 60 gives about 16.7 ms; a rate of zero or less has no frame length of its own and
    // is budgeted as 30.
    return rate <= 0 ? 1000.0f / 30.0f : 1000.0f / static_cast<float>(rate);
}

// The default functions look the renderer up at each call, so they do nothing while there is none
// and follow a replaced one.
MobilePerformanceGovernor::Output MobilePerformanceGovernor::Target() const {
    if (outputOverride) return *outputOverride;
    Output out;
    out.setRenderScale = [](float scale) {
        if (engine::FrameRenderer* renderer = engine::RenderSystem::Current())
            renderer->SetRenderScale(scale);
    };
    out.setQualityLevel = [](int level) {
        if (engine::FrameRenderer* renderer = engine::RenderSystem::Current())
            renderer->SetQualityLevel(level);
    };
    out.qualityLevel = [] {
        engine::FrameRenderer* renderer = engine::RenderSystem::Current();
        return renderer ? renderer->QualityLevel() : DefaultQualityLevel;
    };
    return out;
}

void MobilePerformanceGovernor::SetQuality(int level) {
    if (Output out = Target(); out.setQualityLevel) out.setQualityLevel(level);
}

void MobilePerformanceGovernor::ApplyScale() {
    if (Output out = Target(); out.setRenderScale) out.setRenderScale(ScaleSteps[step]);
}

void MobilePerformanceGovernor::OnCreated() {
    engine::Time::SetMaximumDeltaTime(MaximumDeltaTime);
    isLowTier = IsLowTierDevice();
    SetQuality(isLowTier ? LowQualityLevel : DefaultQualityLevel);
    // A low-tier device starts at step 2, a scale of 0.75, and Evaluate does not climb above it.
    step = isLowTier ? LowTierStartStep : 0;
    ApplyScale();
}

void MobilePerformanceGovernor::OnStep() {
    // The renderer measures no GPU time, so every window is estimated from its frame times.
    AddFrame(engine::Time::UnscaledDeltaTime(), 0);
}

void MobilePerformanceGovernor::AddFrame(float unscaledSeconds, double gpuMs) {
    if (gpuMs > 0) {
        gpuSum += gpuMs;
        ++gpuSamples;
    }
    ++windowFrames;
    windowElapsed += unscaledSeconds;
    if (windowElapsed < WindowSec) return;
    bool measured = gpuSamples > 0;
    // Without GPU samples this is the mean frame time: 30 frames in 1.0 s give 33.3 ms.
    double windowMs = measured ? gpuSum / gpuSamples : 1000.0 / (windowFrames / windowElapsed);
    Evaluate(windowMs, measured);
    gpuSamples = 0;
    windowElapsed = 0;
    windowFrames = 0;
    gpuSum = 0;
}

void MobilePerformanceGovernor::Evaluate(double windowMs, bool measured) {
    double budget = BudgetMs();
    // For a 16.7 ms budget the limit is 15 ms when measured and about 18.3 ms when estimated.
    double over = (measured ? DownThreshold : EstimatedDownThreshold) * budget;
    if (windowMs > over) {
        underCount = 0;
        // One slow window is not enough; the second in a row acts, and the count starts again for
        // the next step.
        if (++overCount < DownWindows) return;
        overCount = 0;
        if (step < LastStep) {
            ++step;
            // Only at the smallest scale is quality touched, and nothing in Evaluate raises it
            // again.
            ApplyScale();
        } else if (Output out = Target(); out.qualityLevel && out.qualityLevel() != LowQualityLevel) {
            SetQuality(LowQualityLevel);
            ApplyScale();
        }
        return;
    }
    overCount = 0;
    // Between the two limits, 10 ms and 18.3 ms in the estimated example, the scale holds and both
    // counts restart.
    if (windowMs >= UpThreshold * budget) {
        underCount = 0;
        return;
    }
    if (step <= (isLowTier ? LowTierStartStep : 0)) return;
    // The fifth window in a row below the lower limit raises the scale by one step.
    if (++underCount < UpWindows) return;
    underCount = 0;
    --step;
    ApplyScale();
}

}  // namespace qz
