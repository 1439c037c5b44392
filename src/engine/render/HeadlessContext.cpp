/*
 * Starts an OpenGL context through EGL with no surface at all, then gives it a RenderTexture to
 * act as the screen. The constructor works in a strict order: display, API, context,
 * GraphicsDevice, screen texture. Each EGL step that fails throws a reason of its own. The
 * destructor undoes the work in reverse, but leaves the display running.
 */
#include "engine/render/HeadlessContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <stdexcept>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"

namespace qz::engine {

HeadlessContext::HeadlessContext(IVec2 screenSize) : size(screenSize) {
    // Mesa's surfaceless platform needs neither X nor a GPU.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        throw std::runtime_error("no headless OpenGL: EGL has no surfaceless platform here");
    }
    EGLDisplay eglDisplay =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (eglDisplay == EGL_NO_DISPLAY || !eglInitialize(eglDisplay, &major, &minor)) {
        throw std::runtime_error("no headless OpenGL: the surfaceless EGL display did not start");
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(eglDisplay);
        throw std::runtime_error("no headless OpenGL: EGL offers no desktop OpenGL");
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // No config is chosen, since nothing is drawn to an EGL surface; eglMakeCurrent gets none for
    // drawing or reading either.
    EGLContext eglContext = eglCreateContext(eglDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (eglContext == EGL_NO_CONTEXT ||
        !eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext)) {
        if (eglContext != EGL_NO_CONTEXT) eglDestroyContext(eglDisplay, eglContext);
        eglTerminate(eglDisplay);
        throw std::runtime_error("no headless OpenGL: no 3.3 core context could be made");
    }
    // The members are set only now: a constructor that throws never runs the destructor, so the
    // failures above clean up through the locals.
    display = eglDisplay;
    context = eglContext;
    GraphicsDevice::ContextCreated();
    // Comes after ContextCreated, because making the texture needs a current context that
    // GraphicsDevice knows about.
    Resize(size);
}

HeadlessContext::~HeadlessContext() {
    // Left to member destruction, the texture would go only after its context had been destroyed.
    screen.reset();
    // Another context may have been made current since; leave that one alone.
    if (eglGetCurrentContext() == context) {
        GraphicsDevice::ContextLost();
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    // The display stays initialised: it is shared by every context of the process.
    eglDestroyContext(display, context);
}

void HeadlessContext::Resize(IVec2 screenSize) {
    size = screenSize;
    // This is a new object, so a reference from an earlier Screen() call no longer names the
    // current screen, and the new framebuffer has to be passed to SetScreen again.
    screen = std::make_shared<RenderTexture>(size.x, size.y, 24);
    screen->name = "HeadlessScreen";
    screen->Create();
    RenderTarget::SetScreen(screen->Framebuffer(), size);
}

}  // namespace qz::engine
