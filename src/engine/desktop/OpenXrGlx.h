// The headset session's link to the game's OpenGL context on X11. Kept apart so that Xlib's macros
// (None, Success, Cursor and the like) stay inside one source file.
#pragma once

#include <memory>

namespace qz::engine::desktop {

// The graphics binding for the GLX context current on this thread, ready to head a session's
// create-info chain. Throws DesktopError when no GLX context is current (no window, or a window that
// draws through EGL or without X11).
std::shared_ptr<const void> CurrentGlxBinding();

}  // namespace qz::engine::desktop
