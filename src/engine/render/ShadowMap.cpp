/*
 * Update works in stages: it picks the light, fits a camera to it, hashes what would be drawn, and
 * touches shaders and GL drawing only when the hash differs from the last one. Create builds two
 * depth targets of equal size and format, one for sampling and one that holds the static casters
 * and is only copied from. A stored hash of zero stands for nothing drawn, which is how Create and
 * Invalidate force a redraw. A GL context must be current throughout.
 */
#include "engine/render/ShadowMap.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/ItemDraw.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderMath.h"
#include "engine/render/Shader.h"

namespace qz::engine {
namespace {

// The shift binds tighter than the `&`, so this tests the bit of the item's layer. With mask 5
// (binary 101), layer 2 gives 5 >> 2 = 1 and casts; layer 1 gives 2, whose low bit is 0, and does
// not.
bool Casts(const DrawItem& item, const LightItem& light) {
    return item.castShadows && item.mesh && item.material && (light.cullingMask >> item.layer & 1u);
}

}  // namespace

ShadowMap::~ShadowMap() {
    Release();
}

void ShadowMap::Release() {
    // Names from a lost context are forgotten without a GL call, since the same numbers may belong
    // to other objects in the new one.
    for (GpuName* name : {&framebuffer, &staticFramebuffer})
        if (name->Live()) glDeleteFramebuffers(1, &name->name);
    for (GpuName* name : {&texture, &staticTexture})
        if (name->Live()) glDeleteTextures(1, &name->name);
    framebuffer = texture = staticFramebuffer = staticTexture = {};
}

void ShadowMap::Create(int newResolution, bool soft) {
    Release();
    const uint32_t generation = GraphicsDevice::Generation();
    auto depthTarget = [&](GpuName& depth, GpuName& target, bool sampled) {
        depth = target = {0, generation};
        glGenTextures(1, &depth.name);
        glBindTexture(GL_TEXTURE_2D, depth.name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, newResolution, newResolution, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // Filtering compares four depths a tap; on a CPU that nearly doubles a lit frame, so only soft
        // shadows have it.
        const GLint filter = sampled && soft ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float border[] = {1, 1, 1, 1};  // beyond the map: lit
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        // Only the map that shaders read compares depths: a lookup gives 1 where the reference
        // depth is at most the stored one. The static map is just a source for the blit.
        if (sampled) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        glGenFramebuffers(1, &target.name);
        glBindFramebuffer(GL_FRAMEBUFFER, target.name);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth.name, 0);
        // There is no colour attachment, and older GL versions call such a framebuffer incomplete
        // unless its draw and read buffers are off.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    };
    depthTarget(texture, framebuffer, true);
    depthTarget(staticTexture, staticFramebuffer, false);
    resolution = newResolution;
    linear = soft;
    // The new textures hold nothing, so both hashes must be forgotten or Update would take the old
    // pictures as still present.
    drawnHash = staticDrawnHash = 0;
}

// False does not mean there is no shadow: it is also returned when the map from before still
// holds, and then Active() is true. With no caster or a failed shader, lightIndex can name a light
// while active is false, so check Active() first.
bool ShadowMap::Update(const Frame& frame, int wantedResolution, bool soft, ShaderLibrary& shaders,
                       uint64_t& triangles, int& drawCalls) {
    active = false;
    lightIndex = -1;
    for (size_t i = 0; i < frame.lights.size(); ++i) {
        if (frame.lights[i].shadows && frame.lights[i].type != LightType::Point) {
            lightIndex = static_cast<int>(i);
            break;
        }
    }
    if (lightIndex < 0 || broken) return false;
    const LightItem& light = frame.lights[lightIndex];

    // The light's camera: a spot light's own cone, or a box around every caster for the sun.
    Bounds casters;
    bool anyCaster = false;
    for (const DrawItem& item : frame.items) {
        if (!Casts(item, light)) continue;
        // The first caster replaces the default box, so that whatever the default covers cannot
        // widen the result.
        if (!anyCaster) casters = item.bounds;
        casters.Encapsulate(item.bounds);
        anyCaster = true;
    }
    if (!anyCaster) return false;
    if (!texture.Live() || resolution != wantedResolution || linear != soft) Create(wantedResolution, soft);

    const Vec3 direction = Math::Normalized(light.direction);
    // A look rotation needs an up vector that is not parallel to the direction. A light pointing
    // straight down has y = -1, so Forward takes the place of Up.
    const Quat rotation =
        Math::LookRotation(direction, std::abs(direction.y) > 0.99f ? Math::Forward : Math::Up);
    Mat4 lightView, lightProjection;
    if (light.type == LightType::Spot) {
        lightView = View::LookFrom(light.position, rotation);
        // The near plane grows with the range to keep depth precision: a range of 10 gives 0.05,
        // while a range of 2 would give 0.01 and is raised to 0.02.
        lightProjection = View::Perspective(std::clamp(light.spotAngle, 1.0f, 170.0f), 1.0f,
                                            std::max(0.02f, light.range * 0.005f), light.range);
    } else {
        // The radius is that of a sphere around the casters' box, so the box fits whichever way
        // the light turns. With radius 10 the camera stands 20 back, the casters lie at depths 10
        // to 30, and the planes at 5 and 35 leave a margin on both sides.
        const float radius = std::max(glm::length(casters.Extents()), 0.01f);
        lightView = View::LookFrom(casters.Center() - direction * radius * 2.0f, rotation);
        lightProjection = glm::orthoLH_NO(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
    }
    const Mat4 lightViewProjection = lightProjection * lightView;
    // Scales and shifts clip space from -1..1 to the 0..1 of texture coordinates and depth: -1
    // becomes 0 and 1 becomes 1.
    matrix = Math::TRS(Vec3(0.5f), Math::Identity, Vec3(0.5f)) * lightViewProjection;
    texel = 1.0f / static_cast<float>(resolution);
    active = true;

    // The light and the static casters, then what moves: when nothing did, the map from before holds.
    render::Hasher staticHash;
    staticHash.Add(lightIndex);
    staticHash.Add(light.type);
    staticHash.Add(light.position);
    staticHash.Add(light.direction);
    staticHash.Add(light.range);
    staticHash.Add(light.spotAngle);
    staticHash.Add(light.cullingMask);
    staticHash.Add(resolution);
    // For a directional light the matrix depends on the bounds of moving casters too. When one of
    // them changes the overall box, the static picture no longer lines up and is drawn again as
    // well.
    staticHash.Add(matrix);
    render::Hasher movingHash;
    int statics = 0;
    for (const DrawItem& item : frame.items) {
        if (!Casts(item, light)) continue;
        render::Hasher& hash = item.isStatic ? staticHash : movingHash;
        statics += item.isStatic ? 1 : 0;
        hash.Add(item.mesh);
        // The version catches a mesh edited in place, whose pointer stays the same.
        hash.Add(item.mesh->Version());
        hash.Add(item.subMesh);
        hash.Add(item.world);
        if (!item.bones.empty()) hash.Add(item.bones.data(), item.bones.size_bytes());
    }
    render::Hasher whole;
    whole.Add(staticHash.value);
    whole.Add(movingHash.value);
    if (whole.value == drawnHash) return false;

    // Both variants are fetched before any GL state changes, so a failure leaves the state alone.
    // After one failure `broken` stays set for the life of this object, and the error is logged
    // once rather than every frame.
    Shader* variants[2] = {nullptr, nullptr};  // still, skinned
    try {
        variants[0] = &shaders.Get("shadow");
        const std::string skinning[] = {"SKINNED"};
        variants[1] = &shaders.Get("shadow", skinning);
    } catch (const std::exception& error) {
        Log::Error("{}", error.what());
        broken = true;
        active = false;
        return false;
    }
    drawnHash = whole.value;
    glViewport(0, 0, resolution, resolution);
    // Clears and blits obey the scissor, and depth clears obey the depth mask, so both are set
    // before either target is touched.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);  // keeps lit faces from shadowing themselves
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // thin things (meat, leaves) need both faces
    const auto planes = render::FrustumPlanes(lightViewProjection);
    auto drawCasters = [&](bool wantStatic) {
        uint64_t drawn = 0;
        for (const DrawItem& item : frame.items) {
            if (item.isStatic != wantStatic || !Casts(item, light) || item.material->IsTransparent() ||
                !render::Visible(planes, item.bounds))
                continue;
            const Shader& shader = *variants[render::IsSkinned(item) ? 1 : 0];
            glUseProgram(shader.Program());
            // Uniforms belong to a program, and items may alternate between the two variants, so
            // the matrix is set for each item.
            glUniformMatrix4fv(shader.Locations().viewProjection, 1, GL_FALSE, &lightViewProjection[0][0]);
            drawn += render::DrawItemMesh(item, shader.Locations());
            ++drawCalls;
        }
        triangles += drawn;
    };
    // When only moving casters changed, this hash still matches and the static draw is skipped.
    if (statics > 0 && staticHash.value != staticDrawnHash) {
        glBindFramebuffer(GL_FRAMEBUFFER, staticFramebuffer.name);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawCasters(true);
        staticDrawnHash = staticHash.value;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.name);
    if (statics > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, staticFramebuffer.name);
        // A depth blit needs matching depth formats and nearest filtering. It overwrites the whole
        // map, so this path needs no clear.
        glBlitFramebuffer(0, 0, resolution, resolution, 0, 0, resolution, resolution, GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.name);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // Moving casters are depth-tested against the copied static depths, so the nearer surface wins
    // as if all had been drawn together.
    drawCasters(false);
    // Only the polygon offset is put back. The framebuffer, viewport, blending and culling stay as
    // set here, so the caller must set its own before drawing.
    glDisable(GL_POLYGON_OFFSET_FILL);
    return true;
}

}  // namespace qz::engine
