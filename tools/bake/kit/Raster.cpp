/*
 * Draws triangles into linear colour, depth and coverage buffers and converts them into a picture
 * at the end. Draw moves vertices into the camera's space, clips them and passes triangles to
 * Raster, which tests depth and calls Shade for each visible pixel. SetCamera has to come before
 * Draw, and Background too, because it overwrites colour. The buffers are filled only by the
 * constructor, so a fresh picture takes a new Rasteriser.
 */
#include "tools/bake/kit/Raster.h"

#include <algorithm>
#include <cmath>

namespace qz::bake {

namespace {
// Nearest view depth kept by clipping. It must stay above zero, because projection divides by
// depth.
constexpr float Near = 0.005f;
}

Rasteriser::Rasteriser(int w, int h)
    : width(w),
      height(h),
      colour(static_cast<size_t>(w) * h, Vec3(0)),
      depth(static_cast<size_t>(w) * h, 1e30f),
      covered(static_cast<size_t>(w) * h, 0) {}

// Builds a basis with x right, y up and z into the picture. The target must differ from the
// position, or there is no direction to normalise.
void Rasteriser::SetCamera(Vec3 position, Vec3 target, float verticalFov) {
    eye = position;
    forward = glm::normalize(target - position);
    right = engine::Math::Normalized(glm::cross(Vec3(0, 1, 0), forward));
    // Looking straight up or down leaves no horizontal cross product, so a fixed right axis stands
    // in.
    if (right == Vec3(0)) right = Vec3(1, 0, 0);
    up = glm::cross(forward, right);
    tanHalf = std::tan(verticalFov * 0.5f * engine::Math::Deg2Rad);
}

void Rasteriser::Background(Vec3 top, Vec3 bottom) {
    for (int y = 0; y < height; ++y) {
        Vec3 c = Mix(top, bottom, static_cast<float>(y) / std::max(1, height - 1));
        // The gradient is mixed in stored colours and then squared, to match the linear buffer.
        c *= c;
        for (int x = 0; x < width; ++x) colour[static_cast<size_t>(y) * width + x] = c;
    }
}

void Rasteriser::Draw(const MeshData& mesh, const Mat4& transform, std::span<const Material> slots) {
    // The inverse transpose keeps normals perpendicular to surfaces under uneven scaling; the
    // transform must be invertible.
    engine::Mat3 normalMatrix = glm::transpose(glm::inverse(engine::Mat3(transform)));
    // A mirroring transform reverses the winding. Swapping two corners below restores it, so
    // Raster does not discard the front faces.
    bool mirrored = glm::determinant(engine::Mat3(transform)) < 0;
    std::vector<Vert> verts(mesh.positions.size());
    for (size_t i = 0; i < verts.size(); ++i) {
        Vert& v = verts[i];
        v.world = Vec3(transform * Vec4(mesh.positions[i], 1));
        Vec3 d = v.world - eye;
        v.view = Vec3(glm::dot(d, right), glm::dot(d, up), glm::dot(d, forward));
        v.normal =
            mesh.normals.empty() ? Vec3(0, 1, 0) : engine::Math::Normalized(normalMatrix * mesh.normals[i]);
        v.uv = mesh.uvs.empty() ? Vec2(0) : mesh.uvs[i];
        v.colour = mesh.colors.empty() ? Vec4(1) : mesh.colors[i];
    }
    std::vector<engine::SubMesh> subs = mesh.subMeshes;
    if (subs.empty()) subs.push_back({0, static_cast<uint32_t>(mesh.indices.size())});
    for (size_t s = 0; s < subs.size(); ++s) {
        // Submeshes beyond the last slot reuse it, and an empty list gives the default material.
        const Material& m = slots.empty() ? Material{} : slots[std::min(s, slots.size() - 1)];
        for (uint32_t t = subs[s].firstIndex; t + 2 < subs[s].firstIndex + subs[s].indexCount; t += 3) {
            Vert tri[3] = {verts[mesh.indices[t]], verts[mesh.indices[t + (mirrored ? 2 : 1)]],
                           verts[mesh.indices[t + (mirrored ? 1 : 2)]]};
            // Clip against the near plane; a triangle becomes at most a quad.
            Vert poly[4];
            int count = 0;
            for (int k = 0; k < 3; ++k) {
                const Vert &p = tri[k], &q = tri[(k + 1) % 3];
                // Corners in front of the plane are kept, and each edge that crosses it adds a
                // point: one corner in front yields a triangle, two yield a quad, none yields
                // nothing.
                bool pin = p.view.z >= Near, qin = q.view.z >= Near;
                if (pin) poly[count++] = p;
                if (pin != qin && count < 4) {
                    // Depths of -0.005 and 0.015 give f = 0.01 / 0.02 = 0.5. Plain mixing is right
                    // here because perspective has not been applied yet.
                    float f = (Near - p.view.z) / (q.view.z - p.view.z);
                    Vert r;
                    r.view = glm::mix(p.view, q.view, f);
                    r.world = glm::mix(p.world, q.world, f);
                    r.normal = glm::mix(p.normal, q.normal, f);
                    r.uv = glm::mix(p.uv, q.uv, f);
                    r.colour = glm::mix(p.colour, q.colour, f);
                    poly[count++] = r;
                }
            }
            // Splits the clipped polygon into a fan around its first point, which keeps the
            // winding.
            for (int k = 1; k + 1 < count; ++k) Raster(poly[0], poly[k], poly[k + 1], m);
        }
    }
}

void Rasteriser::Raster(const Vert& a, const Vert& b, const Vert& c, const Material& m) {
    float aspect = static_cast<float>(width) / height;
    auto project = [&](const Vert& v) {
        float sx = v.view.x / (v.view.z * tanHalf * aspect), sy = v.view.y / (v.view.z * tanHalf);
        return Vec2((sx * 0.5f + 0.5f) * width, (0.5f - sy * 0.5f) * height);
    };
    Vec2 p0 = project(a), p1 = project(b), p2 = project(c);
    auto edge = [](Vec2 p, Vec2 q, Vec2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    float area = edge(p0, p1, p2);
    // This also drops triangles with no area, so the division by area below has a positive
    // divisor.
    if (area <= 0) return;  // a back face: fronts wind clockwise on screen
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x}))));
    int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y}))));
    int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))));
    float iz0 = 1 / a.view.z, iz1 = 1 / b.view.z, iz2 = 1 / c.view.z;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            Vec2 p(x + 0.5f, y + 0.5f);
            float w0 = edge(p1, p2, p), w1 = edge(p2, p0, p), w2 = edge(p0, p1, p);
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            w0 /= area, w1 /= area, w2 /= area;
            // Across the screen 1/z varies linearly, while z does not. Halfway between depths 1
            // and 3, iz is 0.667 and z is 1.5, not 2.
            float iz = w0 * iz0 + w1 * iz1 + w2 * iz2;
            float z = 1 / iz;
            size_t at = static_cast<size_t>(y) * width + x;
            // At equal depth the surface drawn first stays.
            if (z >= depth[at]) continue;
            if (m.opacity >= 1) depth[at] = z;
            covered[at] = 1;
            // Perspective-correct weights, which sum to 1. In the halfway case above they are 0.75
            // for the near corner and 0.25 for the far one.
            float q0 = w0 * iz0 * z, q1 = w1 * iz1 * z, q2 = w2 * iz2 * z;
            Vert v;
            v.world = a.world * q0 + b.world * q1 + c.world * q2;
            v.normal = a.normal * q0 + b.normal * q1 + c.normal * q2;
            v.uv = a.uv * q0 + b.uv * q1 + c.uv * q2;
            v.colour = a.colour * q0 + b.colour * q1 + c.colour * q2;
            colour[at] = m.opacity >= 1 ? Shade(v, m) : glm::mix(colour[at], Shade(v, m), m.opacity);
        }
}

