// Turns an avatar descriptor into a live model under a parent. Built-in avatars are instances of model
// templates by address; avatars from files are glTF binaries that are checked against the limits below
// before anything of them is built, and must name a humanoid skeleton. An unusable avatar is never an
// error: it is a warning and no instance, and the caller falls back to the default avatar.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/core/Cancellation.h"
#include "engine/core/Task.h"
#include "engine/scene/Object.h"
#include "online/avatars/AvatarRegistry.h"

namespace qz::avatar {

// A loaded model and how to give it back. Release runs at most once.
class AvatarInstance {
public:
    AvatarInstance(engine::Object* root, std::function<void()> release)
        : root(root), release(std::move(release)) {}
    engine::Object* Root() const { return root.Get(); }
    void Release() {
        auto action = std::move(release);
        release = nullptr;
        if (action) action();
    }

private:
    engine::Ref<engine::Object> root;
    std::function<void()> release;
};

using AvatarInstancePtr = std::shared_ptr<AvatarInstance>;

// What a file avatar's content adds up to, counted before it is built.
struct AvatarResourceCounts {
    int64_t vertices = 0;
    int64_t materials = 0;
    int64_t maxBonesPerSkin = 0;
};

class AvatarLoader {
public:
    static constexpr int64_t MaxFileSizeBytes = 41'943'040;
    static constexpr float LoadTimeoutSeconds = 20.0f;
    static constexpr int64_t MaxVertexCount = 60'000;
    static constexpr int64_t MaxMaterialCount = 32;
    static constexpr int64_t MaxBoneCount = 200;

    static engine::Task<AvatarInstancePtr> LoadAsync(AvatarDescriptorPtr descriptor,
                                                     engine::Transform* parent,
                                                     engine::CancellationToken token);
    // Throws OperationCancelled when the token fires; a template still being made is released once it is.
    static engine::Task<AvatarInstancePtr> LoadBuiltInAsync(AvatarDescriptorPtr descriptor,
                                                            engine::Transform* parent,
                                                            engine::CancellationToken token);
    // Ends as no instance on every failure, a cancellation included.
    static engine::Task<AvatarInstancePtr> LoadModAsync(AvatarDescriptorPtr descriptor,
                                                        engine::Transform* parent,
                                                        engine::CancellationToken token);

    static bool IsWithinResourceLimits(const AvatarResourceCounts& counts);

    // For tests: how long the file step may take before it is given up.
    static inline float loadTimeoutSeconds = LoadTimeoutSeconds;
};

}  // namespace qz::avatar
