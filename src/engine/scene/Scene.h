// Scenes and their loading. A scene is built by a builder function registered under its name; loading
// one by name destroys the current scene (every object not kept across loads) before the new one is
// built. Builders and templates construct whole subtrees first: their components' hooks run only once
// the build is over, so every object exists, configured, before any "created" runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/scene/Object.h"

namespace qz::engine {

class Scene {
public:
    explicit Scene(std::string name) : name(std::move(name)) {}
    Scene(const Scene&) = delete;

    const std::string& Name() const { return name; }
    const std::vector<std::shared_ptr<Object>>& Roots() const { return roots; }
    bool IsLoaded() const { return loaded; }
    // True for the scene that holds what is kept across loads.
    bool IsPersistent() const { return persistent; }

private:
    friend class Object;
    friend class SceneSystem;
    friend class SceneManager;
    std::string name;
    std::vector<std::shared_ptr<Object>> roots;
    bool loaded = false;
    bool persistent = false;
};

using SceneBuilder = std::function<void(Scene&)>;

// Runs `build` with hooks held back, then runs the created and enabled hooks of everything it made, in
// order. For templates: `Object& meat = Build([&] { return &MakeMeat(parent); });`.
template <typename F>
auto Build(F&& build) -> decltype(build());

namespace detail {
void BeginBuild();
void EndBuild();
}  // namespace detail

template <typename F>
auto Build(F&& build) -> decltype(build()) {
    detail::BeginBuild();
    struct End {
        ~End() { detail::EndBuild(); }
    } end;
    return build();
}

class SceneManager {
public:
    static void Register(std::string name, SceneBuilder builder);
    static bool IsRegistered(std::string_view name);
    // Asks for a single-scene load; it happens at the end of this frame, so it is safe from anywhere,
    // a click handler included. The last request of a frame wins. Throws for an unknown name.
    static void Load(std::string_view name);
    // The same, completing once the new scene has been built and its created hooks have run.
    static Task<> LoadAsync(std::string name);
    // Performs a requested load at once (the frame loop does this at the end of each frame).
    static void PerformPendingLoad();

    static Scene& Active();
    static Scene& Persistent();
    static const std::string& ActiveName() { return Active().Name(); }
    static bool IsLoadPending();

    // After a scene has been built and its created and enabled hooks have run.
    static Event<Scene&>& Loaded();
    // Before a scene's objects are disabled and destroyed.
    static Event<Scene&>& Unloading();

    // Destroys every scene and object now, and forgets the builders. For shutdown and tests.
    static void Reset();
};

// Searches over the loaded scenes (the persistent one first), depth first, roots included, in a stable
// order. Active objects only unless asked.
class World {
public:
    static Object* FindWithTag(std::string_view tag, bool includeInactive = false);
    static std::vector<Object*> FindAllWithTag(std::string_view tag, bool includeInactive = false);
    // An object by path from a root ("Canvas/Bg").
    static Object* Find(std::string_view path);

    template <typename T>
    static T* FindFirst(bool includeInactive = false) {
        for (Component* c :
             ComponentsOf(typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }))
            if (includeInactive || c->GetObject().ActiveInHierarchy()) return dynamic_cast<T*>(c);
        return nullptr;
    }
    template <typename T>
    static std::vector<T*> FindAll(bool includeInactive = false) {
        std::vector<T*> out;
        FindAll(out, includeInactive);
        return out;
    }
    // The same written over a caller's list, which keeps its memory from call to call.
    template <typename T>
    static void FindAll(std::vector<T*>& out, bool includeInactive = false) {
        out.clear();
        for (Component* c :
             ComponentsOf(typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }))
            if (includeInactive || c->GetObject().ActiveInHierarchy()) out.push_back(dynamic_cast<T*>(c));
    }
    // Every object in search order.
    static const std::vector<Object*>& AllObjects();
    // Grows whenever an object or component comes or goes, moves in the hierarchy, or is enabled,
    // disabled, shown or hidden: what is worked out from what is alive where stays true while it holds.
    static uint64_t ActivityVersion();

private:
    static const std::vector<Component*>& ComponentsOf(std::type_index type, bool (*is)(Component*));
};

// The frame loop: one call a frame, with the real time that passed. Other layers hook into its phases
// (input and XR poses first; drawing between before-render and end of frame).
class FrameLoop {
public:
    enum class Phase { Input, FixedStep, Step, Tasks, LateStep, BeforeRender, Render, EndOfFrame };

    // Hooks run in their phase before the components (in Tasks: with the waiting tasks), by order.
    static int AddHook(Phase phase, std::function<void()> hook, int order = 0);
    static void RemoveHook(int id);

    static void RunFrame(double realSeconds);
    // Steps `frames` frames of `seconds` each: a minute of play in a fraction of a second for tests.
    static void RunFrames(int frames, double seconds = 1.0 / 60);
    // Ends every task and scene. The hooks stay.
    static void Shutdown();
};

}  // namespace qz::engine
