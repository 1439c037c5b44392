/*
 * Turns an object into a world canvas, reusing a Canvas already on it.
 */
#include "vr/scene/hud/VRHud.h"

#include "engine/scene/Object.h"

namespace qz::vr {

using namespace engine;

Canvas& MakeHudCanvas(Object& object, int sortingOrder) {
    object.SetLayer(UiLayer);
    AddRect(object);
    auto& canvas = object.GetOrAddComponent<Canvas>();
    canvas.mode = CanvasMode::World;
    canvas.sortingOrder = sortingOrder;
    canvas.SetWorldSize({1920, 1080});
    // The canvas comes out about 1.15 m wide and 0.65 m high.
    object.GetTransform().SetLocalScale(Vec3(0.0006f));
    return canvas;
}

}  // namespace qz::vr
