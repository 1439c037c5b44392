/*
 * Builds and edits the tree of scene objects, and clones parts of it. Each object is owned by one
 * list, its parent's children or its scene's roots, while parent and scene are plain pointers
 * back; code that moves an object must update the list and both pointers together. Edits to the
 * tree are then reported to SceneSystem, which also takes over component hooks and destruction.
 */
#include "engine/scene/Object.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneSystem.h"

namespace qz::engine {

Object::Object(Key, std::string name) : name(std::move(name)) {}

Object::~Object() = default;

// The transform goes straight into components[0] rather than through Attach, so it is neither
// staged nor refreshed. The returned reference stays valid because the parent or the scene now
// owns the object.
Object& Object::Create(std::string name, Object* parent) {
    auto object = std::make_shared<Object>(Key{}, std::move(name));
    Object& ref = *object;
    auto transform = std::make_shared<Transform>();
    transform->owner = &ref;
    ref.transform = transform.get();
    ref.components.push_back(std::move(transform));
    SceneSystem& system = SceneSystem::Get();
    if (parent) {
        ref.parent = parent;
        ref.scene = parent->scene;
        parent->children.push_back(std::move(object));
    } else {
        Scene& scene = system.SceneForNewRoots();
        ref.scene = &scene;
        scene.roots.push_back(std::move(object));
    }
    system.StructureChanged();
    return ref;
}

void Object::SetTag(std::string value) {
    tag = std::move(value);
    SceneSystem::Get().StructureChanged();
}

void Object::SetLayerRecursively(int value) {
    layer = value;
    for (auto& child : children) child->SetLayerRecursively(value);
}

bool Object::ActiveInHierarchy() const {
    for (const Object* o = this; o; o = o->parent)
        if (!o->activeSelf) return false;
    return true;
}

// Changes only this object's own flag, but refreshes the whole subtree, since ActiveInHierarchy of
// each descendant depends on it.
void Object::SetActive(bool active) {
    if (activeSelf == active) return;
    activeSelf = active;
    SceneSystem::Get().ActivityChanged();
    SceneSystem::Get().RefreshSubtree(*this);
}

Object& Object::Root() {
    Object* o = this;
    while (o->parent) o = o->parent;
    return *o;
}

void Object::SetParent(Object* newParent, bool keepWorldPose) {
    if (newParent == parent) return;
    // Starts at newParent itself, so making an object its own parent is refused as well. This runs
    // before any change, so a throw leaves the tree as it was.
    for (Object* o = newParent; o; o = o->parent)
        if (o == this) throw std::invalid_argument("an object cannot become its own descendant");

    // The world pose must be read before the relink, while the old parent still determines it.
    Vec3 position = transform->Position();
    Quat rotation = transform->Rotation();
    Vec3 scale = transform->LossyScale();

    std::vector<std::shared_ptr<Object>>& from = parent ? parent->children : scene->roots;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& o) { return o.get() == this; });
    // Holds the object alive between leaving one list and joining the other; the list entry may be
    // its only owner.
    std::shared_ptr<Object> self = std::move(*it);
    from.erase(it);

    parent = newParent;
    if (newParent) {
        newParent->children.push_back(std::move(self));
        SetSceneRecursively(newParent->scene);
    } else {
        scene->roots.push_back(std::move(self));
    }

    // Turns the saved world pose into a local one under the new parent, so it must follow the
    // relink. A world scale of 6 under a parent scale of 2 becomes 3; a parent scale of 0 gives 0
    // instead of a division by zero.
    if (keepWorldPose) {
        Transform* p = transform->Parent();
        Vec3 parentScale = p ? p->LossyScale() : Vec3(1.0f);
        auto divide = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        transform->localScale = {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                                 divide(scale.z, parentScale.z)};
        transform->localPosition = p ? p->InverseTransformPoint(position) : position;
        transform->localRotation = p ? Math::Normalized(Math::Inverse(p->Rotation()) * rotation) : rotation;
    }
    // Needed even when the local pose is kept, because a new parent changes the world pose.
    transform->MarkMoved();
    SceneSystem& system = SceneSystem::Get();
    system.StructureChanged();
    system.RefreshSubtree(*this);
}

void Object::SetSceneRecursively(Scene* value) {
    scene = value;
    for (auto& child : children) child->SetSceneRecursively(value);
}

