// Where a view draws: the screen (the window's framebuffer, or the headless stand-in), a render
// texture, or a texture that belongs to someone else, such as one eye's swapchain image.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Math.h"

namespace qz::engine {

class RenderTexture;

struct RenderTarget {
    enum class Kind { Screen, Texture, External };

    Kind kind = Kind::Screen;
    std::shared_ptr<RenderTexture> texture;  // Kind::Texture
    uint32_t externalTexture = 0;            // Kind::External: a GL texture name
    IVec2 externalSize{0, 0};

    static RenderTarget Screen() { return {}; }
    static RenderTarget ToTexture(std::shared_ptr<RenderTexture> target) {
        return {Kind::Texture, std::move(target), 0, {0, 0}};
    }
    static RenderTarget External(uint32_t glTexture, IVec2 size) {
        return {Kind::External, nullptr, glTexture, size};
    }

    IVec2 Size() const;

    // The framebuffer and size that "the screen" means this frame. The window sets it on every resize.
    static void SetScreen(uint32_t framebuffer, IVec2 size);
    static IVec2 ScreenSize();
    static uint32_t ScreenFramebuffer();
};

}  // namespace qz::engine
