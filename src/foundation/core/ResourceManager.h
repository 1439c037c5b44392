// Loads assets, instantiates object templates and loads scenes by address, and decides how long what it
// loaded stays loaded: a scene cache emptied at every scene unload, a static cache kept for the process,
// and the instances it made, which go with the next scene unload unless the caller takes them over.
// Concurrent requests for one address share one load. A failed load completes with nothing and stays
// cached, so that later requests answer at once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Task.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "foundation/core/SingletonComponent.h"

namespace qz::core {

enum class LoadSceneMode { Single = 0, Additive = 1 };

// A scene loaded by address.
struct SceneInstance {
    std::string key;
    engine::Scene* scene = nullptr;  // the scene built for it while it is loaded
};

class ResourceManager : public SingletonComponent<ResourceManager> {
public:
    using Cache = std::map<std::string, engine::AssetHandle, std::less<>>;

    // Before the first scene: makes the manager's own object, kept across loads and tagged for Instance.
    static void Initialize();

    template <typename T>
    engine::Task<std::shared_ptr<T>> LoadAsync(std::string path, engine::CancellationToken token = {}) {
        return Load<T>(cacheAssets, std::move(path), token);
    }
    template <typename T>
    engine::Task<std::shared_ptr<T>> LoadStaticAsync(std::string path, engine::CancellationToken token = {}) {
        return Load<T>(cacheStaticAssets, std::move(path), token);
    }
    // Drops the caller's reference; the caches keep theirs.
    template <typename T>
    void Release(std::shared_ptr<T>& obj) {
        obj.reset();
    }
    // Forgets the scene cache's entry without releasing it.
    void ClearCache(std::string_view path);

    // Instances of the template at `path`. The inactive forms come back with their own active switch off,
    // under their final parent; nothing in them has started. The static forms keep the template loaded
    // for the process.
    engine::Task<engine::Object*> InstantiateAsync(std::string path, engine::Transform* parent = nullptr,
                                                   bool instantiateInWorldSpace = false,
                                                   engine::CancellationToken token = {});
    engine::Task<engine::Object*> InstantiateAsync(std::string path, engine::Vec3 position,
                                                   engine::Quat quaternion,
                                                   engine::Transform* parent = nullptr,
                                                   bool instantiateInWorldSpace = false,
                                                   engine::CancellationToken token = {});
    engine::Task<engine::Object*> InstantiateInactiveAsync(std::string path,
                                                           engine::Transform* parent = nullptr,
                                                           bool instantiateInWorldSpace = false,
                                                           engine::CancellationToken token = {});
    engine::Task<engine::Object*> InstantiateInactiveAsync(std::string path, engine::Vec3 position,
                                                           engine::Quat quaternion,
                                                           engine::Transform* parent = nullptr,
                                                           bool instantiateInWorldSpace = false,
                                                           engine::CancellationToken token = {});
    engine::Task<engine::Object*> InstantiateStaticAsync(std::string path,
                                                         engine::Transform* parent = nullptr,
                                                         bool instantiateInWorldSpace = false,
                                                         engine::CancellationToken token = {});
    engine::Task<engine::Object*> InstantiateStaticAsync(std::string path, engine::Vec3 position,
                                                         engine::Quat quaternion,
                                                         engine::Transform* parent = nullptr,
                                                         bool instantiateInWorldSpace = false,
                                                         engine::CancellationToken token = {});
    engine::Task<engine::Object*> InstantiateStaticInactiveAsync(std::string path,
                                                                 engine::Transform* parent = nullptr,
                                                                 bool instantiateInWorldSpace = false,
                                                                 engine::CancellationToken token = {});
    engine::Task<engine::Object*> InstantiateStaticInactiveAsync(std::string path, engine::Vec3 position,
                                                                 engine::Quat quaternion,
                                                                 engine::Transform* parent = nullptr,
                                                                 bool instantiateInWorldSpace = false,
                                                                 engine::CancellationToken token = {});

