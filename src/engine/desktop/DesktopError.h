// What stops the desktop from starting: no display, no window, no OpenGL 3.3. The message is written
// for the player and says what to do.
#pragma once

#include <stdexcept>

namespace qz::engine::desktop {

class DesktopError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace qz::engine::desktop
