/*
 * Runs the life of loaded templates and of the copies made from them. An instantiate request loads
 * its template through one of the two caches, makes the copy, places it, waits for a frame to pass
 * and only then hands it out. Two lists follow the copies: made tells whether an object came from
 * here, and instantiates holds those that the next scene unload destroys. Scene requests go to the
 * engine's scene manager and touch neither the caches nor the lists directly.
 */
#include "foundation/core/ResourceManager.h"

#include <stdexcept>

namespace qz::core {

using engine::Object;
using engine::Ref;
using engine::Task;
using engine::Transform;

void ResourceManager::Initialize() {
    Object& object = Object::Create(DottedTypeName(typeid(ResourceManager)));
    object.SetTag("GameController");
    object.AddComponent<ResourceManager>();
}

void ResourceManager::OnCreated() {
    // The callback captures this, so the subscription has to end before the manager does;
    // OnDestroyed disposes of it first.
    sceneUnloaded =
        engine::SceneManager::Unloading().Scoped([this](engine::Scene& scene) { OnSceneUnloaded(scene); });
    // Only a root object is kept across loads here; a manager placed under a parent shares that
    // parent's life.
    if (!GetObject().Parent()) GetObject().KeepAcrossLoads();
    EnsureInactiveInstantiateRoot();
}

void ResourceManager::OnDestroyed() {
    sceneUnloaded.Dispose();
    ReleaseCache(cacheAssets);
    ReleaseCache(cacheStaticAssets);
}

void ResourceManager::ReleaseCache(Cache& cache) {
    for (auto& [path, handle] : cache) handle.Release();
    cache.clear();
}

void ResourceManager::ClearCache(std::string_view path) {
    // The next request for this path misses the cache and starts a new load. The lookup takes the
    // view directly because the map's comparator is transparent.
    if (auto it = cacheAssets.find(path); it != cacheAssets.end()) cacheAssets.erase(it);
}

void ResourceManager::OnSceneUnloaded(engine::Scene&) {
    ReleaseCache(cacheAssets);
    // The list is moved out first, so that code run by a destruction can change instantiates
    // without disturbing this loop. References that have died yield null, which ReleaseInstance
    // turns away.
    auto tracked = std::move(instantiates);
    instantiates.clear();
    for (auto& instance : tracked) ReleaseInstance(instance.Get());
}

// Gives the switched-off parent under which inactive copies are born, and makes a new one when the
// old one is gone or on its way out. It hangs under the manager's own object.
Transform& ResourceManager::EnsureInactiveInstantiateRoot() {
    if (Transform* root = inactiveInstantiateRoot.Get(); root && !root->GetObject().IsBeingDestroyed())
        return *root;
    Object& root = Object::Create("_InactiveInstantiateRoot", &GetObject());
    root.SetActive(false);
    inactiveInstantiateRoot = Ref<Transform>(root.GetTransform());
    return root.GetTransform();
}

void ResourceManager::SetDontDestroy(Object& go) {
    // Dead references are swept out in the same pass. The entry in made stays, so ReleaseInstance
    // still returns true for an object taken over.
    std::erase_if(instantiates, [&](const Ref<Object>& r) { return r.Identity() == &go || !r; });
    // A child stays where it is and goes with its parent; a root object is kept across loads.
    if (!go.Parent()) go.KeepAcrossLoads();
}

// A null, dead or already dying object is left alone and gives false. An object made elsewhere is
// destroyed too, but also gives false, so the result does not tell whether anything was destroyed.
bool ResourceManager::ReleaseInstance(Object* go) {
    if (!go || !go->IsAlive() || go->IsBeingDestroyed()) return false;
    std::erase_if(made, [](const Ref<Object>& r) { return !r; });
    bool ours = std::erase_if(made, [go](const Ref<Object>& r) { return r.Identity() == go; }) > 0;
    go->Destroy();
    return ours;
}

void ResourceManager::PrepareInactiveInstance(Object& go, Transform* parent, bool instantiateInWorldSpace) {
    // The copy's own switch goes off before it leaves the inactive root; otherwise moving it under
    // an active parent would start it.
    go.SetActive(false);
    go.SetParent(parent ? &parent->GetObject() : nullptr, instantiateInWorldSpace || !parent);
    // Reset after the move, so that the zero offset is relative to the final parent.
    if (!instantiateInWorldSpace)
        go.GetTransform().SetLocalPositionAndRotation({0, 0, 0}, engine::Math::Identity);
}

void ResourceManager::PrepareInactiveInstance(Object& go, Transform* parent, bool instantiateInWorldSpace,
                                              engine::Vec3 position, engine::Quat quaternion) {
    go.SetActive(false);
    go.SetParent(parent ? &parent->GetObject() : nullptr, instantiateInWorldSpace || !parent);
    // The pose comes after the move, so the reparenting cannot shift it.
    go.GetTransform().SetPositionAndRotation(position, quaternion);
}

Task<Object*> ResourceManager::Instantiate(std::string path, Pose pose, Transform* parentPointer,
                                           bool instantiateInWorldSpace, bool inactive, bool statically,
                                           engine::CancellationToken token) {
    // The parent may be destroyed while the template loads, so it is held by a reference that
    // notices, and hadParent remembers that one was asked for.
    Ref<Transform> parent(parentPointer);
    bool hadParent = parentPointer != nullptr;
    std::shared_ptr<engine::Template> prefab = statically
                                                   ? co_await LoadStaticAsync<engine::Template>(path, token)
                                                   : co_await LoadAsync<engine::Template>(path, token);
    // Load answers from a finished cache entry without looking at the token, so a cancelled
    // request can get this far.
    token.ThrowIfCancelled();
    if (!prefab) throw std::runtime_error("cannot instantiate '" + path + "': no template was loaded");

    // An inactive copy is born under the switched-off root, so nothing in it starts before its own
    // switch is off; an active one goes straight under its parent.
    Object* under =
        inactive ? &EnsureInactiveInstantiateRoot().GetObject() : (parent ? &parent->GetObject() : nullptr);
    if (!inactive && hadParent && !parent) throw std::runtime_error("the parent is gone");
    Object& copy = prefab->Instantiate(under);
    if (pose.given) copy.GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
    Ref<Object> instance(copy);
    // Dead references are dropped on each new copy, which keeps the list from growing with every
    // object ever made.
    std::erase_if(made, [](const Ref<Object>& r) { return !r; });
    made.push_back(instance);
    // A copy whose request was cancelled once it existed is not left behind.
    auto dropIfCancelled = [&instance, &token] {
        if (!token.IsCancelled()) return;
        if (Object* o = instance.Get()) o->Destroy();
        throw engine::OperationCancelled();
    };
    dropIfCancelled();

    Transform* placeUnder = parent.Get();
    if (inactive) {
        if (pose.given)
            PrepareInactiveInstance(copy, placeUnder, instantiateInWorldSpace, pose.position, pose.rotation);
        else
            PrepareInactiveInstance(copy, placeUnder, instantiateInWorldSpace);
    } else if (!pose.given) {
        // Without a parent, or when world space is asked for, the copy keeps the pose it was
        // instantiated with.
        if (!instantiateInWorldSpace && placeUnder)
            copy.GetTransform().SetLocalPositionAndRotation({0, 0, 0}, engine::Math::Identity);
    } else if (instantiateInWorldSpace && placeUnder) {
        copy.SetParent(&placeUnder->GetObject(), true);
    }

    try {
        // The copy gets a frame to start up before the caller sees it. A cancellation during the
        // wait destroys it, since nobody would receive it.
        co_await engine::NextFrame(token);
        co_await engine::EndOfFrame(token);
    } catch (const engine::OperationCancelled&) {
        if (Object* o = instance.Get()) o->Destroy();
        throw;
    }
    // Other code may have destroyed the copy during the wait.
    if (!instance)
        throw std::runtime_error("the instance of '" + path + "' was destroyed before it was ready");
    // Tracking for the scene unload starts only here, once the copy is ready; made has held it
    // since its creation.
    instantiates.push_back(instance);
    co_return instance.Get();
}

// Defines both overloads of one public form. The one without a position passes a default Pose,
// whose given flag is false, so that a requested pose at the origin differs from no pose at all.
#define QZ_INSTANTIATE_FORMS(Name, inactive, statically)                                                   \
    Task<Object*> ResourceManager::Name(std::string path, Transform* parent, bool instantiateInWorldSpace, \
                                        engine::CancellationToken token) {                                 \
        return Instantiate(std::move(path), {}, parent, instantiateInWorldSpace, inactive, statically,     \
                           token);                                                                         \
    }                                                                                                      \
    Task<Object*> ResourceManager::Name(std::string path, engine::Vec3 position, engine::Quat quaternion,  \
                                        Transform* parent, bool instantiateInWorldSpace,                   \
                                        engine::CancellationToken token) {                                 \
        return Instantiate(std::move(path), {position, quaternion, true}, parent, instantiateInWorldSpace, \
                           inactive, statically, token);                                                   \
    }
// The flags are inactive, then statically.
QZ_INSTANTIATE_FORMS(InstantiateAsync, false, false)
QZ_INSTANTIATE_FORMS(InstantiateInactiveAsync, true, false)
QZ_INSTANTIATE_FORMS(InstantiateStaticAsync, false, true)
QZ_INSTANTIATE_FORMS(InstantiateStaticInactiveAsync, true, true)
#undef QZ_INSTANTIATE_FORMS

Task<SceneInstance> ResourceManager::LoadSceneAsync(std::string key) {
    return LoadSceneAsync(std::move(key), LoadSceneMode::Additive, true, {});
}

Task<SceneInstance> ResourceManager::LoadSceneAsync(std::string key, LoadSceneMode loadSceneMode, bool,
                                                    engine::CancellationToken token) {
    // All refusals come before the load, so a refused request leaves the current scene in place.
    // The unnamed flag has no effect.
    token.ThrowIfCancelled();
    if (loadSceneMode == LoadSceneMode::Additive)
        throw std::runtime_error("the scene '" + key +
                                 "' failed to load: scenes load one at a time, not additively");
    if (!engine::SceneManager::IsRegistered(key))
        throw std::runtime_error("the scene failed to load: " + key);
    co_await engine::SceneManager::LoadAsync(key);
    // The load is not given the token: cancelling while it runs does not stop it, and the request
    // then ends as cancelled.
    token.ThrowIfCancelled();
    co_return SceneInstance{key, &engine::SceneManager::Active()};
}

// Refuses while the instance is still the active scene, matched by both address and name. For a
// scene that has already been replaced there is nothing to do, and the task just completes.
Task<> ResourceManager::UnloadSceneAsync(SceneInstance instance, engine::CancellationToken token) {
    token.ThrowIfCancelled();
    // The one scene is replaced by the next load; it cannot be taken away without one.
    if (&engine::SceneManager::Active() == instance.scene &&
        engine::SceneManager::ActiveName() == instance.key)
        throw std::runtime_error("the scene '" + instance.key +
                                 "' is the only one loaded; load another instead");
    co_return;
}

Task<> ResourceManager::ActivateSceneAsync(SceneInstance, engine::CancellationToken token) {
    token.ThrowIfCancelled();
    co_return;  // a loaded scene is active from the start
}

}  // namespace qz::core
