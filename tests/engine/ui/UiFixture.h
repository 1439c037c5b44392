// Interface tests that draw: a headless context, the real renderer installed in the render system, a
// fresh scene, and helpers to build canvases and read back what the screen shows.
#pragma once

#include <optional>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "tests/engine/render/RenderFixture.h"

namespace qz::engine::testing {

class UiDrawTest : public RenderTest {
protected:
    UiDrawTest() { screenSize = {480, 270}; }
    void SetUp() override;
    void TearDown() override;

    // An overlay canvas at the 1920 x 1080 reference: a canvas unit is a quarter of a pixel here.
    Canvas& OverlayCanvas(const char* name = "Canvas");
    // A world canvas of the given size in canvas units, `metresPerUnit` large, at `position` with its
    // forward along +z (away from a camera at the origin that looks along +z).
    Canvas& WorldCanvas(Vec2 size, float metresPerUnit, Vec3 position, const char* name = "WorldCanvas");
    // A camera at the origin looking along +z, drawing to the screen.
    Camera& MainCamera(Vec4 background = {0, 0, 0, 1});

    Image& Panel(Object& parent, const char* name, Vec2 at, Vec2 size, Color color);
    Label& Text(Object& parent, const char* name, Vec2 at, Vec2 size, std::string_view text, float fontSize);

    // Builds and draws one frame through the render system and reads the screen.
    Pixels Frame();
    // Pixel where a canvas point of an overlay canvas lands.
    IVec2 ScreenOf(const Canvas& canvas, Vec2 canvasPoint) const;

    // The box around every pixel that `lit` accepts, as min x, min y, max x, max y.
    template <typename F>
    static std::optional<glm::ivec4> BoxOf(const Pixels& pixels, F&& lit) {
        std::optional<glm::ivec4> box;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x) {
                if (!lit(pixels.At(x, y))) continue;
                box = box ? glm::ivec4(glm::min(box->x, x), glm::min(box->y, y), glm::max(box->z, x),
                                       glm::max(box->w, y))
                          : glm::ivec4(x, y, x, y);
            }
        return box;
    }
    static bool Near(glm::u8vec4 p, Color c, int tolerance = 24);
};

}  // namespace qz::engine::testing
