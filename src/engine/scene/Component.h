// A behaviour on a scene object. The frame loop calls its hooks in this order: created (once, when its
// object first becomes active), enabled, start (once, before its first step), fixed steps, steps, late
// steps, before-render, disabled (on every hide, and at the scene's end), destroyed. Components that share
// a phase run by execution order, then in the order they became enabled.
//
// Keep references to components and objects only through Ref<T>; a destroyed component reads as absent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/core/Cancellation.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Task.h"

namespace qz::engine {

class Object;
class Transform;
class CloneMap;

class Component : public Lifetime {
public:
    Component() = default;
    // A copy (for cloning) keeps the settings of a component, never its place in a scene.
    Component(const Component& other) : Lifetime(other), enabled(other.enabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    Object& GetObject() const { return *owner; }
    Transform& GetTransform() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool on);
    // Enabled, on an object that is active in its hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const { return live; }

    // Lower runs earlier within each phase. The game uses -29989 to 200; 0 is ordinary.
    virtual int ExecutionOrder() const { return 0; }

    // Cancelled when the component is destroyed.
    CancellationToken DestroyToken();

    // A frame routine: a task that dies with its owner and can be stopped. Every wait inside it (and in
    // tasks it starts) ends with OperationCancelled once it is stopped.
    int StartRoutine(const std::function<Task<>()>& start);
    void StopRoutine(int id);
    void StopAllRoutines();

    // Shorthands for the same calls on the object.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Cloning: a component that can be copied with a cloned object returns its copy; the default cannot.
    virtual std::shared_ptr<Component> Clone() const { return nullptr; }
    // Points references into the cloned subtree at their clones; the rest stay as they are.
    virtual void RemapReferences(const CloneMap&) {}

protected:
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnStart() {}
    // The steps a component leaves as they are note so, and the frame loop stops calling them. An
    // override should not call these.
    virtual void OnFixedStep() { plainSteps |= FixedStepBit; }
    virtual void OnStep() { plainSteps |= StepBit; }
    virtual void OnLateStep() { plainSteps |= LateStepBit; }
    virtual void OnBeforeRender() { plainSteps |= BeforeRenderBit; }
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}

private:
    friend class Object;
    friend class SceneSystem;

    Object* owner = nullptr;
    bool enabled = true;
    bool created = false;  // OnCreated has run
    bool live = false;     // OnEnabled has run without a matching OnDisabled
    bool started = false;
    bool destroying = false;
    bool staged = false;  // made while a scene or template was being built: its hooks wait
    bool inStepList = false;
    // The steps found to be the defaults above, so that the frame loop skips them.
    enum : uint8_t { FixedStepBit = 1, StepBit = 2, LateStepBit = 4, BeforeRenderBit = 8 };
    uint8_t plainSteps = 0;
    uint64_t liveSequence = 0;
    std::unique_ptr<CancellationSource> destroySource;
    std::unordered_map<int, CancellationSource> routines;
    int nextRoutine = 1;
};

// For a component that can be cloned: copies it with its current values. Override RemapReferences for
// the Ref fields that may point into the cloned subtree.
template <typename Derived, typename Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::shared_ptr<Component> Clone() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

// Maps what was cloned to its clone, for remapping references.
class CloneMap {
public:
    void Add(const Lifetime* from, Lifetime* to) { map[from] = to; }
    Lifetime* Find(const void* from) const {
        auto it = map.find(from);
        return it == map.end() ? nullptr : it->second;
    }
    // Points `ref` at the clone of its target when it has one.
    template <typename T>
    void Remap(Ref<T>& ref) const {
        if (Lifetime* to = Find(ref.Identity())) ref = Ref<T>(dynamic_cast<T*>(to));
    }

private:
    std::unordered_map<const void*, Lifetime*> map;
};

}  // namespace qz::engine

// The shorthands above are defined with the object; whoever names a component gets both.
#include "engine/scene/Object.h"
