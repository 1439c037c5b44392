// Turns the scene into frames: each frame, the live cameras (by depth) become views, the live renderers
// their items and the live lights its lights; other layers (the interface) add theirs through
// contributors. Installed with a renderer, it draws in the frame loop's render phase.
#pragma once

#include <functional>

#include "engine/render/Frame.h"

namespace qz::engine {

class Camera;
class FrameRenderer;

class RenderSystem {
public:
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
    // Adds the items of every drawing renderer and every live light.
    static void CollectScene(Frame& frame);
    // Builds and draws one frame now.
    static void RenderFrame();
    // Draws one camera now, enabled or not.
    static void RenderCamera(const Camera& camera);
    // The frame drawn last, for tools and tests.
    static const Frame& LastFrame();
};

}  // namespace qz::engine
