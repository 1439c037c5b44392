/*
 * Drives the life of components and objects, from waking through stepping to destruction. Refresh
 * creates and enables a component and queues it; RunStarts sorts it into the steppers and starts
 * it; RunComponents then calls its steps. The step and start lists hold raw pointers, so destroyed
 * objects and components wait in graveyards until Compact has cleared those lists. Two counters
 * tie it together: structureVersion outdates the search caches, and activityVersion tells Compact
 * whether there is anything to remove.
 */
#include "engine/scene/SceneSystem.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/Log.h"

namespace qz::engine {

SceneSystem& SceneSystem::Get() {
    static SceneSystem system;
    return system;
}

// Both scenes exist from the start, so Active and Persistent have something to return before the
// first load.
SceneSystem::SceneSystem()
    : active(std::make_unique<Scene>("")), persistent(std::make_unique<Scene>("Persistent")) {
    active->loaded = true;
    persistent->loaded = true;
    persistent->persistent = true;
}

void SceneSystem::Call(Component& c, Hook hook) {
    try {
        switch (hook) {
            case Hook::Created: c.OnCreated(); break;
            case Hook::Enabled: c.OnEnabled(); break;
            case Hook::Start: c.OnStart(); break;
            case Hook::FixedStep: c.OnFixedStep(); break;
            case Hook::Step: c.OnStep(); break;
            case Hook::LateStep: c.OnLateStep(); break;
            case Hook::BeforeRender: c.OnBeforeRender(); break;
            case Hook::Disabled: c.OnDisabled(); break;
            case Hook::Destroyed: c.OnDestroyed(); break;
        }
    } catch (const std::exception& e) {
        Log::Error("{} on '{}': {}", typeid(c).name(), c.owner ? c.owner->Name() : "?", e.what());
    } catch (...) {
        Log::Error("{} on '{}' threw an unknown exception", typeid(c).name(),
                   c.owner ? c.owner->Name() : "?");
    }
}

void SceneSystem::Refresh(Component& c) {
    // A staged component is left alone until EndBuild clears its flag.
    if (c.staged || !c.owner || !c.IsAlive()) return;
    bool active = c.owner->ActiveInHierarchy() && !c.destroying;
    if (active && !c.created) {
        // Set before the call, so a Refresh caused by OnCreated itself doesn't create it twice. A
        // component on an inactive object isn't created until the object first becomes active.
        c.created = true;
        Call(c, Hook::Created);
        active = c.owner && c.owner->ActiveInHierarchy() && !c.destroying;  // it may have hidden itself
    }
    bool shouldLive = active && c.enabled;
    if (shouldLive && !c.live) {
        c.live = true;
        ActivityChanged();
        // Waking again gives a larger number, which places the component behind others of equal
        // execution order at the next sort.
        c.liveSequence = ++liveSequence;
        // A component that slept and woke before Compact is still listed; adding it again would
        // make it step twice.
        if (!c.inStepList) {
            c.inStepList = true;
            pendingSteppers.push_back(&c);
        }
        // It may be queued twice if it is switched off and on before RunStarts, which skips the
        // second entry.
        if (!c.started) startQueue.push_back(&c);
        Call(c, Hook::Enabled);
    } else if (!shouldLive && c.live) {
        // The created flag stays, so waking again calls OnEnabled but not OnCreated.
        c.live = false;
        ActivityChanged();
        Call(c, Hook::Disabled);
    }
}

void SceneSystem::RefreshSubtree(Object& object) {
    // Copies: a hook may add or remove components or children.
    std::vector<std::shared_ptr<Component>> components = object.components;
    for (auto& c : components) Refresh(*c);
    std::vector<std::shared_ptr<Object>> children = object.children;
    // A child that a hook has moved to another parent is skipped here.
    for (auto& child : children)
        if (child->parent == &object) RefreshSubtree(*child);
}

void SceneSystem::Staged(std::shared_ptr<Component> component) {
    component->staged = true;
    staged.push_back(std::move(component));
}

void SceneSystem::EndBuild() {
    // With nested builds only the outermost one wakes anything.
    if (--buildDepth > 0) return;
    // Everything exists now; wake it in the order it was made.
    while (!staged.empty()) {
        // Moved out first, so a hook that runs a Build of its own fills and empties a fresh list.
        auto batch = std::move(staged);
        staged.clear();
        // All flags are cleared before the first hook runs, so that a hook can already wake a
        // later member of the batch. Its own Refresh then finds nothing left to do.
        for (auto& c : batch) c->staged = false;
        for (auto& c : batch) Refresh(*c);
    }
}

void SceneSystem::QueueDestroy(Object& object) {
    std::vector<Object*> pending{&object};
    while (!pending.empty()) {
        Object* o = pending.back();
        pending.pop_back();
        // The whole subtree is marked at once, but only its root is queued, as DestroySubtreeNow
        // reaches the children.
        o->destroying = true;
        for (auto& child : o->children) pending.push_back(child.get());
    }
    ActivityChanged();
    destroyObjects.emplace_back(&object);
}

void SceneSystem::QueueDestroy(Component& component) {
    component.destroying = true;
    ActivityChanged();
    destroyComponents.emplace_back(&component);
}

void SceneSystem::DestroyComponentNow(Component& c) {
    if (!c.IsAlive() || !c.owner) return;
    c.destroying = true;
    // Keeps the component alive past its removal from the owner's list. The graveyard then holds
    // it, because the step lists may still point at it.
    std::shared_ptr<Component> keep = std::static_pointer_cast<Component>(c.shared_from_this());
    if (c.live) {
        c.live = false;
        ActivityChanged();
        Call(c, Hook::Disabled);
    }
    // A component that was never created gets no destroyed hook. MarkDestroyed comes after the
    // hooks, so they still run on a living component.
    if (c.created) Call(c, Hook::Destroyed);
    c.MarkDestroyed();
    c.StopAllRoutines();
    if (c.destroySource) c.destroySource->Cancel();
    auto& list = c.owner->components;
    std::erase_if(list, [&](const auto& p) { return p.get() == &c; });
    componentGraveyard.push_back(std::move(keep));
    StructureChanged();
}

void SceneSystem::DestroySubtreeNow(Object& root) {
    // Disabled everywhere first, then destroyed: a destroyed hook may still look at its neighbours.
    std::vector<Object*> order;
    std::vector<Object*> pending{&root};
    while (!pending.empty()) {
        Object* o = pending.back();
        pending.pop_back();
        o->destroying = true;
        order.push_back(o);
        // Pushed in reverse so that the first child is popped first. A root with children A and B,
        // where A has child C, gives the order root, A, C, B.
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) pending.push_back(it->get());
    }
    for (Object* o : order) {
        // A copy, since a hook may change the object's component list.
        auto components = o->components;
        for (auto& c : components) {
            c->destroying = true;
            if (c->live) {
                c->live = false;
                ActivityChanged();
                Call(*c, Hook::Disabled);
            }
        }
    }
    for (Object* o : order) {
        auto components = o->components;
        for (auto& c : components)
            if (c->created && c->IsAlive()) Call(*c, Hook::Destroyed);
    }
    // Marking waits until the hooks of the whole subtree have run.
    for (Object* o : order) {
        for (auto& c : o->components) {
            c->MarkDestroyed();
            c->StopAllRoutines();
            if (c->destroySource) c->destroySource->Cancel();
        }
        o->MarkDestroyed();
        if (o->destroySource) o->destroySource->Cancel();
    }
}

