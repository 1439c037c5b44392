// A light on a scene object: directional along the object's forward, or a point or spot light at its
// position. Only the layers in its culling mask receive it; one light a frame may cast the shadow.
#pragma once

#include <vector>

#include "engine/render/Frame.h"
#include "engine/scene/Component.h"

namespace qz::engine {

class Light : public Cloneable<Light> {
public:
    Light() = default;
    Light(const Light&) = default;
    ~Light() override;

    LightType type = LightType::Point;
    Vec4 color{1.0f};  // as chosen by eye; squared into linear light
    float intensity = 1.0f;
    float range = 10.0f;           // metres
    float spotAngle = 30.0f;       // the whole cone, degrees
    float innerSpotAngle = 21.0f;  // where the edge begins to fade
    uint32_t cullingMask = ~0u;
    bool shadows = false;
    float shadowStrength = 1.0f;

    LightItem ToItem() const;
    // Every enabled light on an active object.
    static const std::vector<Light*>& Live();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

// Light that comes from everywhere, for the whole scene. Baked light in vertex colours scales it.
struct RenderSettings {
    static inline Vec3 ambientLight{0.25f, 0.22f, 0.2f};  // linear
};

}  // namespace qz::engine
