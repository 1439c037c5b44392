/*
 * Walks a spline evenly by measuring it first. The constructor samples the curve into a table of
 * running lengths; At searches that table to turn a share of the length into a segment and a
 * position within it, which OnSegment evaluates. The table fits only the points it was built from.
 */
#include "engine/tween/CatmullRomPath.h"

#include <algorithm>
#include <stdexcept>

namespace qz::engine {
namespace {

constexpr int SamplesPerSegment = 16;  // enough for an even pace on arcs of a few segments

}  // namespace

CatmullRomPath::CatmullRomPath(std::span<const Vec3> source) : points(source.begin(), source.end()) {
    if (points.size() < 4) {
        throw std::invalid_argument(
            "a path needs a control point at each end and two points to pass through");
    }
    // Four neighbouring points shape one segment, so six points give three segments and 49 table
    // entries.
    size_t segments = points.size() - 3;
    lengths.reserve(segments * SamplesPerSegment + 1);
    lengths.push_back(0.0f);
    Vec3 previous = points[1];
    for (size_t s = 0; s < segments; ++s) {
        for (int i = 1; i <= SamplesPerSegment; ++i) {
            Vec3 p = OnSegment(s, float(i) / SamplesPerSegment);
            lengths.push_back(lengths.back() + glm::length(p - previous));
            previous = p;
        }
    }
}

Vec3 CatmullRomPath::OnSegment(size_t segment, float u) const {
    const Vec3 &p0 = points[segment], &p1 = points[segment + 1], &p2 = points[segment + 2],
               &p3 = points[segment + 3];
    float u2 = u * u, u3 = u2 * u;
    return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

Vec3 CatmullRomPath::At(float t) const {
    t = Math::Clamp01(t);
    float total = lengths.back();
    size_t samples = lengths.size() - 1;
    float sample;
    if (total <= 0.0f) {
        sample = t * samples;  // all points in one place
    } else {
        float distance = t * total;
        size_t after = std::lower_bound(lengths.begin(), lengths.end(), distance) - lengths.begin();
        // Distance 0 finds entry 0, but the code below needs an entry on either side.
        after = std::clamp<size_t>(after, 1, samples);
        float span = lengths[after] - lengths[after - 1];
        float within = span > 0.0f ? (distance - lengths[after - 1]) / span : 0.0f;
        sample = float(after - 1) + within;
    }
    // With three segments the end is sample 48, and 48 / 16 = 3 is one too many; held to segment
    // 2, u becomes 1.
    size_t segment = std::min<size_t>(size_t(sample / SamplesPerSegment), points.size() - 4);
    float u = std::clamp(sample / SamplesPerSegment - float(segment), 0.0f, 1.0f);
    return OnSegment(segment, u);
}

}  // namespace qz::engine
