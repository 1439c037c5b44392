/*
 * Prepares a drawing test around the real renderer, builds canvases, a camera and widgets for it,
 * and compares what was drawn. The builders create objects in the current scene and return
 * references to the new components. A test then calls Frame, which runs the frame loop once and
 * reads the pixels back, and checks them with ScreenOf and Near.
 */
#include "tests/engine/ui/UiFixture.h"

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "tests/engine/text/TestFonts.h"

namespace qz::engine::testing {

void UiDrawTest::SetUp() {
    RenderTest::SetUp();
    // A skip in the base SetUp only returns from that function, so this one has to stop by itself
    // before it installs the renderer.
    if (IsSkipped()) return;
    FrameLoop::Shutdown();
    Time::Reset();
    Canvas::SetScreenSize(Vec2(screenSize));
    TextContent::SetDefaultFont(text::TestFonts::Body());
    RenderSystem::Install(renderer.get());
}

void UiDrawTest::TearDown() {
    FrameLoop::Shutdown();
    // Install was given a bare pointer, so it is taken back before the base class tears down.
    RenderSystem::Install(nullptr);
    TextContent::SetDefaultFont(nullptr);
    RenderTest::TearDown();
}

Canvas& UiDrawTest::OverlayCanvas(const char* name) {
    Object& o = Object::Create(name);
    o.SetLayer(5);
    return o.AddComponent<Canvas>();
}

Canvas& UiDrawTest::WorldCanvas(Vec2 size, float metresPerUnit, Vec3 position, const char* name) {
    Object& o = Object::Create(name);
    o.SetLayer(5);
    auto& canvas = o.AddComponent<Canvas>();
    canvas.mode = CanvasMode::World;
    canvas.SetWorldSize(size);
    o.GetTransform().SetLocalPositionAndRotation(position, Math::Identity);
    o.GetTransform().SetLocalScale(Vec3(metresPerUnit));
    return canvas;
}

Camera& UiDrawTest::MainCamera(Vec4 background) {
    Object& o = Object::Create("Main Camera");
    o.SetTag("MainCamera");
    auto& camera = o.AddComponent<Camera>();
    camera.backgroundColor = background;
    camera.fieldOfView = 60;
    camera.shadows = false;
    return camera;
}

Image& UiDrawTest::Panel(Object& parent, const char* name, Vec2 at, Vec2 size, Color color) {
    Object& o = Object::Create(name, &parent);
    AddRect(o).Place({0.5f, 0.5f}, size, at);
    auto& image = o.AddComponent<Image>();
    image.color = color;
    return image;
}

Label& UiDrawTest::Text(Object& parent, const char* name, Vec2 at, Vec2 size, std::string_view text,
                        float fontSize) {
    Object& o = Object::Create(name, &parent);
    AddRect(o).Place({0.5f, 0.5f}, size, at);
    auto& label = o.AddComponent<Label>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    return label;
}

Pixels UiDrawTest::Frame() {
    FrameLoop::RunFrame(1.0 / 60);  // draws in its render phase
    return ReadScreen();
}

IVec2 UiDrawTest::ScreenOf(const Canvas& canvas, Vec2 canvasPoint) const {
    Vec3 p = canvas.GetTransform().TransformPoint({canvasPoint.x, canvasPoint.y, 0});
    // Floor differs from a bare cast below zero: -0.5 gives -1, where the cast gives 0.
    return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
}

bool UiDrawTest::Near(glm::u8vec4 p, Color c, int tolerance) {
    // Alpha is not compared. A channel of 0.5 becomes 128, so the default tolerance accepts 104 to
    // 152.
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - int(std::lround(c[i] * 255))) > tolerance) return false;
    return true;
}

}  // namespace qz::engine::testing
