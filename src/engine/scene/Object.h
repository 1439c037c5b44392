// A scene object: a name, a tag, a layer, its own and inherited active state, a transform, components,
// and children in a stable order. Objects are made by scene and template builders and by game code;
// destruction is deferred to the end of the frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace qz::engine {

class Scene;

class Object final : public Lifetime {
public:
    // Makes an object under `parent`, or at the root of the scene being built (or the active scene).
    static Object& Create(std::string name = "Object", Object* parent = nullptr);

    Object(const Object&) = delete;
    ~Object() override;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value);
    bool CompareTag(std::string_view value) const { return tag == value; }
    int Layer() const { return layer; }
    void SetLayer(int value) { layer = value; }
    // Sets the layer of this object and all its descendants.
    void SetLayerRecursively(int value);

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Transform& GetTransform() { return *transform; }
    const Transform& GetTransform() const { return *transform; }
    Scene* GetScene() const { return scene; }

    // ---- Hierarchy ----
    Object* Parent() const { return parent; }
    Object& Root();
    size_t ChildCount() const { return children.size(); }
    Object& Child(size_t index) const { return *children.at(index); }
    // Moves this object under `newParent` (null: to the root of its scene), by default keeping where it
    // is in the world; otherwise keeping its local pose.
    void SetParent(Object* newParent, bool keepWorldPose = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    // A descendant by a path of names ("Bg/Title_Text"); direct children for a plain name.
    Object* Find(std::string_view path) const;
    // The first descendant with this name, depth first, inactive ones included.
    Object* FindDeep(std::string_view childName) const;
    bool IsChildOf(const Object& ancestor) const;  // true for itself too

    // ---- Components ----
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    // The first component that is a T (subclasses and interfaces count), enabled or not.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components)
            if (auto* hit = dynamic_cast<T*>(c.get()); hit && !c->destroying) return hit;
        return nullptr;
    }
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components)
            if (auto* hit = dynamic_cast<T*>(c.get()); hit && !c->destroying) out.push_back(hit);
    }
    template <typename T>
    T& GetOrAddComponent() {
        if (T* existing = GetComponent<T>()) return *existing;
        return AddComponent<T>();
    }
    // Depth first from this object, itself included; active objects only unless asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* hit = GetComponent<T>()) return hit;
        for (const auto& child : children)
            if (T* hit = child->GetComponentInChildren<T>(includeInactive)) return hit;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // The same written over a caller's list, which keeps its memory from call to call.
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        CollectInChildren(out, includeInactive);
    }
    // From this object up to the root.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Object* o = this; o; o = o->parent)
            if (includeInactive || o->ActiveInHierarchy())
                if (T* hit = o->GetComponent<T>()) return hit;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& Components() const { return components; }

    // ---- Life ----
    // Destroys the object and its subtree at the end of this frame.
    void Destroy();
    bool IsBeingDestroyed() const { return destroying; }
    // Moves a root object into the scene that survives scene loads.
    void KeepAcrossLoads();
    CancellationToken DestroyToken();

    // Ends a component at the end of the frame; DestroyImmediate ends it now (not the transform).
    static void Destroy(Component& component);
    static void DestroyImmediate(Component& component);

    // A copy of a live subtree with its components' current values, under `parent` or at the root.
    // References into the subtree are remapped; a clone of an inactive source runs nothing until
    // activated. Components that cannot be cloned are left out, with a warning.
    static Object& Clone(const Object& source, Object* parent = nullptr);

    // Internal: made by Create. Public only for std::make_shared.
    struct Key {};
    Object(Key, std::string name);
    void AttachClone(std::shared_ptr<Component> component);

private:
    friend class SceneSystem;
    friend class Scene;
    friend class Component;

    void Attach(std::shared_ptr<Component> component);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        GetComponents(out);
        for (const auto& child : children) child->CollectInChildren(out, includeInactive);
    }
    void SetSceneRecursively(Scene* value);

    std::string name, tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    bool destroying = false;
    Object* parent = nullptr;
    Scene* scene = nullptr;
    Transform* transform = nullptr;  // components[0]
    std::vector<std::shared_ptr<Component>> components;
    std::vector<std::shared_ptr<Object>> children;
    std::unique_ptr<CancellationSource> destroySource;
    uint64_t orderIndex = 0;  // depth-first position, refreshed by searches
};

template <typename T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner->GetComponentInParent<T>(includeInactive);
}

}  // namespace qz::engine
