/*
 * A source and its tokens share one State, whose flag turns true once and never back. Cancel sets
 * it and runs the registered callbacks; a linked source is simply a callback on each parent that
 * cancels the child. Registrations refer to the State weakly, so they may outlive it.
 */
#include "engine/core/Cancellation.h"

#include <algorithm>
#include <utility>

namespace qz::engine {

struct CancellationSource::State {
    bool cancelled = false;
    int nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> callbacks;
    std::vector<CancellationToken::Registration> links;  // keeps a linked source listening

    void Cancel() {
        if (cancelled) return;
        // Set before the callbacks run: a nested Cancel then returns at once, and a nested
        // Register calls back directly instead of joining the list.
        cancelled = true;
        // Callbacks may register or dispose others; take them out first.
        auto pending = std::move(callbacks);
        callbacks.clear();
        for (auto& [id, callback] : pending) callback();
        links.clear();
    }
};

CancellationSource::CancellationSource() : state(std::make_shared<State>()) {}

CancellationToken CancellationSource::Token() const {
    return CancellationToken(state);
}
void CancellationSource::Cancel() {
    state->Cancel();
}
bool CancellationSource::IsCancelled() const {
    return state->cancelled;
}

CancellationSource CancellationSource::Linked(const std::vector<CancellationToken>& tokens) {
    CancellationSource linked;
    // Weak, so that a parent's callback list does not keep an abandoned linked source alive.
    std::weak_ptr<State> weak = linked.state;
    for (const CancellationToken& token : tokens) {
        if (!token.CanBeCancelled()) continue;
        auto registration = token.Register([weak] {
            if (auto s = weak.lock()) s->Cancel();
        });
        // An already cancelled token ran the callback inside Register, so the remaining tokens
        // cannot change the outcome.
        if (linked.state->cancelled) break;
        linked.state->links.push_back(std::move(registration));
    }
    return linked;
}

bool CancellationToken::IsCancelled() const {
    return state && state->cancelled;
}

CancellationToken CancellationToken::Cancelled() {
    CancellationSource source;
    source.Cancel();
    // The token holds the State, which therefore survives the local source.
    return source.Token();
}

CancellationToken::Registration CancellationToken::Register(std::function<void()> callback) const {
    Registration registration;
    if (!state) return registration;
    if (state->cancelled) {
        callback();
        return registration;
    }
    registration.state = state;
    registration.id = state->nextId++;
    state->callbacks.emplace_back(registration.id, std::move(callback));
    return registration;
}

CancellationToken::Registration& CancellationToken::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        // Unregisters the old callback first; otherwise it would stay listed with nothing left to
        // remove it.
        Dispose();
        state = std::move(other.state);
        id = std::exchange(other.id, 0);
    }
    return *this;
}

CancellationToken::Registration::~Registration() {
    Dispose();
}

void CancellationToken::Registration::Dispose() {
    if (auto s = state.lock())
        std::erase_if(s->callbacks, [this](const auto& entry) { return entry.first == id; });
    // With the State let go, a second Dispose does nothing.
    state.reset();
    id = 0;
}

}  // namespace qz::engine
