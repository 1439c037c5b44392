// An OpenGL 3.3 core context with no window and no display server, for tests, screenshots and the
// tour. It draws only into textures; the screen target of a frame is a framebuffer of the chosen size.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace qz::engine {

class RenderTexture;

class HeadlessContext {
public:
    // Makes the context current. Throws with the reason when the machine offers none.
    explicit HeadlessContext(IVec2 screenSize = {1280, 720});
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    // The texture that stands in for the window; frames aimed at the screen draw into it.
    RenderTexture& Screen() { return *screen; }
    IVec2 ScreenSize() const { return size; }
    void Resize(IVec2 screenSize);

private:
    void* display = nullptr;
    void* context = nullptr;
    IVec2 size;
    std::shared_ptr<RenderTexture> screen;
};

}  // namespace qz::engine
