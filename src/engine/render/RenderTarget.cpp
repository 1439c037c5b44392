/*
 * Resolves the size of a target from its kind, with the screen's framebuffer and size kept as one
 * state for the whole program.
 */
#include "engine/render/RenderTarget.h"

#include "engine/core/ScreenArea.h"
#include "engine/render/Texture.h"

namespace qz::engine {
namespace {

uint32_t screenFramebuffer = 0;
// Reported as the screen size until SetScreen is first called.
IVec2 screenSize{1280, 720};

}  // namespace

IVec2 RenderTarget::Size() const {
    switch (kind) {
        case Kind::Screen: return screenSize;
        case Kind::Texture: return texture ? texture->Size() : IVec2(0);
        case Kind::External: return externalSize;
    }
    return screenSize;
}

void RenderTarget::SetScreen(uint32_t framebuffer, IVec2 size) {
    screenFramebuffer = framebuffer;
    screenSize = size;
    // ScreenArea is given the same size here, so the two change together.
    ScreenArea::SetWindowSize(Vec2(size));
}

IVec2 RenderTarget::ScreenSize() {
    return screenSize;
}

uint32_t RenderTarget::ScreenFramebuffer() {
    return screenFramebuffer;
}

}  // namespace qz::engine
