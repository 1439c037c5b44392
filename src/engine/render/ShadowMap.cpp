#include "engine/render/ShadowMap.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderMath.h"
#include "engine/render/Shader.h"

namespace qz::engine {
namespace {

constexpr size_t MaxBones = 96;  // as many as the shaders' palette holds

bool Casts(const DrawItem& item, const LightItem& light) {
    return item.castShadows && item.mesh && item.material && (light.cullingMask >> item.layer & 1u);
}

}  // namespace

ShadowMap::~ShadowMap() {
    Release();
}

void ShadowMap::Release() {
    if (framebuffer.Live()) glDeleteFramebuffers(1, &framebuffer.name);
    if (texture.Live()) glDeleteTextures(1, &texture.name);
    framebuffer = texture = {};
}

void ShadowMap::Create(int newResolution, bool soft) {
    Release();
    const uint32_t generation = GraphicsDevice::Generation();
    texture = framebuffer = {0, generation};
    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, newResolution, newResolution, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Filtering compares four depths a tap; on a CPU that nearly doubles a lit frame, so only soft
    // shadows have it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, soft ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, soft ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[] = {1, 1, 1, 1};  // beyond the map: lit
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &framebuffer.name);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.name);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture.name, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    resolution = newResolution;
    linear = soft;
    drawnHash = 0;
}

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
        if (!anyCaster) casters = item.bounds;
        casters.Encapsulate(item.bounds);
        anyCaster = true;
    }
    if (!anyCaster) return false;
    if (!texture.Live() || resolution != wantedResolution || linear != soft) Create(wantedResolution, soft);

    const Vec3 direction = Math::Normalized(light.direction);
    const Quat rotation =
        Math::LookRotation(direction, std::abs(direction.y) > 0.99f ? Math::Forward : Math::Up);
    Mat4 lightView, lightProjection;
    if (light.type == LightType::Spot) {
        lightView = View::LookFrom(light.position, rotation);
        lightProjection = View::Perspective(std::clamp(light.spotAngle, 1.0f, 170.0f), 1.0f,
                                            std::max(0.02f, light.range * 0.005f), light.range);
    } else {
        const float radius = std::max(glm::length(casters.Extents()), 0.01f);
        lightView = View::LookFrom(casters.Center() - direction * radius * 2.0f, rotation);
        lightProjection = glm::orthoLH_NO(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
    }
    const Mat4 lightViewProjection = lightProjection * lightView;
    matrix = Math::TRS(Vec3(0.5f), Math::Identity, Vec3(0.5f)) * lightViewProjection;
    texel = 1.0f / static_cast<float>(resolution);
    active = true;

    // Nothing moved: the map from before still holds.
    render::Hasher hash;
    hash.Add(lightIndex);
    hash.Add(light.type);
    hash.Add(light.position);
    hash.Add(light.direction);
    hash.Add(light.range);
    hash.Add(light.spotAngle);
    hash.Add(light.cullingMask);
    hash.Add(resolution);
    for (const DrawItem& item : frame.items) {
        if (!Casts(item, light)) continue;
        hash.Add(item.mesh);
        hash.Add(item.mesh->Version());
        hash.Add(item.subMesh);
        hash.Add(item.world);
        if (!item.bones.empty()) hash.Add(item.bones.data(), item.bones.size_bytes());
    }
    if (hash.value == drawnHash) return false;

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
    drawnHash = hash.value;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.name);
    glViewport(0, 0, resolution, resolution);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);  // keeps lit faces from shadowing themselves
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // thin things (meat, leaves) need both faces
    const auto planes = render::FrustumPlanes(lightViewProjection);
    for (const DrawItem& item : frame.items) {
        if (!Casts(item, light) || item.material->IsTransparent() || !render::Visible(planes, item.bounds))
            continue;
        const bool skinned = item.mesh->Skinned() && !item.bones.empty();
        const Shader& shader = *variants[skinned ? 1 : 0];
        glUseProgram(shader.Program());
        const auto& at = shader.Locations();
        glUniformMatrix4fv(at.viewProjection, 1, GL_FALSE, &lightViewProjection[0][0]);
        glUniformMatrix4fv(at.model, 1, GL_FALSE, &item.world[0][0]);
        if (skinned && at.bones >= 0) {
            glUniformMatrix4fv(at.bones, static_cast<GLsizei>(std::min(item.bones.size(), MaxBones)),
                               GL_FALSE, &item.bones[0][0][0]);
        }
        const_cast<Mesh*>(item.mesh)->Bind();
        triangles += item.mesh->DrawSubMesh(item.subMesh);
        ++drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    return true;
}

}  // namespace qz::engine
