/*
 * Handles a component's enabled switch, its destroy token and its frame routines. Each routine has
 * a cancellation source linked to the destroy token and kept by id, and that source's token is the
 * ambient one while start() runs.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Object.h"
#include "engine/scene/SceneSystem.h"

namespace qz::engine {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return owner->GetTransform();
}

void Component::SetEnabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    if (owner && !staged) SceneSystem::Get().Refresh(*this);
}

CancellationToken Component::DestroyToken() {
    if (!destroySource) {
        destroySource = std::make_unique<CancellationSource>();
        // Asked for after destruction, the token comes already cancelled.
        if (!IsAlive()) destroySource->Cancel();
    }
    return destroySource->Token();
}

int Component::StartRoutine(const std::function<Task<>()>& start) {
    int id = nextRoutine++;
    CancellationSource stop = CancellationSource::Linked({DestroyToken()});
    // Stored before start() runs, so that StopAllRoutines called from inside it reaches this
    // routine too.
    routines.emplace(id, stop);
    CancellationToken saved = detail::AmbientToken();
    detail::AmbientToken() = stop.Token();
    try {
        Task<> task = start();
        detail::AmbientToken() = saved;
        // The entry goes once the routine ends, however it ends.
        std::weak_ptr<Lifetime> self = weak_from_this();
        task.OnDone([self, id] {
            if (auto alive = self.lock()) static_cast<Component&>(*alive).routines.erase(id);
        });
        task.Forget();
    } catch (...) {
        detail::AmbientToken() = saved;
        routines.erase(id);
        throw;
    }
    return id;
}

void Component::StopRoutine(int id) {
    auto it = routines.find(id);
    if (it == routines.end()) return;
    CancellationSource stop = it->second;
    routines.erase(it);
    stop.Cancel();
}

void Component::StopAllRoutines() {
    // Moved out first: a routine that ends during the loop erases from routines, not from the map
    // being walked.
    auto all = std::move(routines);
    routines.clear();
    for (auto& [id, stop] : all) stop.Cancel();
}

}  // namespace qz::engine
