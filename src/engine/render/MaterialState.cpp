// How a draw reaches the graphics state: the shader variant a material draws with, the fixed-function
// state it asks for, and the view's, the material's and the renderer's global values as the shader's
// uniforms and textures.
#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace qz::engine {
namespace {

// Disabled has an entry only to complete the switch; ApplyState turns the test off and does not
// ask for a function then.
GLenum DepthFunction(CompareFunction compare) {
    switch (compare) {
        case CompareFunction::Never: return GL_NEVER;
        case CompareFunction::Less: return GL_LESS;
        case CompareFunction::Equal: return GL_EQUAL;
        case CompareFunction::Greater: return GL_GREATER;
        case CompareFunction::NotEqual: return GL_NOTEQUAL;
        case CompareFunction::GreaterEqual: return GL_GEQUAL;
        case CompareFunction::Always: return GL_ALWAYS;
        case CompareFunction::LessEqual:
        case CompareFunction::Disabled: return GL_LEQUAL;
    }
    return GL_LEQUAL;
}

}  // namespace

// Finds the shader variant for a material, from the cache if possible and otherwise from the
// library. Returns null when the shader cannot be had, so callers must check. The two flags fill
// the low bits of the key: material 5, skinned and unshadowed, gets 5 * 4 + 2 = 22, and material 6
// starts at 24.
Shader* FrameRenderer::Resolve(const Material& material, bool skinned, bool shadowed) {
    // The variant a material needs changes only with its shader, keywords or these two flags.
    const uint64_t key = material.InstanceId() * 4 + (skinned ? 2 : 0) + (shadowed ? 1 : 0);
    auto cached = resolved.find(key);
    // The stored pointer is followed only after the library's generation is found unchanged; Live
    // then rejects a program from an earlier context.
    if (cached != resolved.end() && cached->second.revision == material.Revision() &&
        cached->second.library == shaders.Generation() && cached->second.shader->Live()) {
        return cached->second.shader;
    }
    const std::string& name = material.ShaderName();
    // Failure is remembered by name, so one broken variant also stops other variants of that
    // shader that are not cached yet.
    if (failedShaders.contains(name)) return nullptr;
    std::vector<std::string> defines = material.Keywords();
    // A shader that does not use a flag gets no define for it, so both settings of the flag ask
    // the library for the same variant.
    if (skinned && shaders.Uses(name, "SKINNED")) defines.push_back("SKINNED");
    if (shadowed && shaders.Uses(name, "SHADOWS")) defines.push_back("SHADOWS");
    try {
        Shader* shader = &shaders.Get(name, defines);
        // Cleared before the insertion, so the new entry survives; the dropped ones are simply
        // looked up again.
        if (resolved.size() > 4096) resolved.clear();  // materials come and go; keep the table small
        resolved[key] = {shader, material.Revision(), shaders.Generation()};
        return shader;
    } catch (const std::exception& error) {
        // One line per broken shader; its items are left out rather than stopping the frame.
        failedShaders.insert(name);
        Log::Error("{}", error.what());
        return nullptr;
    }
}

