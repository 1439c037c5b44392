/*
 * Gives the rest of the engine static entry points to the one SceneSystem: scene registration and
 * loading, world searches, and the frame loop. A load is only noted when asked for; RunFrame
 * carries it out after the frame's phases, once queued destructions have run. RunFrame also fixes
 * the order in which starts, hooks, component steps and tasks follow one another, so moving a call
 * there changes what each phase can see.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/SceneFailure.h"
#include "engine/scene/SceneSystem.h"

namespace qz::engine {

void detail::BeginBuild() {
    SceneSystem::Get().BeginBuild();
}
void detail::EndBuild() {
    SceneSystem::Get().EndBuild();
}

// ---- SceneManager ----

void SceneManager::Register(std::string name, SceneBuilder builder) {
    // Registering a name again replaces its earlier builder.
    SceneSystem::Get().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) {
    auto& builders = SceneSystem::Get().builders;
    return builders.find(name) != builders.end();
}

void SceneManager::Load(std::string_view name) {
    // Checked here so that an unknown name fails at the caller, not at the end of the frame.
    if (!IsRegistered(name)) throw std::invalid_argument("no scene is called '" + std::string(name) + "'");
    SceneSystem& system = SceneSystem::Get();
    system.pendingLoad = std::string(name);
    system.loadPending = true;
}

// The name is taken by value because the coroutine outlives the call. Waiters aren't tied to a
// name: if "A" and then "B" are requested in one frame, both tasks complete when "B" has loaded.
Task<> SceneManager::LoadAsync(std::string name) {
    Load(name);
    CompletionSource<> done;
    SceneSystem::Get().loadWaiters.push_back(done);
    co_await done.GetTask();
}

std::optional<std::string> TakeSceneBuildFailure() {
    return std::exchange(SceneSystem::Get().buildFailure, std::nullopt);
}

bool SceneManager::IsLoadPending() {
    return SceneSystem::Get().loadPending;
}

void SceneManager::PerformPendingLoad() {
    SceneSystem& system = SceneSystem::Get();
    if (!system.loadPending) return;
    // The request and its waiters are taken out before any hook can run, so a Load made during
    // this load is kept as a new request for the next call.
    system.loadPending = false;
    std::string name = std::move(system.pendingLoad);
    auto waiters = std::move(system.loadWaiters);
    system.loadWaiters.clear();
    ++system.sceneLoads;

    // The old scene goes first, whole, before anything of the new one exists.
    system.UnloadScene(system.Active());
    // Hooks of the old scene may have queued destructions of their own; these finish before the
    // new scene exists.
    system.RunDestroys();
    system.Compact();

    auto scene = std::make_unique<Scene>(name);
    Scene& ref = *scene;
    system.active = std::move(scene);
    system.buildingScene = &ref;
    try {
        // Build ends its hold on hooks even when the builder throws, so whatever was made by then
        // still wakes. After a failure the load goes on: Loaded is raised and the waiters
        // complete.
        Build([&] { system.builders.at(name)(ref); });
    } catch (const std::exception& e) {
        Log::Error("building scene '{}' failed: {}", name, e.what());
        system.buildFailure = e.what();
    }
    system.buildingScene = nullptr;
    ref.loaded = true;
    system.StructureChanged();
    system.loaded.Raise(ref);
    for (auto& waiter : waiters) waiter.TrySetResult();
}

Scene& SceneManager::Active() {
    return SceneSystem::Get().Active();
}
Scene& SceneManager::Persistent() {
    return SceneSystem::Get().Persistent();
}
Event<Scene&>& SceneManager::Loaded() {
    return SceneSystem::Get().loaded;
}
Event<Scene&>& SceneManager::Unloading() {
    return SceneSystem::Get().unloading;
}
void SceneManager::Reset() {
    SceneSystem::Get().Reset();
}

// ---- World ----

Object* World::FindWithTag(std::string_view tag, bool includeInactive) {
    for (Object* o : SceneSystem::Get().WithTag(std::string(tag)))
        if (includeInactive || o->ActiveInHierarchy()) return o;
    return nullptr;
}

std::vector<Object*> World::FindAllWithTag(std::string_view tag, bool includeInactive) {
    std::vector<Object*> out;
    for (Object* o : SceneSystem::Get().WithTag(std::string(tag)))
        if (includeInactive || o->ActiveInHierarchy()) out.push_back(o);
    return out;
}

Object* World::Find(std::string_view path) {
    // "Canvas/Bg/Title" splits into root "Canvas" and rest "Bg/Title". Without a slash the rest is
    // empty and the root itself is the answer. If a root lacks the rest, later roots of the same
    // name are tried.
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    SceneSystem& system = SceneSystem::Get();
    for (Scene* scene : {&system.Persistent(), &system.Active()})
        for (auto& root : scene->Roots())
            if (root->Name() == rootName && !root->IsBeingDestroyed())
                if (Object* hit = rest.empty() ? root.get() : root->Find(rest)) return hit;
    return nullptr;
}

const std::vector<Object*>& World::AllObjects() {
    return SceneSystem::Get().AllObjects();
}

uint64_t World::ActivityVersion() {
    return SceneSystem::Get().ActivityVersion();
}

const std::vector<Component*>& World::ComponentsOf(std::type_index type, bool (*is)(Component*)) {
    return SceneSystem::Get().ComponentsOf(type, is);
}

// ---- FrameLoop ----

int FrameLoop::AddHook(Phase phase, std::function<void()> hook, int order) {
    SceneSystem& system = SceneSystem::Get();
    int id = system.nextHook++;
    auto& hooks = system.hooks;
    // upper_bound puts a hook behind those of equal order: with orders 0, 0, 5, a new 0 goes to
    // index 2.
    auto at = std::upper_bound(hooks.begin(), hooks.end(), order,
                               [](int o, const SceneSystem::PhaseHook& h) { return o < h.order; });
    hooks.insert(at, {id, phase, order, std::make_shared<const std::function<void()>>(std::move(hook))});
    return id;
}

void FrameLoop::RemoveHook(int id) {
    // A hook removed while its phase is running may still run once more, since RunHooks works from
    // a copy.
    std::erase_if(SceneSystem::Get().hooks, [id](const auto& h) { return h.id == id; });
}

void FrameLoop::RunFrame(double realSeconds) {
    using Hook = SceneSystem::Hook;
    SceneSystem& system = SceneSystem::Get();
    Time::AdvanceFrame(realSeconds);
    system.RunHooks(Phase::Input);

    // Fixed steps catch up with game time, 0.02 s each.
    system.fixedAccumulator += Time::DeltaTime();
    auto& clock = Time::State();
    // Steps read the clock's deltaTime, so it is swapped for the fixed step and put back after
    // each one. A 0.05 s frame on an empty accumulator runs two steps and carries about 0.01 s
    // over.
    const float frameDelta = clock.deltaTime;
    while (system.fixedAccumulator >= Time::FixedStep) {
        system.fixedAccumulator -= Time::FixedStep;
        // Starts what the previous fixed step made, before the clock is switched to the fixed
        // step.
        system.RunStarts();
        clock.inFixedStep = true;
        clock.deltaTime = Time::FixedStep;
        clock.fixedTime += Time::FixedStep;
        system.RunHooks(Phase::FixedStep);
        system.RunComponents(Hook::FixedStep);
        clock.deltaTime = frameDelta;
        clock.inFixedStep = false;
    }

    system.RunStarts();
    system.RunHooks(Phase::Step);
    system.RunComponents(Hook::Step);

    system.RunHooks(Phase::Tasks);
    TaskScheduler::RunFrameWaits();

    // Lets components made in Step or by tasks join LateStep. There is no such call before
    // BeforeRender, so those made in LateStep first step in the next frame.
    system.RunStarts();
    system.RunHooks(Phase::LateStep);
    system.RunComponents(Hook::LateStep);
    system.RunHooks(Phase::BeforeRender);
    system.RunComponents(Hook::BeforeRender);
    system.RunHooks(Phase::Render);
    system.RunHooks(Phase::EndOfFrame);
    TaskScheduler::RunEndOfFrame();

    // The frame's end: deferred destruction, then a requested scene load.
    system.RunDestroys();
    SceneManager::PerformPendingLoad();
    // Catches destructions queued by the load itself, from the builder, created hooks or Loaded
    // handlers.
    system.RunDestroys();
    system.Compact();
}

void FrameLoop::RunFrames(int frames, double seconds) {
    for (int i = 0; i < frames; ++i) RunFrame(seconds);
}

void FrameLoop::Shutdown() {
    SceneSystem::Get().Reset();
    TaskScheduler::DestroyAll();
}

}  // namespace qz::engine
