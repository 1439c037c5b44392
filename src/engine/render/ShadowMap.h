// The one shadow of a frame: a depth picture seen from the first spot or directional light that casts
// shadows, drawn again only when that light or anything that casts a shadow has moved. What is static
// is drawn into a depth picture of its own, kept while it and the light stay as they are; a frame in
// which only moving casters changed starts from a copy of it and draws just those.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Frame.h"
#include "engine/render/GraphicsDevice.h"

namespace qz::engine {

class ShaderLibrary;

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Picks the frame's shadow light and draws the map when something changed; true when it drew.
    // `soft` filters four depth comparisons a tap. Adds what it drew to the counts.
    bool Update(const Frame& frame, int resolution, bool soft, ShaderLibrary& shaders, uint64_t& triangles,
                int& drawCalls);
    // Whether the last Update found a light to shadow with.
    bool Active() const { return active; }
    int LightIndex() const { return lightIndex; }  // in the frame's lights
    const Mat4& Matrix() const { return matrix; }  // world to map coordinates, 0 to 1
    float Texel() const { return texel; }
    uint32_t Texture() const { return texture.name; }
    void Invalidate() { drawnHash = staticDrawnHash = 0; }
    // No shadow this frame (the quality level has none).
    void Deactivate() {
        active = false;
        lightIndex = -1;
    }

private:
    void Create(int newResolution, bool soft);
    void Release();

    GpuName texture, framebuffer;
    GpuName staticTexture, staticFramebuffer;  // the static casters alone
    int resolution = 0;
    bool linear = false;
    bool active = false;
    bool broken = false;  // its shader failed; said once
    int lightIndex = -1;
    Mat4 matrix{1.0f};
    float texel = 0;
    uint64_t drawnHash = 0;
    uint64_t staticDrawnHash = 0;
};

}  // namespace qz::engine
