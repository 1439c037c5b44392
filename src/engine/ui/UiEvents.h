// The interface's events and the handlers that receive them. A handler is a component that implements
// one of these interfaces; an event goes to the first such component on the object that was hit or
// selected, or on its nearest ancestor that has one.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/scene/Object.h"

namespace qz::engine {

class Graphic;
class Canvas;

enum class MoveDirection { None, Left, Up, Right, Down };

// One graphic under a pointer or a ray.
struct UiHit {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    Vec3 worldPoint{0.0f};
    float distance = 0;  // along the ray, for world canvases; 0 on the overlay
    int depth = 0;       // draw order within its canvas: higher is in front
};

struct PointerEventData {
    enum class Button { Left, Right, Middle };
    int pointerId = -1;  // -1 the mouse, 0.. touches, 100.. controller rays
    Button button = Button::Left;
    Vec2 position{0.0f};  // screen pixels from the bottom left
    Vec2 delta{0.0f};
    Vec2 pressPosition{0.0f};
    Vec2 scroll{0.0f};
    std::optional<Ray> ray;     // set for controller rays
    std::optional<UiHit> hit;   // the front hit, if any
    Object* pressed = nullptr;  // the object that received the press
    Object* entered = nullptr;
    Object* dragging = nullptr;
    float pressTime = 0;  // unscaled seconds
    int clickCount = 0;
    bool used = false;
};

struct BaseEventData {
    MoveDirection move = MoveDirection::None;
    bool used = false;
};

struct PointerEnterHandler {
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct PointerExitHandler {
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData& data) = 0;
    virtual void OnEndDrag(PointerEventData&) {}
};
struct ScrollHandler {
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};
struct SelectHandler {
    virtual ~SelectHandler() = default;
    virtual void OnSelect(BaseEventData& data) = 0;
    virtual void OnDeselect(BaseEventData& data) = 0;
};
struct MoveHandler {
    virtual ~MoveHandler() = default;
    virtual void OnMove(BaseEventData& data) = 0;
};
struct SubmitHandler {
    virtual ~SubmitHandler() = default;
    virtual void OnSubmit(BaseEventData& data) = 0;
};
struct CancelHandler {
    virtual ~CancelHandler() = default;
    virtual void OnCancel(BaseEventData& data) = 0;
};
// Once a frame to the selected object, before navigation; a text field that takes the keys marks it
// used, and the selection then does not move.
struct UpdateSelectedHandler {
    virtual ~UpdateSelectedHandler() = default;
    virtual void OnUpdateSelected(BaseEventData& data) = 0;
};

// The first handler of type H on `object` or its ancestors (active, enabled components only).
template <typename H>
H* FindHandler(Object* object) {
    for (Object* o = object; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* handler = dynamic_cast<H*>(c.get()); handler && c->IsActiveAndEnabled()) return handler;
    return nullptr;
}

// Sends an event up from `object` to its first handler; returns the object that handled it.
template <typename H, typename Data>
Object* Dispatch(Object* object, Data& data, void (H::*call)(Data&)) {
    for (Object* o = object; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* handler = dynamic_cast<H*>(c.get()); handler && c->IsActiveAndEnabled()) {
                Ref<Object> keep(o);
                (handler->*call)(data);
                return keep.Get();
            }
    return nullptr;
}

// Listeners in order: those that belong to the scene's data first (copied when the object is cloned),
// then those added by behaviours at run time (not copied).
class UiAction {
public:
    UiAction() = default;
    UiAction(const UiAction& other) : persistent(other.persistent) {}
    UiAction& operator=(const UiAction& other) {
        persistent = other.persistent;
        runtime.clear();
        return *this;
    }

    void AddPersistentListener(std::function<void()> listener) { persistent.push_back(std::move(listener)); }
    int AddListener(std::function<void()> listener) {
        runtime.push_back({nextId, std::move(listener)});
        return nextId++;
    }
    void RemoveListener(int id) {
        std::erase_if(runtime, [id](const auto& e) { return e.first == id; });
    }
    // Removes the run-time listeners; the scene's own stay.
    void RemoveAllListeners() { runtime.clear(); }
    void Invoke() const;

private:
    std::vector<std::function<void()>> persistent;
    std::vector<std::pair<int, std::function<void()>>> runtime;
    int nextId = 1;
};

}  // namespace qz::engine