int Object::SiblingIndex() const {
    const auto& list = parent ? parent->children : scene->roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

// The index counts positions after the object has been taken out, so it is where the object ends
// up: in [A, B, C], moving A to 1 gives [B, A, C]. A negative index, or one past the end, means
// last.
void Object::SetSiblingIndex(int index) {
    auto& list = parent ? parent->children : scene->roots;
    int current = SiblingIndex();
    if (current < 0) return;
    std::shared_ptr<Object> self = std::move(list[current]);
    list.erase(list.begin() + current);
    size_t target = index < 0 ? list.size() : std::min(static_cast<size_t>(index), list.size());
    list.insert(list.begin() + static_cast<ptrdiff_t>(target), std::move(self));
    SceneSystem::Get().StructureChanged();
}

// Takes the first matching child at each step and never goes back to try a later sibling of the
// same name. An empty path answers this object.
Object* Object::Find(std::string_view path) const {
    const Object* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (const auto& child : at->children)
            if (child->name == part && !child->destroying) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(at);
}

// Searches a child's whole subtree before its next sibling, so a deep match under the first child
// wins over a direct second child.
Object* Object::FindDeep(std::string_view childName) const {
    for (const auto& child : children) {
        if (child->name == childName && !child->destroying) return child.get();
        if (Object* hit = child->FindDeep(childName)) return hit;
    }
    return nullptr;
}

bool Object::IsChildOf(const Object& ancestor) const {
    for (const Object* o = this; o; o = o->parent)
        if (o == &ancestor) return true;
    return false;
}

// The owner is set before SceneSystem sees the component. During a build the component is staged
// and its hooks wait; otherwise Refresh handles it at once.
void Object::Attach(std::shared_ptr<Component> component) {
    component->owner = this;
    Component& ref = *component;
    components.push_back(component);
    SceneSystem& system = SceneSystem::Get();
    system.StructureChanged();
    if (system.Building())
        system.Staged(std::move(component));
    else
        system.Refresh(ref);
}

void Object::Destroy() {
    if (destroying) return;
    SceneSystem::Get().QueueDestroy(*this);
}

// Called on a child, it moves the whole tree the child belongs to, after a warning. Nothing
// happens when that tree is already in the persistent scene.
void Object::KeepAcrossLoads() {
    Object& root = Root();
    if (&root != this)
        Log::Warning("only a root object can be kept across scene loads; keeping '{}'", root.name);
    Scene& persistent = SceneSystem::Get().Persistent();
    if (root.scene == &persistent) return;
    auto& roots = root.scene->roots;
    auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& o) { return o.get() == &root; });
    if (it == roots.end()) return;
    std::shared_ptr<Object> self = std::move(*it);
    roots.erase(it);
    persistent.roots.push_back(std::move(self));
    root.SetSceneRecursively(&persistent);
    SceneSystem::Get().StructureChanged();
}

CancellationToken Object::DestroyToken() {
    if (!destroySource) {
        destroySource = std::make_unique<CancellationSource>();
        if (!IsAlive()) destroySource->Cancel();
    }
    return destroySource->Token();
}

void Object::Destroy(Component& component) {
    // GetTransform dereferences its pointer unchecked, so the transform must last as long as the
    // object.
    if (dynamic_cast<Transform*>(&component)) {
        Log::Warning("a transform goes only with its object");
        return;
    }
    if (!component.destroying) SceneSystem::Get().QueueDestroy(component);
}

void Object::DestroyImmediate(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        Log::Warning("a transform goes only with its object");
        return;
    }
    SceneSystem::Get().DestroyComponentNow(component);
}

namespace {

// Copies one object, then its children in order, so siblings keep their order. Each original is
// recorded in map with its copy, and each cloned component in made, for the remapping that Clone
// does afterwards.
Object& CloneInto(const Object& source, Object* parent, CloneMap& map, std::vector<Component*>& made) {
    Object& copy = Object::Create(source.Name(), parent);
    copy.SetTag(source.Tag());
    copy.SetLayer(source.Layer());
    if (!source.ActiveSelf()) copy.SetActive(false);
    const Transform& from = source.GetTransform();
    Transform& to = copy.GetTransform();
    to.SetLocalPositionAndRotation(from.LocalPosition(), from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    map.Add(&source, &copy);
    map.Add(&from, &to);
    for (const auto& component : source.Components()) {
        // Create has already given the copy a transform, and destroyed components are not copied.
        if (component.get() == &from || !component->IsAlive()) continue;
        const Component& original = *component;
        std::shared_ptr<Component> clone = original.Clone();
        if (!clone) {
            Log::Warning("'{}' has a component that cannot be cloned ({}); the clone goes without it",
                         source.Name(), typeid(original).name());
            continue;
        }
        map.Add(component.get(), clone.get());
        made.push_back(clone.get());
        copy.AttachClone(std::move(clone));
    }
    for (size_t i = 0; i < source.ChildCount(); ++i) CloneInto(source.Child(i), &copy, map, made);
    return copy;
}

}  // namespace

// Remapping waits until the whole subtree is copied: a component on the root may refer to a child
// whose clone does not exist yet when the root is copied. Doing both inside Build keeps hooks from
// running on references that still point at the source.
Object& Object::Clone(const Object& source, Object* parent) {
    return Build([&]() -> Object& {
        CloneMap map;
        std::vector<Component*> made;
        Object& copy = CloneInto(source, parent, map, made);
        for (Component* component : made) component->RemapReferences(map);
        return copy;
    });
}

// Lets CloneInto, a free function, reach the private Attach.
void Object::AttachClone(std::shared_ptr<Component> component) {
    Attach(std::move(component));
}

}  // namespace qz::engine
