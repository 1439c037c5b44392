// Routes pointers, controller rays and navigation to the interface. It finds every graphic under a
// pointer (front first), sends enter, exit, press, release, click, drag and scroll to their handlers,
// keeps the current selection, and passes move, submit and cancel to the selected object. An input
// module feeds it once a frame; the default one reads the mouse, touches, keys and pads.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvents.h"

namespace qz::engine {

// A pointer's state this frame, as an input module reports it.
struct PointerSample {
    int pointerId = -1;
    Vec2 position{0.0f};     // screen pixels from the bottom left
    std::optional<Ray> ray;  // a controller ray instead of a screen point
    bool pressed = false;    // went down this frame
    bool released = false;   // went up this frame
    bool held = false;
    PointerEventData::Button button = PointerEventData::Button::Left;
    Vec2 scroll{0.0f};
    float maxDistance = 100.0f;  // metres a ray reaches
    bool trackedDevice = false;  // a controller's ray, which meets only canvases that take them
};

class EventSystem final : public Component {
public:
    // The first enabled event system; when it is disabled, the oldest other enabled one.
    static EventSystem* Current();

    Object* Selected() const { return selected.Get(); }
    void SetSelected(Object* object);
    // A drag starts once a held pointer has moved this far (pixels).
    float dragThreshold = 10.0f;
    // Whether input modules send move, submit and cancel to the selection.
    bool sendNavigationEvents = true;
    // What is selected when an input module starts and nothing is.
    Ref<Object> firstSelected;
    // Presses on one object closer together than this count as one multiple click (unscaled seconds).
    static constexpr float MultiClickSeconds = 0.3f;

    // Every graphic under a screen point, front first: overlay canvases by sorting order, then world
    // canvases by distance along the camera's ray.
    std::vector<UiHit> RaycastAll(Vec2 screenPosition) const;
    // Every graphic of a world canvas along a ray, nearest first; a controller's ray (`trackedDevice`)
    // meets only the canvases that take controller rays.
    std::vector<UiHit> RaycastAll(const Ray& ray, float maxDistance = 100.0f,
                                  bool trackedDevice = false) const;
    // How a screen point becomes a ray into the world (the main camera's), for world canvases under
    // a mouse; none by default.
    static void SetScreenToRay(std::function<std::optional<Ray>(Vec2)> convert);

    // Processes one pointer for this frame.
    void ProcessPointer(const PointerSample& sample);
    // Navigation for this frame; each returns whether a handler used the event.
    bool SendUpdateSelected();
    bool SendMove(MoveDirection direction);
    bool SendSubmit();
    bool SendCancel();
    // A pointer that has gone (a lifted finger): leaves what it was over and is forgotten.
    void ForgetPointer(int pointerId);
    bool IsPointerOverUi(int pointerId = -1) const;
    // The pointer's state, or null for one never seen.
    const PointerEventData* Pointer(int pointerId) const;

    // Every release of a pointer, with the object under it (or null), before the release and click
    // reach their handlers.
    Event<Object*> pointerClicked;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;

private:
    void Enter(PointerEventData& data, Object* target);
    Ref<Object> selected;
    std::map<int, PointerEventData> pointers;
    std::map<int, Ref<Object>> entered, pressed, dragging;
    struct LastPress {
        Ref<Object> target;
        double time = -1e9;
        int count = 0;
    };
    std::map<int, LastPress> lastPress;
};

// Where a pointer is on a rectangle's plane, in the rectangle's own units: its screen point on an
// overlay canvas, where its ray crosses the plane otherwise. False when it cannot be told (a screen
// point over a world canvas, a ray along the plane).
bool PointerToLocal(const RectTransform& rect, const PointerEventData& data, Vec2& local);

// Feeds the event system each frame. Subclasses change where the input comes from.
class InputModule : public Component {
public:
    virtual void Process(EventSystem& events) = 0;
};

}  // namespace qz::engine