    // The caller takes the instance over: it is no longer released with the scene, and a root instance
    // survives scene loads.
    void SetDontDestroy(engine::Object& go);
    // Destroys the object; true when this manager made it.
    bool ReleaseInstance(engine::Object* go);

    // Scenes by name. The engine holds one scene at a time, so only single loads exist; an additive
    // request fails with an error that says so.
    engine::Task<SceneInstance> LoadSceneAsync(std::string key);
    engine::Task<SceneInstance> LoadSceneAsync(std::string key, LoadSceneMode loadSceneMode,
                                               bool activateOnLoad, engine::CancellationToken token);
    engine::Task<> UnloadSceneAsync(SceneInstance instance, engine::CancellationToken token = {});
    engine::Task<> ActivateSceneAsync(SceneInstance instance, engine::CancellationToken token = {});

    size_t TrackedCount() const { return instantiates.size(); }
    engine::Transform* InactiveRoot() const { return inactiveInstantiateRoot.Get(); }

protected:
    void OnCreated() override;
    // Its own clean-up: empties both caches; tracked instances are left alone.
    void OnDestroyed() override;

private:
    struct Pose {
        engine::Vec3 position{0.0f};
        engine::Quat rotation = engine::Math::Identity;
        bool given = false;
    };
    template <typename T>
    engine::Task<std::shared_ptr<T>> Load(Cache& cache, std::string path, engine::CancellationToken token);
    engine::Task<engine::Object*> Instantiate(std::string path, Pose pose, engine::Transform* parent,
                                              bool instantiateInWorldSpace, bool inactive, bool statically,
                                              engine::CancellationToken token);
    static void ReleaseCache(Cache& cache);
    void OnSceneUnloaded(engine::Scene& scene);
    engine::Transform& EnsureInactiveInstantiateRoot();
    void PrepareInactiveInstance(engine::Object& go, engine::Transform* parent, bool instantiateInWorldSpace);
    void PrepareInactiveInstance(engine::Object& go, engine::Transform* parent, bool instantiateInWorldSpace,
                                 engine::Vec3 position, engine::Quat quaternion);

    Cache cacheAssets;
    Cache cacheStaticAssets;
    std::vector<engine::Ref<engine::Object>> instantiates;
    engine::Ref<engine::Transform> inactiveInstantiateRoot;
    std::vector<engine::Ref<engine::Object>> made;  // the live instances this manager made
    engine::Subscription sceneUnloaded;
};

template <typename T>
engine::Task<std::shared_ptr<T>> ResourceManager::Load(Cache& cache, std::string path,
                                                       engine::CancellationToken token) {
    engine::CompletionSource<std::shared_ptr<T>> result;
    if (auto found = cache.find(path); found != cache.end()) {
        const engine::AssetHandle& handle = found->second;
        if (handle.IsDone()) {
            result.TrySetResult(handle.Result<T>());
        } else {
            handle.OnCompleted([result, token](const engine::AssetHandle& done) mutable {
                if (token.IsCancelled())
                    result.TrySetCancelled();
                else
                    result.TrySetResult(done.Result<T>());
            });
        }
        return result.GetTask();
    }
    token.ThrowIfCancelled();
    engine::AssetHandle handle = engine::Assets::Load(path);
    cache.emplace(path, handle);
    engine::Ref<ResourceManager> self(this);
    Cache* where = &cache;
    handle.OnCompleted([result, token, path, self, where](const engine::AssetHandle& done) mutable {
        if (!token.IsCancelled()) {
            result.TrySetResult(done.Result<T>());
            return;
        }
        engine::Log::Info("LoadAssetAsync Canceled : {}", path);
        if (self) {
            auto entry = where->find(path);
            if (entry != where->end() && entry->second == done) {
                where->erase(entry);
                if (done.IsValid()) done.Release();
            }
        }
        result.TrySetCancelled();
    });
    return result.GetTask();
}

}  // namespace qz::core
