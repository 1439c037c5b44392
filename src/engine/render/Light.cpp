/*
 * Keeps a list of enabled lights and turns each into a plain LightItem. The enable and disable
 * hooks maintain the list, which holds bare pointers and owns nothing.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/scene/Transform.h"

namespace qz::engine {
namespace {

std::vector<Light*>& Registry() {
    static std::vector<Light*> live;
    return live;
}

}  // namespace

LightItem Light::ToItem() const {
    const Transform& transform = GetTransform();
    LightItem item;
    item.type = type;
    item.position = transform.Position();
    item.direction = transform.Forward();
    // Squared per channel, then scaled: 0.5 at intensity 2 gives 0.25 * 2 = 0.5.
    item.color = Vec3(color) * Vec3(color) * intensity;
    item.range = range;
    item.spotAngle = spotAngle;
    item.innerSpotAngle = innerSpotAngle;
    item.cullingMask = cullingMask;
    item.shadows = shadows;
    item.shadowStrength = shadowStrength;
    return item;
}

const std::vector<Light*>& Light::Live() {
    return Registry();
}

void Light::OnEnabled() {
    auto& live = Registry();
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void Light::OnDisabled() {
    std::erase(Registry(), this);
}

Light::~Light() {
    // A light destroyed while still listed would leave a dangling pointer.
    std::erase(Registry(), this);
}

}  // namespace qz::engine
