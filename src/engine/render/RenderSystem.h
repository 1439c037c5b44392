// Turns the scene into frames: each frame, the live cameras (by depth) become views, the live renderers
// their items and the live lights its lights; other layers (the interface) add theirs through
// contributors. Installed with a renderer, it draws in the frame loop's render phase.
#pragma once

#include <filesystem>
#include <functional>

#include "engine/render/Frame.h"

namespace qz::engine {

class Camera;
class FrameRenderer;

class RenderSystem {
public:
    // For the window: on the context that is current (made known to GraphicsDevice here unless it
    // already is), compiles the shaders of the folder and draws every frame from now on. Throws with the
    // reason when it cannot. The window calls GraphicsDevice::ContextLost before dropping its context.
    static FrameRenderer& Start(const std::filesystem::path& shaderFolder);
    // Drops what Start made, while its context is still current.
    static void Stop();
    // Where the screen is this frame: the window's framebuffer (0) and its size in pixels.
    static void SetScreen(uint32_t framebuffer, IVec2 size);

    // Draws every frame with `renderer` from now on; null stops drawing (the game goes on).
    static void Install(FrameRenderer* renderer);
    static FrameRenderer* Current();
    // While paused (a minimised window) nothing is drawn, and nothing is built either.
    static void SetPaused(bool paused);
    static bool Paused();

    // Called after the scene has been collected, in the order added; a contributor may add views and
    // items. Returns an id for RemoveContributor.
    static int AddContributor(std::function<void(Frame&)> contributor);
    static void RemoveContributor(int id);

    // Fills `frame` with the views of every live camera and everything that draws.
    static void BuildFrame(Frame& frame);
    // Adds the items of every drawing renderer on a layer in `layerMask`, and every live light.
    static void CollectScene(Frame& frame, uint32_t layerMask = ~0u);
    // Builds and draws one frame now.
    static void RenderFrame();
    // Draws one camera now, enabled or not.
    static void RenderCamera(const Camera& camera);
    // The frame drawn last, for tools and tests.
    static const Frame& LastFrame();
};

}  // namespace qz::engine
