// The root of an interface tree. An overlay canvas covers the window's screen area (the whole window
// unless a fixed shape was asked for, engine/core/ScreenArea.h): its content is laid out at a reference
// resolution (1920 x 1080) and scaled to that area, positions in window pixels from the bottom left. A world
// canvas is an object in the scene like any other, drawn where its transform puts it (the VR layer hangs the
// same trees in the world at 0.0006 m a unit). Canvases draw by sorting order, and a disabled canvas draws
// nothing while its objects keep running.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace qz::engine {

enum class CanvasMode { Overlay, World };

class Canvas final : public Cloneable<Canvas> {
public:
    CanvasMode mode = CanvasMode::Overlay;
    int sortingOrder = 0;
    // Controller rays meet a world canvas only when it asks for them: menus and panels meant to be
    // pressed, not posters or labels that merely hang in the room.
    bool trackedDeviceRays = false;
    Vec2 referenceResolution{1920, 1080};
    // 0 scales with the width, 1 with the height, between them a blend (in log space).
    float matchWidthOrHeight = 0.5f;
    // The objects' layer decides which cameras see a world canvas; overlay canvases draw on every view
    // that asks for the overlay.

    bool IsRootCanvas() const;
    // The rectangle a root canvas gives its children, centred on its pivot.
    Rect RootRect() const;
    // Canvas units to window pixels, for an overlay canvas.
    float ScaleFactor() const;
    // The nearest canvas above (or on) an object.
    static Canvas* Of(const Object& object);

    // The drawable size of the window in pixels; overlay canvases follow it.
    static void SetScreenSize(Vec2 pixels);
    static Vec2 ScreenSize();
    // Every enabled root canvas, by sorting order (then age).
    static std::vector<Canvas*> Roots();
    // The same into a caller's list, which keeps its memory from call to call.
    static void Roots(std::vector<Canvas*>& into);

    // World canvases: their size in canvas units (the rectangle's size, at first the reference
    // resolution; its pivot stays where the object is).
    void SetWorldSize(Vec2 size);
    void Refresh();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnCreated() override;
};

}  // namespace qz::engine