// Sends only the differences from `state`, which mirrors what OpenGL was last told. Code that
// changes blending, culling or depth directly has to bring `state` into line, or a needed call
// will be skipped here.
void FrameRenderer::ApplyState(const Material& material, bool flipWinding) {
    const int blend = static_cast<int>(material.blend);
    if (blend != state.blend) {
        state.blend = blend;
        switch (material.blend) {
            case BlendMode::Opaque: glDisable(GL_BLEND); break;
            case BlendMode::Alpha:
                glEnable(GL_BLEND);
                // Alpha has its own factors so that coverage adds up: source alpha 0.25 over 0.5
                // gives 0.25 + 0.5 * 0.75 = 0.625, where the colour factors would give 0.4375.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Premultiplied:
                glEnable(GL_BLEND);
                // The colour already contains its alpha, so the source is added unscaled.
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                // Light is added to the colour, and the target's alpha is kept.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case BlendMode::Multiply:
                glEnable(GL_BLEND);
                // The result is source times target, so 0.5 on 0.5 gives 0.25; the target's alpha
                // is kept.
                glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
                break;
        }
    }
    // Mode and winding are packed into one number, so a change of either is noticed: Front with
    // flipped winding is 1 * 2 + 1 = 3.
    const int cull = static_cast<int>(material.cull) * 2 + (flipWinding ? 1 : 0);
    if (cull != state.cull) {
        state.cull = cull;
        if (material.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(material.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
        // Set even with culling off, since gl_FrontFacing in a shader depends on it.
        glFrontFace(flipWinding ? GL_CCW : GL_CW);  // a mirroring matrix turns the winding around
    }
    const CompareFunction compare = material.EffectiveDepthTest();
    const int depthTest = static_cast<int>(compare);
    if (depthTest != state.depthTest) {
        state.depthTest = depthTest;
        // With the test disabled OpenGL writes no depth either, whatever depthWrite says.
        if (compare == CompareFunction::Disabled) {
            glDisable(GL_DEPTH_TEST);
        } else {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(DepthFunction(compare));
        }
    }
    const int depthWrite = material.depthWrite ? 1 : 0;
    if (depthWrite != state.depthWrite) {
        state.depthWrite = depthWrite;
        glDepthMask(material.depthWrite ? GL_TRUE : GL_FALSE);
    }
}

// Uploads what stays the same for a whole view. The glUniform calls act on the program in use, so
// the shader must be bound first; a negative location means the program lacks that uniform.
void FrameRenderer::SetViewValues(Shader& shader, const Frame& frame, const View& view, uint64_t serial,
                                  bool shadowed) {
    shader.viewSerial = serial;
    const auto& at = shader.Locations();
    // Column vectors are multiplied from the right, so the view matrix acts first and the
    // projection second.
    const Mat4 viewProjection = view.projection * view.view;
    if (at.viewProjection >= 0) glUniformMatrix4fv(at.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    if (at.view >= 0) glUniformMatrix4fv(at.view, 1, GL_FALSE, &view.view[0][0]);
    if (at.projection >= 0) glUniformMatrix4fv(at.projection, 1, GL_FALSE, &view.projection[0][0]);
    if (at.cameraPosition >= 0)
        glUniform3f(at.cameraPosition, view.position.x, view.position.y, view.position.z);
    if (at.ambient >= 0) glUniform3f(at.ambient, frame.ambient.r, frame.ambient.g, frame.ambient.b);
    if (at.time >= 0) glUniform1f(at.time, frame.time);
    if (at.exposure >= 0) glUniform1f(at.exposure, exposure);
    if (at.screenSize >= 0) {
        const IVec2 size = view.target.Size();
        glUniform2f(at.screenSize, static_cast<float>(size.x), static_cast<float>(size.y));
    }
    // A variant without the shadow matrix skips the texture binding as well.
    if (shadowed && at.shadowMatrix >= 0) {
        glUniformMatrix4fv(at.shadowMatrix, 1, GL_FALSE, &shadow.Matrix()[0][0]);
        if (at.shadowParams >= 0)
            glUniform4f(at.shadowParams, shadow.Texel(), quality.softShadows ? 1.0f : 0.0f, 0, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadow.Texture());
    }
}

// Fills every listed uniform from the first set that has it: the renderer's overrides, then the
// material, then the globals. The shader has to be in use, as for SetViewValues.
void FrameRenderer::ApplyValues(Shader& shader, const PropertySet& material, const PropertySet* overrides) {
    int unit = 2;
    for (const Shader::Uniform& uniform : shader.Uniforms()) {
        const PropertyValue* value = overrides ? overrides->Find(uniform.id) : nullptr;
        if (!value) value = material.Find(uniform.id);
        if (!value) value = globals.Find(uniform.id);
        if (uniform.textureUnit >= 0) {
            const auto* texture = value ? std::get_if<std::shared_ptr<Texture>>(value) : nullptr;
            // A null texture, or a value of another type, also ends up white, which leaves a
            // colour multiplied by it unchanged. A null override therefore hides the material's
            // texture instead of revealing it.
            Texture* bound = texture && *texture ? texture->get() : Texture::White().get();
            bound->Bind(uniform.textureUnit);
            unit = std::max(unit, uniform.textureUnit + 1);
            continue;
        }
        // Uniforms keep their value between draws, so one that nobody sets is written with its
        // initial value; otherwise the previous material's would remain.
        std::array<float, 16> numbers = uniform.initial;
        if (value) {
            if (const float* number = std::get_if<float>(value)) {
                // Only the first component is replaced: a float given to a vec4 leaves the initial
                // y, z and w.
                numbers[0] = *number;
            } else if (const Vec4* vector = std::get_if<Vec4>(value)) {
                std::memcpy(numbers.data(), &(*vector)[0], sizeof(Vec4));
            } else if (const Mat4* matrix = std::get_if<Mat4>(value)) {
                std::memcpy(numbers.data(), &(*matrix)[0][0], sizeof(Mat4));
            }
        }
        switch (uniform.type) {
            case GL_FLOAT: glUniform1f(uniform.location, numbers[0]); break;
            case GL_FLOAT_VEC2: glUniform2fv(uniform.location, 1, numbers.data()); break;
            case GL_FLOAT_VEC3: glUniform3fv(uniform.location, 1, numbers.data()); break;
            case GL_FLOAT_VEC4: glUniform4fv(uniform.location, 1, numbers.data()); break;
            case GL_FLOAT_MAT4: glUniformMatrix4fv(uniform.location, 1, GL_FALSE, numbers.data()); break;
            case GL_INT:
            // Material::SetInt stores integers as floats, so they are converted back here; a
            // fraction is cut off, 2.7 becoming 2.
            case GL_BOOL: glUniform1i(uniform.location, static_cast<int>(numbers[0])); break;
            default: break;
        }
    }
}

}  // namespace qz::engine
