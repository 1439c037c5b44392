/*
 * Keeps one record of the current context in variables that all the functions here share without a
 * lock. ContextCreated fills it once the version check passes, so a refused context leaves the old
 * record untouched. ContextLost clears only the flag, while GpuName::Live tests both flag and
 * number, so names from an old context stay dead when a new one arrives.
 */
#include "engine/render/GraphicsDevice.h"

#include <epoxy/gl.h>

#include <stdexcept>

#include "engine/core/Log.h"

namespace qz::engine::GraphicsDevice {
namespace {

bool current = false;
uint32_t generation = 0;
GraphicsCaps caps;

std::string GlString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    // glGetString returns null on failure, which std::string must not be built from.
    return text ? text : "";
}

}  // namespace

void ContextCreated() {
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
        throw std::runtime_error(fmt::format("OpenGL 3.3 is needed, and this context offers {}.{}",
                                             epoxy_gl_version() / 10, epoxy_gl_version() % 10));
    }
    current = true;
    ++generation;
    // Without this reset, a context lacking the anisotropy extension would keep the previous one's
    // limit.
    caps = {};
    caps.renderer = GlString(GL_RENDERER);
    caps.version = GlString(GL_VERSION);
    caps.software = caps.renderer.find("llvmpipe") != std::string::npos ||
                    caps.renderer.find("softpipe") != std::string::npos ||
                    caps.renderer.find("SwiftShader") != std::string::npos;
    caps.timerQueries = epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_timer_query");
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &caps.maxAnisotropy);
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &caps.maxTextureSize);
    Log::Info("OpenGL {} on {}{}", caps.version, caps.renderer, caps.software ? " (software)" : "");
}

void ContextLost() {
    current = false;
}

bool HasContext() {
    return current;
}

uint32_t Generation() {
    return generation;
}

const GraphicsCaps& Caps() {
    return caps;
}

}  // namespace qz::engine::GraphicsDevice
