// What the renderer knows about the OpenGL context that is current: whether there is one, what it can
// do, and a generation number that changes with every new context, so that GPU objects made in an old
// one are known to be gone. Whoever makes or drops a context (the desktop window, the headless context)
// tells this class; nothing else here touches the machine.
#pragma once

#include <cstdint>
#include <string>

namespace qz::engine {

struct GraphicsCaps {
    std::string renderer;  // the driver's own name for the device
    std::string version;
    bool software = false;      // a CPU rasteriser: multisampling and anisotropy cost too much there
    bool timerQueries = false;  // GPU frame timing can be measured
    float maxAnisotropy = 1.0f;
    int maxTextureSize = 2048;
};

namespace GraphicsDevice {

// Call right after a context is made current; reads its capabilities. Throws when it is older than 3.3.
void ContextCreated();
// Call before the context is destroyed; GPU objects made in it are then treated as lost.
void ContextLost();

bool HasContext();
// Starts at 0 with no context; each new context gets a new number.
uint32_t Generation();
const GraphicsCaps& Caps();

}  // namespace GraphicsDevice

// The name of one GL object together with the context it belongs to.
struct GpuName {
    uint32_t name = 0;
    uint32_t generation = 0;

    // True while the object exists in the current context.
    bool Live() const {
        return name != 0 && generation == GraphicsDevice::Generation() && GraphicsDevice::HasContext();
    }
};

}  // namespace qz::engine
