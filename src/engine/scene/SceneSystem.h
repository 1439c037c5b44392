// The bookkeeping behind objects, components, scenes and the frame loop. Internal to engine/scene.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/Scene.h"

namespace qz::engine {

class SceneSystem {
public:
    static SceneSystem& Get();

    // Hooks of a component, each guarded: an exception is logged and the frame goes on.
    enum class Hook { Created, Enabled, Start, FixedStep, Step, LateStep, BeforeRender, Disabled, Destroyed };
    static void Call(Component& component, Hook hook);

    // Brings a component's created/enabled/disabled state in line with its object and flag.
    void Refresh(Component& component);
    void RefreshSubtree(Object& object);
    void Staged(std::shared_ptr<Component> component);
    void BeginBuild() { ++buildDepth; }
    void EndBuild();
    bool Building() const { return buildDepth > 0; }

    void QueueDestroy(Object& object);
    void QueueDestroy(Component& component);
    void DestroyComponentNow(Component& component);
    // Runs queued destructions (and the ones they cause).
    void RunDestroys();
    void StructureChanged() {
        ++structureVersion;
        ++activityVersion;
    }
    // Something came alive or went to sleep: a component enabled or disabled, an object shown or hidden,
    // something marked for destruction.
    void ActivityChanged() { ++activityVersion; }
    uint64_t ActivityVersion() const { return activityVersion; }

    void RunStarts();
    void RunComponents(Hook hook);
    void RunHooks(FrameLoop::Phase phase);
    void Compact();

    Scene& Active() { return *active; }
    Scene& Persistent() { return *persistent; }
    // Where a new root object goes.
    Scene& SceneForNewRoots() { return buildingScene ? *buildingScene : *active; }

    void UnloadScene(Scene& scene);
    void Reset();

    // Searches.
    const std::vector<Object*>& AllObjects();
    const std::vector<Component*>& ComponentsOf(std::type_index type, bool (*is)(Component*));
    const std::vector<Object*>& WithTag(const std::string& tag);

    // Scene loading.
    std::map<std::string, SceneBuilder, std::less<>> builders;
    uint64_t sceneLoads = 0;  // grows as each load begins, before the old scene goes
    std::string pendingLoad;
    bool loadPending = false;
    std::optional<std::string> buildFailure;  // why the last scene that failed to build did
    std::vector<CompletionSource<>> loadWaiters;
    Event<Scene&> loaded, unloading;

    struct PhaseHook {
        int id;
        FrameLoop::Phase phase;
        int order;
        std::shared_ptr<const std::function<void()>> hook;  // shared, so that a phase's list copies cheaply
    };
    std::vector<PhaseHook> hooks;
    // The hooks of the phase being run; kept for its memory, one list for each depth of nested phases.
    std::vector<std::vector<std::shared_ptr<const std::function<void()>>>> dueHooks;
    size_t hookDepth = 0;
    int nextHook = 1;
    float fixedAccumulator = 0;

    std::unique_ptr<Scene> active, persistent;
    Scene* buildingScene = nullptr;

private:
    SceneSystem();
    void DestroySubtreeNow(Object& object);
    void Bury(std::shared_ptr<Object> object);

    int buildDepth = 0;
    std::vector<std::shared_ptr<Component>> staged;
    std::vector<Component*> steppers, pendingSteppers, startQueue;
    // For each step (fixed, step, late, before render): the steppers in their order, without those whose
    // step is found to do nothing. Made again from `steppers` when that changes or a step is found plain.
    std::vector<Component*> stepLists[4];
    bool stepListsStale = false;
    void RefreshStepLists();
    uint64_t liveSequence = 0;
    std::vector<Ref<Object>> destroyObjects;
    std::vector<Ref<Component>> destroyComponents;
    std::vector<std::shared_ptr<Object>> graveyard;
    std::vector<std::shared_ptr<Component>> componentGraveyard;

    uint64_t structureVersion = 1, objectsVersion = 0, tagsVersion = 0, activityVersion = 1, compactedAt = 0;
    std::vector<Object*> allObjects;
    std::unordered_map<std::string, std::vector<Object*>> tags;
    struct TypeCache {
        uint64_t version = 0;
        std::vector<Component*> components;
    };
    std::unordered_map<std::type_index, TypeCache> typeCaches;
};

}  // namespace qz::engine