void SceneSystem::Bury(std::shared_ptr<Object> object) {
    graveyard.push_back(std::move(object));
}

void SceneSystem::RunDestroys() {
    while (!destroyObjects.empty() || !destroyComponents.empty()) {
        // Both queues are moved out before use; what hooks queue meanwhile is handled by another
        // pass of the loop.
        auto components = std::move(destroyComponents);
        destroyComponents.clear();
        for (auto& ref : components)
            if (Component* c = ref.Get()) DestroyComponentNow(*c);

        auto objects = std::move(destroyObjects);
        destroyObjects.clear();
        for (auto& ref : objects) {
            Object* o = ref.Get();
            if (!o) continue;
            DestroySubtreeNow(*o);
            // Take it out of its parent or scene; its memory lives on while anything holds it.
            auto& list = o->parent ? o->parent->children : o->scene->roots;
            auto it = std::find_if(list.begin(), list.end(), [o](const auto& p) { return p.get() == o; });
            if (it != list.end()) {
                Bury(std::move(*it));
                list.erase(it);
            }
        }
        StructureChanged();
    }
}

void SceneSystem::RunStarts() {
    if (!pendingSteppers.empty()) {
        for (Component* c : pendingSteppers) steppers.push_back(c);
        pendingSteppers.clear();
        // Lower execution order first, then the earlier to wake: order 0 woken 5th, order -10
        // woken 9th and order 0 woken 2nd run as 9th, 2nd, 5th.
        std::sort(steppers.begin(), steppers.end(), [](Component* a, Component* b) {
            int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
            return oa != ob ? oa < ob : a->liveSequence < b->liveSequence;
        });
        stepListsStale = true;
    }
    if (startQueue.empty()) return;
    // Components woken by an OnStart go into the emptied queue and wait for the next RunStarts.
    auto queue = std::move(startQueue);
    startQueue.clear();
    for (Component* c : queue) {
        // Dropping a sleeping component loses nothing: it is still not started, so Refresh queues
        // it again when it wakes.
        if (!c->IsAlive() || !c->live || c->started) continue;
        // Set before the call, so an OnStart that throws isn't tried again and the component still
        // steps.
        c->started = true;
        Call(*c, Hook::Start);
    }
}

