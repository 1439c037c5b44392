#include "shell/app/AppOverlays.h"

#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "foundation/input/VirtualMouse.h"

namespace qz {
namespace {

// Turns the loading icon's charcoal while it is shown.
class LoadingSpinner : public engine::Component {
protected:
    void OnStep() override {
        angle = std::fmod(angle - 240.0f * engine::Time::Delta(engine::Clock::Real), 360.0f);
        GetTransform().SetLocalEulerAngles({0, 0, angle});
    }

private:
    float angle = 0;
};

}  // namespace

engine::Object& MakeLoadingIcon(engine::Object& parent) {
    engine::Object& icon = engine::Object::Create("Saveing", &parent);
    engine::Canvas& canvas = icon.AddComponent<engine::Canvas>();
    canvas.sortingOrder = 31000;
    engine::AddRect(icon);
    engine::Object& tile = engine::Object::Create("Tile", &icon);
    engine::AddRect(tile).Place({1, 0}, {96, 96}, {-40, 40}, {1, 0});
    engine::Image& back = tile.AddComponent<engine::Image>();
    back.color = engine::Color{0.11f, 0.08f, 0.07f, 0.9f};
    back.cornerRadius = 18;
    back.outlineWidth = 3;
    back.outlineColor = engine::Color{0.79f, 0.6f, 0.23f, 1};
    back.raycastTarget = false;
    engine::Object& coal = engine::Object::Create("Coal", &tile);
    engine::AddRect(coal).Place({0.5f, 0.5f}, {52, 52});
    engine::Image& glow = coal.AddComponent<engine::Image>();
    glow.color = engine::Color{0.93f, 0.42f, 0.16f, 1};
    glow.cornerRadius = 12;
    glow.outlineWidth = 5;
    glow.outlineColor = engine::Color{0.98f, 0.8f, 0.35f, 1};
    glow.raycastTarget = false;
    coal.AddComponent<LoadingSpinner>();
    icon.SetActive(false);
    return icon;
}

namespace {

// The pointer's picture: 128 pixels square with the tips 8 pixels in from its top left corner.
constexpr float PointerSize = 110;
constexpr engine::Vec2 PointerTip{8.0f / 128, 1 - 8.0f / 128};

}  // namespace

input::VirtualMouse& MakeVirtualMouse(engine::Object& parent) {
    engine::Object& root = engine::Object::Create("VirtualMouse", &parent);
    root.SetLayer(5);
    engine::AddRect(root);
    engine::EventSystem& events = root.AddComponent<engine::EventSystem>();
    events.SetEnabled(false);  // until a pad is used
    engine::Canvas& canvas = root.AddComponent<engine::Canvas>();
    canvas.sortingOrder = 32000;
    engine::Object& bounds = engine::Object::Create("Bounds", &root);
    engine::AddRect(bounds).Stretch();
    // A small rectangle centred on the tips, so that the clamp keeps them within a few pixels of the edge.
    engine::Object& cursor = engine::Object::Create("Cursor", &bounds);
    engine::AddRect(cursor).Place({0.5f, 0.5f}, {8, 8}, {0, 0});  // in the frame of the bounds' rectangle
    // The chosen pair's picture, its tips (8 pixels in from the picture's top left corner) on the point.
    engine::Object& sticks = engine::Object::Create("Chopsticks", &cursor);
    engine::Image& picture = sticks.AddComponent<engine::Image>();
    engine::AddRect(sticks).Place({0.5f, 0.5f}, {PointerSize, PointerSize}, {0, 0}, PointerTip);
    picture.raycastTarget = false;
    try {
        picture.sprite.texture = engine::LoadTextureNow("cursor/chopsticks_0_neutral.png");
        picture.sprite.textureSize = {static_cast<float>(picture.sprite.texture->Width()),
                                      static_cast<float>(picture.sprite.texture->Height())};
    } catch (const std::exception& error) {
        engine::Log::Warning("[SystemManager] the pointer has no picture: {}", error.what());
    }
    engine::Image* first = &picture;
    input::VirtualMouse& mouse = root.AddComponent<input::VirtualMouse>();
    mouse.cursorRect = engine::Ref<engine::RectTransform>(*engine::RectOf(cursor));
    mouse.boundaries = engine::Ref<engine::RectTransform>(*engine::RectOf(bounds));
    mouse.cursorObject = engine::Ref<engine::Object>(cursor);
    mouse.imageCursor = engine::Ref<engine::Image>(*first);
    return mouse;
}

}  // namespace qz
