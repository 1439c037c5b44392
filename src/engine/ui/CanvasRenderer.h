// Turns every enabled root canvas into draw items each frame. Overlay canvases are drawn over the screen
// in a view of their own, in window pixels and at full resolution whatever the 3D render scale; world
// canvases are drawn in every 3D view that sees their layer. Within a canvas the hierarchy order is the
// draw order; canvases follow their sorting order. Graphics that share a texture and material are drawn
// together, moved forward past others where nothing they overlap lies between, so that a menu takes a
// handful of draw calls. A canvas's mesh is uploaded again only when what it shows has changed.
#pragma once

#include <memory>

namespace qz::engine {

class Material;
class Canvas;
struct Frame;

class CanvasRenderer {
public:
    // Registers the drawing with the render system once; canvases call it when they are enabled.
    static void Install();
    // Adds the interface's views and items to a frame (what the render system calls).
    static void Contribute(Frame& frame);

    struct Stats {
        int canvases = 0;
        int drawItems = 0;  // batches, over every canvas
        int uploads = 0;    // canvas meshes that changed this frame
    };
    static const Stats& LastStats();
    // The draw items one canvas made in the last frame; 0 for a canvas that was not drawn.
    static int DrawItemsOf(const Canvas& canvas);

    // The interface's own material, and its copy that draws over scene geometry.
    static std::shared_ptr<Material> DefaultMaterial(bool overGeometry = false);
};

}  // namespace qz::engine