Vec3 Rasteriser::Shade(const Vert& v, const Material& m) const {
    Vec4 texel = m.texture ? m.texture->Sample(v.uv, m.wrap) : Vec4(1);
    // The game's shaders treat stored colours as having a gamma of 2.
    auto linear = [](Vec3 c) { return c * c; };
    // Texture, tint and vertex colour multiply as stored values before squaring, so a tint of 0.5
    // leaves a quarter of the linear light.
    Vec3 albedo = linear(Vec3(texel) * m.tint * Vec3(v.colour));
    if (m.unlit) return albedo;
    float ao = v.colour.a;
    Vec3 n = engine::Math::Normalized(v.normal);
    Vec3 toEye = engine::Math::Normalized(eye - v.world);
    // Turns the normal toward the viewer, so interpolated normals that tip away at a silhouette
    // are still lit from the visible side.
    if (glm::dot(n, toEye) < 0) n = -n;
    Vec3 l = glm::normalize(keyDirection);
    float diffuse = std::max(0.0f, glm::dot(n, l));
    // As the game's surface shader: occlusion scales the ambient term only.
    Vec3 light = ambient * ao + keyColour * diffuse;
    Vec3 h = engine::Math::Normalized(l + toEye);
    // Smoothness 0 gives an exponent of 2, 0.3 gives 16 and 1 gives 2048, so the highlight
    // tightens quickly.
    float power = std::exp2(1.0f + 10.0f * m.smoothness);
    // The diffuse factor removes the highlight where the surface faces away from the key light.
    float spec = std::pow(std::max(0.0f, glm::dot(n, h)), power) * m.specular * diffuse;
    Vec3 extra(0);
    for (const PointLight& p : points) {
        Vec3 d = p.position - v.world;
        float dist = glm::length(d);
        // Falls to zero at the range, which must not be 0; squaring leaves a quarter at half the
        // range.
        float fall = std::max(0.0f, 1 - dist / p.range);
        fall *= fall;
        Vec3 pl = d / std::max(dist, 1e-6f);
        extra += p.colour * fall * std::max(0.0f, glm::dot(n, pl));
    }
    // Point lights add diffuse light only, without a highlight and without the baked occlusion.
    Vec3 out = albedo * (light + extra) + keyColour * spec;
    if (m.glowMask)
        out += m.glow * linear(Vec3(m.glowMask->Sample(v.uv, m.wrap)));
    else
        out += m.glow;
    return out;
}

Image Rasteriser::Result(bool coverageAlpha) const {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The game's filmic curve, then back to stored colours.
            Vec3 c = glm::max(colour[static_cast<size_t>(y) * width + x] * exposure, Vec3(0));
            // Compresses bright values into [0, 1]: a linear 1 becomes 2.54 / 3.16 = 0.80, stored
            // as about 0.90 after the square root.
            c = glm::clamp((c * (2.51f * c + 0.03f)) / (c * (2.43f * c + 0.59f) + 0.14f), Vec3(0), Vec3(1));
            float alpha = coverageAlpha ? covered[static_cast<size_t>(y) * width + x] : 1.0f;
            // Colour is premultiplied by alpha, so with coverageAlpha the background becomes fully
            // zero where nothing was drawn.
            image.At(x, y) = Vec4(glm::sqrt(c) * alpha, alpha);
        }
    return image;
}

}  // namespace qz::bake
