#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ScreenArea.h"
#include "engine/ui/CanvasRenderer.h"

namespace qz::engine {
namespace {

Vec2 screenSize{1920, 1080};

std::vector<Canvas*>& Live() {
    static std::vector<Canvas*> live;
    return live;
}

// The part of the window overlay canvases lay out in.
Vec4 Area() {
    return ScreenArea::PixelsIn(screenSize);
}

void RefreshAll() {
    for (Canvas* canvas : Live()) canvas->Refresh();
}

}  // namespace

bool Canvas::IsRootCanvas() const {
    const Object* parent = GetObject().Parent();
    return !parent || !Of(*parent);
}

Canvas* Canvas::Of(const Object& object) {
    for (const Object* o = &object; o; o = o->Parent())
        if (Canvas* canvas = o->GetComponent<Canvas>()) return canvas;
    return nullptr;
}

float Canvas::ScaleFactor() const {
    if (mode == CanvasMode::World) return 1.0f;
    const Vec4 area = Area();
    float logWidth = std::log2(area.z / referenceResolution.x);
    float logHeight = std::log2(area.w / referenceResolution.y);
    return std::exp2(Math::LerpUnclamped(logWidth, logHeight, matchWidthOrHeight));
}

Rect Canvas::RootRect() const {
    if (mode == CanvasMode::Overlay) {
        const Vec4 area = Area();
        Vec2 size = Vec2(area.z, area.w) / ScaleFactor();
        return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    }
    const RectTransform* rect = RectOf(GetObject());
    Vec2 size = rect ? rect->SizeDelta() : Vec2(1920, 1080);
    Vec2 pivot = rect ? rect->Pivot() : Vec2(0.5f);
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void Canvas::SetScreenSize(Vec2 pixels) {
    if (pixels.x <= 0 || pixels.y <= 0 || pixels == screenSize) return;
    screenSize = pixels;
    RefreshAll();
}

Vec2 Canvas::ScreenSize() {
    return screenSize;
}

std::vector<Canvas*> Canvas::Roots() {
    std::vector<Canvas*> roots;
    Roots(roots);
    return roots;
}

void Canvas::Roots(std::vector<Canvas*>& roots) {
    roots.clear();
    for (Canvas* canvas : Live())
        if (canvas->IsActiveAndEnabled() && canvas->IsRootCanvas()) roots.push_back(canvas);
    // By sorting order, equal orders in the order in which the canvases came alive: an insertion sort,
    // stable and with no memory of its own, over the handful of canvases a scene has.
    for (size_t i = 1; i < roots.size(); ++i)
        for (size_t j = i; j > 0 && roots[j - 1]->sortingOrder > roots[j]->sortingOrder; --j)
            std::swap(roots[j - 1], roots[j]);
}

void Canvas::SetWorldSize(Vec2 size) {
    AddRect(GetObject()).SetSizeDelta(size);
    Refresh();
}

void Canvas::Refresh() {
    Object& self = GetObject();
    // A canvas that brings its own rectangle gives it the reference size, which is also its size in
    // the world should it be turned into a world canvas later.
    bool fresh = !RectOf(self);
    RectTransform& rect = AddRect(self);
    if (fresh) rect.SetSizeDelta(referenceResolution);
    if (IsRootCanvas() && mode == CanvasMode::Overlay) {
        float scale = ScaleFactor();
        Transform& t = self.GetTransform();
        const Vec4 area = Area();
        t.SetLocalPosition({area.x + area.z * 0.5f, area.y + area.w * 0.5f, 0.0f});
        t.SetLocalRotation(Math::Identity);
        t.SetLocalScale({scale, scale, 1.0f});
    }
    rect.ApplyLayout();
}

void Canvas::OnCreated() {
    Refresh();
}

void Canvas::OnEnabled() {
    static const bool followsArea = [] {
        ScreenArea::Changed().Subscribe(RefreshAll);
        return true;
    }();
    (void)followsArea;
    Live().push_back(this);
    CanvasRenderer::Install();
    Refresh();
}

void Canvas::OnDisabled() {
    std::erase(Live(), this);
}

}  // namespace qz::engine
