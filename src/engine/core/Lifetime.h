// What a Ref can point at, and Ref itself: a weak reference that reads as absent once its target has been
// destroyed, and throws when used while absent. Objects, components and anything else that can vanish
// while others still name it derive from Lifetime and are owned through std::shared_ptr, so memory stays
// valid for as long as a task or a caller holds it, while every Ref already reads as absent.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace qz::engine {

class Lifetime : public std::enable_shared_from_this<Lifetime> {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) : Lifetime() {}  // a copy is a new thing, alive
    Lifetime& operator=(const Lifetime&) { return *this; }
    virtual ~Lifetime() = default;

    // False from the moment of destruction on, for every holder at once.
    bool IsAlive() const { return !destroyed; }

protected:
    void MarkDestroyed() { destroyed = true; }

private:
    bool destroyed = false;
};

class MissingReferenceError : public std::logic_error {
public:
    explicit MissingReferenceError(const std::string& what) : std::logic_error(what) {}
};

[[noreturn]] void ThrowMissingReference(const char* typeName);

// A weak reference to a Lifetime or to any interface or base of one. Compares and hashes by identity, so
// a destroyed target stays a distinct (absent) key in maps and sets.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : anchor(other.anchor), identity(other.identity), target(other.target) {}

    // The target, or null once it is gone.
    T* Get() const {
        if (!target) return nullptr;
        auto held = anchor.lock();
        return held && held->IsAlive() ? target : nullptr;
    }
    // The target; throws MissingReferenceError when absent.
    T& operator*() const { return *Checked(); }
    T* operator->() const { return Checked(); }
    explicit operator bool() const { return Get() != nullptr; }

    // The thing it was made from, alive or not: for identity only. Refs to two interfaces of one
    // component are the same reference.
    const void* Identity() const { return identity; }

    template <typename U>
    bool operator==(const Ref<U>& other) const {
        return Identity() == other.Identity();
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    // Keeps the target's memory alive while the returned pointer is held (tasks use this).
    std::shared_ptr<const Lifetime> Lock() const { return anchor.lock(); }

private:
    template <typename U>
    friend class Ref;

    void Reset(T* value) {
        target = value;
        if (!value) return;
        const Lifetime* life = nullptr;
        if constexpr (std::is_base_of_v<Lifetime, T>)
            life = value;
        else
            life = dynamic_cast<const Lifetime*>(value);
        if (!life) {
            target = nullptr;
            return;
        }
        anchor = life->weak_from_this();
        identity = life;
    }
    T* Checked() const {
        T* value = Get();
        if (!value) ThrowMissingReference(typeid(T).name());
        return value;
    }

    std::weak_ptr<const Lifetime> anchor;
    const void* identity = nullptr;
    T* target = nullptr;
};

}  // namespace qz::engine

template <typename T>
struct std::hash<qz::engine::Ref<T>> {
    size_t operator()(const qz::engine::Ref<T>& ref) const {
        return std::hash<const void*>()(ref.Identity());
    }
};
