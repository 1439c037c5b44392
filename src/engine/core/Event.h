// Events call their handlers in subscription order. A handler may unsubscribe itself or others, or
// subscribe new ones, during the call: removed handlers are not called, new ones wait for the next raise.
// A subscription tied to an owner ends when the owner is destroyed. An exception in a handler is logged
// and the other handlers still run.
//
// Observable<T> is an event with a current value: setting an equal value notifies nobody.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Lifetime.h"

namespace qz::engine {

namespace detail {
void LogHandlerFailure();
}

// Ends its subscription when destroyed, unless released.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel(std::exchange(other.cancel, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Dispose();
            cancel = std::exchange(other.cancel, nullptr);
        }
        return *this;
    }
    ~Subscription() { Dispose(); }

    void Dispose() {
        if (auto c = std::exchange(cancel, nullptr)) c();
    }
    // Keeps the handler for the event's whole life (or its owner's).
    void Release() { cancel = nullptr; }

private:
    std::function<void()> cancel;
};

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : list(std::make_shared<List>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Returns an id for Unsubscribe.
    int Subscribe(Handler handler) { return Add(std::move(handler), {}); }
    // The handler is dropped once `owner` is destroyed.
    int Subscribe(const Ref<const Lifetime>& owner, Handler handler) {
        return Add(std::move(handler), owner);
    }
    template <typename O>
    int Subscribe(O* owner, Handler handler) {
        return Add(std::move(handler), Ref<const Lifetime>(owner));
    }
    // A subscription that ends when the returned object is destroyed.
    [[nodiscard]] Subscription Scoped(Handler handler) {
        int id = Subscribe(std::move(handler));
        std::weak_ptr<List> weak = list;
        return Subscription([weak, id] {
            if (auto l = weak.lock()) l->Remove(id);
        });
    }

    void Unsubscribe(int id) { list->Remove(id); }
    void Clear() {
        for (auto& e : list->entries) e.removed = true;
        if (list->raising == 0) list->Compact();
    }
    bool Empty() const;
    size_t Count() const;

    void operator()(Args... args) const { Raise(args...); }
    void Raise(Args... args) const {
        auto keep = list;  // a handler may destroy the event's owner
        const int last = keep->nextId;
        ++keep->raising;
        // Index, not iterators: handlers may add or remove entries.
        for (size_t i = 0; i < keep->entries.size(); ++i) {
            auto& entry = keep->entries[i];
            if (entry.id >= last || entry.removed) continue;
            if (entry.hasOwner && !entry.owner) {
                entry.removed = true;
                continue;
            }
            Handler handler = entry.handler;  // the entry may move while the handler runs
            try {
                handler(args...);
            } catch (...) {
                detail::LogHandlerFailure();
            }
        }
        if (--keep->raising == 0) keep->Compact();
    }

private:
    struct Entry {
        int id;
        Handler handler;
        Ref<const Lifetime> owner;
        bool hasOwner;
        bool removed = false;
    };
    struct List {
        std::vector<Entry> entries;
        int nextId = 1;
        int raising = 0;
        void Remove(int id) {
            for (auto& e : entries)
                if (e.id == id) e.removed = true;
            // An event that is never raised must not keep what was taken off it.
            if (raising == 0) Compact();
        }
        // Drops what was taken off and the handlers whose owners are gone, with the memory they hold.
        void Compact() {
            std::erase_if(entries, [](const Entry& e) { return e.removed || (e.hasOwner && !e.owner); });
        }
    };

    int Add(Handler handler, Ref<const Lifetime> owner) {
        if (list->raising == 0) list->Compact();
        bool hasOwner = owner.Identity() != nullptr;
        list->entries.push_back({list->nextId, std::move(handler), owner, hasOwner});
        return list->nextId++;
    }

    std::shared_ptr<List> list;
};

template <typename... Args>
bool Event<Args...>::Empty() const {
    return Count() == 0;
}

template <typename... Args>
size_t Event<Args...>::Count() const {
    size_t n = 0;
    for (auto& e : list->entries)
        if (!e.removed && (!e.hasOwner || e.owner)) ++n;
    return n;
}

template <typename T>
class Observable {
public:
    Observable() = default;
    explicit Observable(T initial) : value(std::move(initial)) {}

    const T& Value() const { return value; }
    // Notifies with the new value when it differs from the current one.
    void Set(T next) {
        if (next == value) return;
        value = std::move(next);
        changed.Raise(value);
    }
    // Calls the handler with the current value at once, then with every change.
    int Subscribe(std::function<void(const T&)> handler) {
        handler(value);
        return changed.Subscribe(std::move(handler));
    }
    template <typename O>
    int Subscribe(O* owner, std::function<void(const T&)> handler) {
        handler(value);
        return changed.Subscribe(owner, std::move(handler));
    }
    void Unsubscribe(int id) { changed.Unsubscribe(id); }
    Event<const T&>& Changed() { return changed; }

private:
    T value{};
    Event<const T&> changed;
};

}  // namespace qz::engine
