// Small pieces of arithmetic that the renderer's passes share: view frustums, box distances and a
// hash that notices when something that was drawn has changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

namespace qz::engine::render {

struct Plane {
    Vec3 normal;
    float distance;
};

inline std::array<Plane, 6> FrustumPlanes(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vec4 planes[6] = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                            row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    std::array<Plane, 6> result;
    for (int i = 0; i < 6; ++i) result[i] = {Vec3(planes[i]), planes[i].w};
    return result;
}

inline bool Visible(const std::array<Plane, 6>& planes, const Bounds& box) {
    for (const Plane& plane : planes) {
        const Vec3 far{plane.normal.x >= 0 ? box.max.x : box.min.x,
                       plane.normal.y >= 0 ? box.max.y : box.min.y,
                       plane.normal.z >= 0 ? box.max.z : box.min.z};
        if (glm::dot(plane.normal, far) + plane.distance < 0) return false;
    }
    return true;
}

inline float DistanceToBox(const Vec3& point, const Bounds& box) {
    const Vec3 closest = glm::clamp(point, box.min, box.max);
    return glm::length(point - closest);
}

// FNV-1a over raw bytes: enough to notice that a shadow caster or light moved.
struct Hasher {
    uint64_t value = 1469598103934665603ull;
    void Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    template <typename T>
    void Add(const T& plain) {
        Add(&plain, sizeof plain);
    }
};

}  // namespace qz::engine::render
