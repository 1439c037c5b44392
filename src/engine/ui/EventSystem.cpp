/*
 * Finds the graphics under a pointer and turns its samples into handler calls. Each step the first
 * enabled input module on the object feeds the event system, and every sample it passes runs in a
 * fixed order: hit test, enter and exit, press, drag, release, scroll. The state that spans frames
 * is kept per pointer id, so mouse and fingers don't disturb one another. Objects are held by Ref
 * between steps, because a handler may destroy what it was called on. The current event system and
 * the screen-to-ray conversion are shared by the whole program.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/ReusedList.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerInputModule.h"

namespace qz::engine {
namespace {

EventSystem* current = nullptr;
std::vector<EventSystem*> enabledSystems;  // enabled event systems, oldest first
// Empty until SetScreenToRay is called, so it is tested before each call; while empty, a screen
// point meets overlay canvases only.
std::function<std::optional<Ray>(Vec2)> screenToRay;

// Starts at the object itself and goes up to the root, so one mask anywhere on the way that
// doesn't contain the point is enough to hide it. The point is taken into each mask's own space,
// which keeps the test right for masks that are moved, turned or scaled.
bool Clipped(const Object& object, Vec3 world) {
    for (const Object* o = &object; o; o = o->Parent())
        if (o->GetComponent<RectMask>()) {
            RectTransform* rect = RectOf(*o);
            if (!rect) continue;
            Vec3 local = o->GetTransform().InverseTransformPoint(world);
            if (!rect->GetRect().Contains({local.x, local.y})) return true;
        }
    return false;
}

// Graphics of a canvas in draw order.
void CollectGraphics(Object& object, std::vector<Graphic*>& out) {
    if (!object.ActiveInHierarchy()) return;
    // The list already holds the graphics of objects visited earlier; only those appended from
    // here on belong to this object and are filtered.
    const size_t first = out.size();
    object.GetComponents(out);
    out.erase(std::remove_if(out.begin() + static_cast<ptrdiff_t>(first), out.end(),
                             [](Graphic* g) { return !g->IsActiveAndEnabled(); }),
              out.end());
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        Object& child = object.Child(i);
        // A disabled nested canvas hides its whole branch, while an enabled one adds its graphics
        // to the root canvas's list at its place in the hierarchy.
        if (Canvas* nested = child.GetComponent<Canvas>(); nested && !nested->IsActiveAndEnabled()) continue;
        CollectGraphics(child, out);
    }
}

bool Hittable(const Graphic& g) {
    return g.raycastTarget && CanvasGroup::BlocksRaycastsAt(g.GetObject());
}

}  // namespace

// A controller's ray is used whatever the canvas is. Without one, an overlay canvas takes the
// screen point directly, and anything else needs the point turned into a ray first. When it
// returns false, `local` is left untouched.
bool PointerToLocal(const RectTransform& rect, const PointerEventData& data, Vec2& local) {
    const Transform& t = rect.GetTransform();
    std::optional<Ray> ray = data.ray;
    Canvas* canvas = Canvas::Of(rect.GetObject());
    if (!ray && canvas && canvas->mode == CanvasMode::Overlay) {
        // Overlay canvases are laid out in window pixels, so the screen point already is a world
        // point at z = 0.
        Vec3 p = t.InverseTransformPoint({data.position.x, data.position.y, 0});
        local = {p.x, p.y};
        return true;
    }
    if (!ray && screenToRay) ray = screenToRay(data.position);
    if (!ray) return false;
    Vec3 normal = t.TransformDirection(Math::Forward);
    float facing = glm::dot(normal, ray->direction);
    if (std::abs(facing) < 1e-6f) return false;
    // The distance to the plane along its normal, divided by how much of that the ray covers per
    // unit. With the plane 3 away and a ray at 60 degrees to the normal, facing is 0.5 and the
    // distance 6. The normal's length cancels out.
    float distance = glm::dot(t.Position() - ray->origin, normal) / facing;
    Vec3 p = t.InverseTransformPoint(ray->At(distance));
    local = {p.x, p.y};
    return true;
}

EventSystem* EventSystem::Current() {
    return current;
}

void EventSystem::SetScreenToRay(std::function<std::optional<Ray>(Vec2)> convert) {
    screenToRay = std::move(convert);
}

void EventSystem::OnEnabled() {
    enabledSystems.push_back(this);
    if (!current) current = this;
}

void EventSystem::OnDisabled() {
    // Must come before the choice below, or this one could be picked as its own successor.
    std::erase(enabledSystems, this);
    // The oldest one still enabled takes over, so that a scene that rests one of several keeps one.
    if (current == this) current = enabledSystems.empty() ? nullptr : enabledSystems.front();
}

void EventSystem::SetSelected(Object* object) {
    Object* old = selected.Get();
    if (old == object) return;
    BaseEventData data;
    // Set before the handlers run, so that one asking for the selection already sees the new
    // object.
    selected = Ref<Object>(object);
    if (old) Dispatch<SelectHandler>(old, data, &SelectHandler::OnDeselect);
    if (object) Dispatch<SelectHandler>(object, data, &SelectHandler::OnSelect);
}

// Kept between the hit tests of every frame, so that a test that hits nothing allocates nothing.
struct HitScratch {
    std::vector<Canvas*> roots;
    std::vector<Graphic*> graphics;
};
// One set for each overload: the screen test calls the ray test, which must not overwrite the
// lists of its caller. Being per thread, they need no lock.
thread_local HitScratch screenScratch, rayScratch;

std::vector<UiHit> EventSystem::RaycastAll(Vec2 screen) const {
    std::vector<UiHit> hits;
    std::vector<Canvas*>& roots = screenScratch.roots;
    Canvas::Roots(roots);
    // The overlay is in front of the world; a higher sorting order in front of a lower one.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        Canvas* canvas = *it;
        if (canvas->mode != CanvasMode::Overlay) continue;
        std::vector<Graphic*>& graphics = screenScratch.graphics;
        graphics.clear();
        CollectGraphics(canvas->GetObject(), graphics);
        Vec3 world{screen.x, screen.y, 0.0f};
        // Backwards through the draw order, so what is drawn last, and so lies on top, is reported
        // first.
        for (int i = static_cast<int>(graphics.size()) - 1; i >= 0; --i) {
            Graphic* g = graphics[i];
            if (!Hittable(*g)) continue;
            Vec3 local = g->GetTransform().InverseTransformPoint(world);
            if (!g->HitTest({local.x, local.y}) || Clipped(g->GetObject(), world)) continue;
            hits.push_back({g, canvas, world, 0.0f, i});
        }
    }
    if (screenToRay)
        if (std::optional<Ray> ray = screenToRay(screen)) {
            // Appended after the overlay hits and not sorted among them, so a world graphic never
            // comes before an overlay one.
            std::vector<UiHit> inWorld = RaycastAll(*ray);
            hits.insert(hits.end(), inWorld.begin(), inWorld.end());
        }
    return hits;
}

std::vector<UiHit> EventSystem::RaycastAll(const Ray& ray, float maxDistance, bool trackedDevice) const {
    std::vector<UiHit> hits;
    Canvas::Roots(rayScratch.roots);
    for (Canvas* canvas : rayScratch.roots) {
        if (canvas->mode != CanvasMode::World) continue;
        if (trackedDevice && !canvas->trackedDeviceRays) continue;
        std::vector<Graphic*>& graphics = rayScratch.graphics;
        graphics.clear();
        CollectGraphics(canvas->GetObject(), graphics);
        for (int i = 0; i < static_cast<int>(graphics.size()); ++i) {
            Graphic* g = graphics[i];
            if (!Hittable(*g)) continue;
            // The graphic's plane is its local z = 0; either face counts.
            const Transform& t = g->GetTransform();
            // Normalized so that the limit below stands for the same angle whatever the object's
            // scale.
            Vec3 normal = Math::Normalized(t.TransformDirection(Math::Forward));
            float facing = glm::dot(normal, ray.direction);
            if (std::abs(facing) < 1e-6f) continue;
            float distance = glm::dot(t.Position() - ray.origin, normal) / facing;
            // A negative distance lies behind the ray's origin.
            if (distance < 0 || distance > maxDistance) continue;
            Vec3 point = ray.At(distance);
            Vec3 local = t.InverseTransformPoint(point);
            if (!g->HitTest({local.x, local.y}) || Clipped(g->GetObject(), point)) continue;
            hits.push_back({g, canvas, point, distance, i});
        }
    }
    std::sort(hits.begin(), hits.end(), [](const UiHit& a, const UiHit& b) {
        // Nearest first; on one plane, what is drawn later is in front.
        if (std::abs(a.distance - b.distance) > 1e-4f) return a.distance < b.distance;
        if (a.canvas != b.canvas) return a.canvas->sortingOrder > b.canvas->sortingOrder;
        return a.depth > b.depth;
    });
    return hits;
}

// Handler interfaces are not components themselves, so the cast goes sideways through the whole
// object. The reference cast result is used unchecked: a handler passed here must be a component.
// Null gives null.
template <typename H>
Object* ObjectOf(H* handler) {
    return handler ? &dynamic_cast<Component*>(handler)->GetObject() : nullptr;
}

// Moving from one button to its sibling in a panel, the shared object is the panel: the first
// button gets the exit, the second the enter, and the panel and its parents hear nothing. With a
// null target nothing is shared, so the exit goes all the way up to the root.
void EventSystem::Enter(PointerEventData& data, Object* target) {
    Object* old = entered[data.pointerId].Get();
    if (old == target) return;
    // Leave what the pointer left, up to what the old and new objects share; enter what it reached.
    Object* common = nullptr;
    for (Object* o = old; o && !common; o = o->Parent())
        if (target && target->IsChildOf(*o)) common = o;
    auto callAll = [&](Object* from, auto call) {
        for (Object* o = from; o && o != common; o = o->Parent()) {
            Ref<Object> keep(o);
            // A copy, so a handler that adds or removes components doesn't upset the loop.
            auto components = o->Components();
            for (const auto& c : components)
                if (c->IsActiveAndEnabled()) call(c.get());
            // A handler destroyed the object, so its parent can't be read any more.
            if (!keep) break;
        }
    };
    callAll(old, [&](Component* c) {
        if (auto* h = dynamic_cast<PointerExitHandler*>(c)) h->OnPointerExit(data);
    });
    callAll(target, [&](Component* c) {
        if (auto* h = dynamic_cast<PointerEnterHandler*>(c)) h->OnPointerEnter(data);
    });
    entered[data.pointerId] = Ref<Object>(target);
    data.entered = target;
}

// A sample may be both pressed and released; both blocks then run in turn, so a tap shorter than a
// frame still clicks.
void EventSystem::ProcessPointer(const PointerSample& sample) {
    PointerEventData& data = pointers[sample.pointerId];
    data.pointerId = sample.pointerId;
    data.button = sample.button;
    // Needs the previous position, so it comes before the line that replaces it.
    data.delta = sample.position - data.position;
    data.position = sample.position;
    data.scroll = sample.scroll;
    data.ray = sample.ray;
    data.used = false;

    std::vector<UiHit> hits = sample.ray ? RaycastAll(*sample.ray, sample.maxDistance, sample.trackedDevice)
                                         : RaycastAll(sample.position);
    data.hit = hits.empty() ? std::nullopt : std::optional<UiHit>(hits.front());
    // Held by Ref and read again at each use, since the enter, press or release handlers may
    // destroy the object.
    Ref<Object> target(hits.empty() ? nullptr : &hits.front().graphic->GetObject());

    Enter(data, target.Get());

    if (sample.pressed) {
        data.pressPosition = sample.position;
        const double now = Time::UnscaledSinceStart();
        data.pressTime = static_cast<float>(now);
        // A press on what was pressed a moment ago counts on; anything else starts again at one.
        LastPress& last = lastPress[data.pointerId];
        Object* clickTarget = ObjectOf(FindHandler<PointerClickHandler>(target.Get()));
        // Each press is measured from the one before, not from the first: presses on one object at
        // 0.0, 0.2 and 0.4 seconds count 1, 2, 3, and one at 0.8 starts again at 1.
        bool again = clickTarget && last.target.Get() == clickTarget && now - last.time < MultiClickSeconds;
        last.count = again ? last.count + 1 : 1;
        last.target = Ref<Object>(clickTarget);
        last.time = now;
        data.clickCount = last.count;
        Object* took = Dispatch<PointerDownHandler>(target.Get(), data, &PointerDownHandler::OnPointerDown);
        // A press on nothing selectable clears the selection.
        if (!took && selected && target) SetSelected(nullptr);
        // What takes the click later: the press's handler, or else what would be clicked here.
        pressed[data.pointerId] =
            Ref<Object>(took ? took : ObjectOf(FindHandler<PointerClickHandler>(target.Get())));
        data.pressed = pressed[data.pointerId].Get();
    }

    if (sample.held) {
        Object* down = pressed[data.pointerId].Get();
        Object* drag = dragging[data.pointerId].Get();
        // Measured from where the press began, not from the last frame. With the threshold at 10,
        // a pointer that has moved by (6, 8) has gone exactly 10 and starts the drag.
        if (!drag && down && glm::length(sample.position - data.pressPosition) >= dragThreshold) {
            if (auto* h = FindHandler<DragHandler>(down)) {
                dragging[data.pointerId] = Ref<Object>(ObjectOf(h));
                data.dragging = dragging[data.pointerId].Get();
                h->OnBeginDrag(data);
                // Read again because OnBeginDrag may have destroyed the object. If it lives, it
                // gets its first OnDrag in this same frame.
                drag = dragging[data.pointerId].Get();
            }
        }
        if (drag) Dispatch<DragHandler>(drag, data, &DragHandler::OnDrag);
    }

    if (sample.released) {
        pointerClicked.Raise(target.Get());
        Object* down = pressed[data.pointerId].Get();
        // Goes to what took the press, even when the pointer is released somewhere else.
        if (down) Dispatch<PointerUpHandler>(down, data, &PointerUpHandler::OnPointerUp);
        // A click when what would be clicked here is what took the press.
        Object* clickHere = ObjectOf(FindHandler<PointerClickHandler>(target.Get()));
        Object* drag = dragging[data.pointerId].Get();
        // A press that turned into a drag never clicks, even if it ends where it began.
        if (down && clickHere == down && !drag)
            Dispatch<PointerClickHandler>(down, data, &PointerClickHandler::OnPointerClick);
        if (drag) Dispatch<DragHandler>(drag, data, &DragHandler::OnEndDrag);
        // Cleared only after the release, click and end of drag were sent, so those handlers can
        // still read what was pressed and dragged.
        pressed.erase(data.pointerId);
        dragging.erase(data.pointerId);
        data.pressed = nullptr;
        data.dragging = nullptr;
    }

    if (sample.scroll != Vec2(0.0f)) Dispatch<ScrollHandler>(target.Get(), data, &ScrollHandler::OnScroll);
}

bool EventSystem::SendUpdateSelected() {
    BaseEventData data;
    if (Object* o = selected.Get())
        Dispatch<UpdateSelectedHandler>(o, data, &UpdateSelectedHandler::OnUpdateSelected);
    return data.used;
}

bool EventSystem::SendMove(MoveDirection direction) {
    BaseEventData data;
    data.move = direction;
    if (Object* o = selected.Get()) Dispatch<MoveHandler>(o, data, &MoveHandler::OnMove);
    return data.used;
}

bool EventSystem::SendSubmit() {
    BaseEventData data;
    if (Object* o = selected.Get()) Dispatch<SubmitHandler>(o, data, &SubmitHandler::OnSubmit);
    return data.used;
}

bool EventSystem::SendCancel() {
    BaseEventData data;
    if (Object* o = selected.Get()) Dispatch<CancelHandler>(o, data, &CancelHandler::OnCancel);
    return data.used;
}

// The exits are sent while the pointer's state still exists, and Enter writes to `entered`, so the
// erasing has to follow. No release or click is sent. `lastPress` stays, so a second tap under the
// same id can still count as a double one.
void EventSystem::ForgetPointer(int pointerId) {
    auto it = pointers.find(pointerId);
    if (it == pointers.end()) return;
    Enter(it->second, nullptr);
    pointers.erase(pointerId);
    entered.erase(pointerId);
    pressed.erase(pointerId);
    dragging.erase(pointerId);
}

// Answers from the last processed sample and makes no new hit test. Any graphic that was hit
// counts, with or without a handler.
bool EventSystem::IsPointerOverUi(int pointerId) const {
    auto it = pointers.find(pointerId);
    return it != pointers.end() && it->second.hit.has_value();
}

// The address stays valid until ForgetPointer removes the entry, as a map doesn't move its
// elements; the contents change with each sample.
const PointerEventData* EventSystem::Pointer(int pointerId) const {
    auto it = pointers.find(pointerId);
    return it == pointers.end() ? nullptr : &it->second;
}

void EventSystem::OnStep() {
    // The first enabled module on the event system's object feeds it; a game switches between
    // modules by enabling one and disabling the others.
    static thread_local ReusedList<InputModule*> lists;
    auto modules = lists.Take();
    GetObject().GetComponents(*modules);
    // With modules present but all disabled, nothing is processed and no default module is added.
    for (InputModule* module : *modules)
        if (module->IsActiveAndEnabled()) {
            module->Process(*this);
            return;
        }
    // An event system that was given no module at all reads the mouse, touches, keys and pads.
    if (modules->empty()) GetObject().AddComponent<PointerInputModule>().Process(*this);
}

}  // namespace qz::engine
