/*
 * Asks GLX what is current on the calling thread, traces the context back to its frame-buffer
 * configuration and visual, and packs these into the structure OpenXR reads when a session is
 * created. The structure owns none of its handles, so the window and context have to outlive its
 * use.
 */
#include "engine/desktop/OpenXrGlx.h"

#include <X11/Xlib.h>
#include <epoxy/glx.h>

#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include "engine/desktop/DesktopError.h"

namespace qz::engine::desktop {

std::shared_ptr<const void> CurrentGlxBinding() {
    Display* display = glXGetCurrentDisplay();
    GLXContext context = glXGetCurrentContext();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !context || !drawable)
        throw DesktopError(
            "the headset needs the game's window to draw with OpenGL through GLX on an X11 display, "
            "and this window does not");

    // The frame-buffer configuration the context was made with, and its visual.
    int id = 0;
    glXQueryContext(display, context, GLX_FBCONFIG_ID, &id);
    // A context gives its configuration as an id, while the binding needs the handle. With an id
    // in the list, glXChooseFBConfig ignores other criteria and returns that one configuration.
    int wanted[] = {GLX_FBCONFIG_ID, id, 0};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
    if (!configs || count < 1) {
        if (configs) XFree(configs);
        throw DesktopError("the headset cannot find the frame-buffer configuration of the game's window");
    }
    GLXFBConfig config = configs[0];
    // Frees the array alone; the handle copied from it stays valid.
    XFree(configs);
    int visual = 0;
    glXGetFBConfigAttrib(display, config, GLX_VISUAL_ID, &visual);

    auto binding = std::make_shared<XrGraphicsBindingOpenGLXlibKHR>();
    *binding = {XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR,
                nullptr,
                display,
                uint32_t(visual),
                config,
                drawable,
                context};
    // Still deletes as the real type after the conversion to const void.
    return binding;
}

}  // namespace qz::engine::desktop