namespace {

// The index selects both the list in stepLists and the bit in plainSteps, so the two must keep the
// same order. Hooks that aren't steps give -1, and RunComponents ignores them.
int StepIndex(SceneSystem::Hook hook) {
    switch (hook) {
        case SceneSystem::Hook::FixedStep: return 0;
        case SceneSystem::Hook::Step: return 1;
        case SceneSystem::Hook::LateStep: return 2;
        case SceneSystem::Hook::BeforeRender: return 3;
        default: return -1;
    }
}

}  // namespace

void SceneSystem::RefreshStepLists() {
    stepListsStale = false;
    for (int i = 0; i < 4; ++i) {
        std::vector<Component*>& list = stepLists[i];
        list.clear();
        // With plainSteps at binary 0101 a component is left out of FixedStep and LateStep but
        // kept for Step and BeforeRender.
        for (Component* c : steppers)
            if (!(c->plainSteps & (1u << i))) list.push_back(c);
    }
}

void SceneSystem::RunComponents(Hook hook) {
    const int index = StepIndex(hook);
    if (index < 0) return;
    if (stepListsStale) RefreshStepLists();
    // By index: components made during the phase wait in pendingSteppers for the next one.
    const std::vector<Component*>& list = stepLists[index];
    const uint8_t bit = static_cast<uint8_t>(1u << index);
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // Sleeping and destroyed components stay listed until Compact, so each is checked right
        // before its call.
        if (c->live && c->started && c->IsAlive()) {
            Call(*c, hook);
            // A step that turned out to be the default one is left out from now on.
            if (c->plainSteps & bit) stepListsStale = true;
        }
    }
}

void SceneSystem::RunHooks(FrameLoop::Phase phase) {
    // Copy the matching hooks: a hook may add or remove others.
    if (dueHooks.size() <= hookDepth) dueHooks.resize(hookDepth + 1);
    auto& due = dueHooks[hookDepth];
    due.clear();
    for (const auto& h : hooks)
        if (h.phase == phase) due.push_back(h.hook);
    ++hookDepth;
    // Looks the list up anew each time instead of using `due`: a hook that runs phases itself may
    // grow dueHooks and move its lists, leaving that reference dangling.
    for (size_t i = 0; i < dueHooks[hookDepth - 1].size(); ++i) {
        try {
            (*dueHooks[hookDepth - 1][i])();
        } catch (const std::exception& e) {
            Log::Error("frame hook: {}", e.what());
        }
    }
    // Lets go of the functions, including those of hooks removed meanwhile, but keeps the list's
    // memory.
    dueHooks[hookDepth - 1].clear();
    --hookDepth;
}

void SceneSystem::Compact() {
    // Only a component that went to sleep or was destroyed leaves the lists, and either tells.
    if (compactedAt == activityVersion) {
        graveyard.clear();
        componentGraveyard.clear();
        return;
    }
    compactedAt = activityVersion;
    auto gone = [](Component* c) {
        if (c->live && c->IsAlive()) return false;
        // Without this, Refresh would take the component for listed when it wakes and it would not
        // step again.
        c->inStepList = false;
        return true;
    };
    if (std::erase_if(steppers, gone) > 0) stepListsStale = true;
    std::erase_if(pendingSteppers, gone);
    // Sleeping components may stay here, as RunStarts sorts them out; only destroyed ones must go
    // before their memory does.
    std::erase_if(startQueue, [](Component* c) { return !c->IsAlive(); });
    // Last, because the lists above hold raw pointers to what is freed here.
    graveyard.clear();
    componentGraveyard.clear();
}

void SceneSystem::UnloadScene(Scene& scene) {
    // Raised while the scene's objects are still whole.
    unloading.Raise(scene);
    // A copy, as hooks run below may change the scene's roots.
    auto roots = scene.roots;
    for (auto& root : roots) DestroySubtreeNow(*root);
    for (auto& root : scene.roots) Bury(std::move(root));
    scene.roots.clear();
    scene.loaded = false;
    StructureChanged();
}

void SceneSystem::Reset() {
    // Queued destructions are dropped, since both scenes are about to go entirely.
    destroyObjects.clear();
    destroyComponents.clear();
    UnloadScene(*persistent);
    UnloadScene(*active);
    steppers.clear();
    for (auto& list : stepLists) list.clear();
    stepListsStale = false;
    pendingSteppers.clear();
    startQueue.clear();
    staged.clear();
    buildDepth = 0;
    buildFailure.reset();
    Compact();
    graveyard.clear();
    builders.clear();
    loadPending = false;
    pendingLoad.clear();
    // Cancelled so that a task waiting in LoadAsync isn't left waiting for a load that won't come.
    for (auto& waiter : loadWaiters) waiter.TrySetCancelled();
    loadWaiters.clear();
    // Cleared only after both unloads, so that Unloading handlers still hear of them.
    loaded.Clear();
    unloading.Clear();
    fixedAccumulator = 0;
    active = std::make_unique<Scene>("");
    active->loaded = true;
    persistent = std::make_unique<Scene>("Persistent");
    persistent->loaded = true;
    persistent->persistent = true;
    typeCaches.clear();
    StructureChanged();
}

const std::vector<Object*>& SceneSystem::AllObjects() {
    if (objectsVersion == structureVersion) return allObjects;
    allObjects.clear();
    std::vector<Object*> pending;
    for (Scene* scene : {persistent.get(), active.get()}) {
        // Roots and children are pushed in reverse to come off the stack in their own order. The
        // stack is emptied for the persistent scene before the active one begins.
        for (auto it = scene->roots.rbegin(); it != scene->roots.rend(); ++it) pending.push_back(it->get());
        while (!pending.empty()) {
            Object* o = pending.back();
            pending.pop_back();
            // Skips the whole subtree, as its children are never pushed.
            if (o->destroying) continue;
            o->orderIndex = allObjects.size();
            allObjects.push_back(o);
            for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) pending.push_back(it->get());
        }
    }
    objectsVersion = structureVersion;
    return allObjects;
}

// `is` must always be the same test for a given type, because its result is cached under the type
// alone. The returned list is refilled by the first search for that type after a structure change,
// so don't hold on to it across one.
const std::vector<Component*>& SceneSystem::ComponentsOf(std::type_index type, bool (*is)(Component*)) {
    TypeCache& cache = typeCaches[type];
    // A new entry has version 0 while structureVersion starts at 1, so it is filled on first use.
    if (cache.version == structureVersion) return cache.components;
    cache.components.clear();
    for (Object* o : AllObjects())
        for (auto& c : o->components)
            if (!c->destroying && is(c.get())) cache.components.push_back(c.get());
    cache.version = structureVersion;
    return cache.components;
}

const std::vector<Object*>& SceneSystem::WithTag(const std::string& tag) {
    // All tags are indexed together. A changed tag shows up here only once structureVersion has
    // moved.
    if (tagsVersion != structureVersion) {
        tags.clear();
        for (Object* o : AllObjects()) tags[o->tag].push_back(o);
        tagsVersion = structureVersion;
    }
    // Returned for an unknown tag, so that asking adds no empty entry to the map.
    static const std::vector<Object*> none;
    auto it = tags.find(tag);
    return it == tags.end() ? none : it->second;
}

}  // namespace qz::engine
