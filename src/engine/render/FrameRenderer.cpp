/*
 * Draws a frame: first the shadow map, then each view in turn. DrawView packs the lights, culls
 * and sorts the items into opaque, transparent and overlay lists, and draws them either straight
 * into the target or through scratch textures when render scale, bloom or the kept static picture
 * ask for it. DrawItemNow and Blit skip GL calls by remembering the last shader, material and
 * state, so code that changes these behind their back must reset that memory. A serial number for
 * each view tells a shader when its view values are out of date. Names of GL objects are stored
 * with the generation of the context that made them.
 */
#include "engine/render/FrameRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/ItemDraw.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderMath.h"
#include "engine/render/Texture.h"

namespace qz::engine {
namespace {

using render::DistanceToBox;
using render::FrustumPlanes;
using render::Hasher;
using render::Visible;

using Clock = std::chrono::steady_clock;

// Scratch texture slots: the bloom chain, then three a view (the scene, its kept static picture and
// that picture's large first draw).
constexpr size_t BloomSlotA = 0, BloomSlotB = 1, ViewSlotBase = 2, WarmUpSlot = 200;

// Turns fractions of the target into whole pixels: {0.5, 0, 0.5, 1} of 800 x 600 becomes {400, 0,
// 400, 600}. Width and height are at least 1, so a tiny viewport still gives a valid scratch
// texture size.
glm::ivec4 PixelRect(const Vec4& viewport, IVec2 size) {
    const int x = static_cast<int>(std::lround(viewport.x * size.x));
    const int y = static_cast<int>(std::lround(viewport.y * size.y));
    const int w = std::max(1, static_cast<int>(std::lround(viewport.z * size.x)));
    const int h = std::max(1, static_cast<int>(std::lround(viewport.w * size.y)));
    return {x, y, w, h};
}

// Values that change without the item knowing: a render texture is drawn into every frame.
bool ShowsRenderTexture(const PropertySet& values) {
    for (const auto& [id, value] : values.Entries()) {
        const auto* texture = std::get_if<std::shared_ptr<Texture>>(&value);
        // An empty texture pointer passes through the cast as null and counts as no render
        // texture.
        if (texture && dynamic_cast<const RenderTexture*>(texture->get())) return true;
    }
    return false;
}

// Adds the id and the value of each entry. A texture counts by its address and its version, so new
// contents in the same texture change the hash too; an empty texture pointer adds just its id.
void HashValues(Hasher& hash, const PropertySet& values) {
    for (const auto& [id, value] : values.Entries()) {
        hash.Add(id);
        if (const float* number = std::get_if<float>(&value)) hash.Add(*number);
        if (const Vec4* vector = std::get_if<Vec4>(&value)) hash.Add(*vector);
        if (const Mat4* matrix = std::get_if<Mat4>(&value)) hash.Add(*matrix);
        if (const auto* texture = std::get_if<std::shared_ptr<Texture>>(&value); texture && *texture) {
            hash.Add(texture->get());
            hash.Add((*texture)->Version());
        }
    }
}

}  // namespace

// Levels 0 and 1 draw no shadows and keep the static picture at its own size; 2 and 3 use a 1024
// shadow map; 4 and up use 2048 with soft shadows, multisampling and anisotropy. Whatever a branch
// does not set keeps the default of QualitySettings. DrawView gives an item at most four lights
// even where the level names more.
QualitySettings QualitySettings::ForLevel(int level) {
    QualitySettings settings;
    if (level <= 1) {
        settings.shadows = false;
        settings.staticSupersample = 1;
        settings.maxLightsPerObject = level <= 0 ? 2 : 3;
    } else if (level <= 3) {
        settings.shadowResolution = 1024;
        settings.maxLightsPerObject = 4;
    } else {
        settings.shadowResolution = 2048;
        settings.softShadows = true;
        settings.maxLightsPerObject = level >= 6 ? 8 : 6;
        settings.msaaSamples = level >= 6 ? 4 : 2;
        settings.anisotropy = level >= 6 ? 8.0f : 4.0f;
    }
    return settings;
}

// One visible item of the view being drawn. `item` points into the frame's own list, so an entry
// holds good only while that frame does. `lights` holds places in viewLights, not in frame.lights,
// filled from the front and ended by -1.
struct FrameRenderer::Prepared {
    const DrawItem* item;
    float distance;
    int queue;
    std::array<int, 4> lights;
};

// The framebuffer and depth buffer made around a colour texture that comes from outside. The
// texture is not deleted here, since it belongs to whoever handed it over.
struct FrameRenderer::ExternalTarget {
    uint32_t texture = 0;
    IVec2 size{0};
    GpuName framebuffer, depth;
    ~ExternalTarget() {
        if (framebuffer.Live()) glDeleteFramebuffers(1, &framebuffer.name);
        if (depth.Live()) glDeleteRenderbuffers(1, &depth.name);
    }
};

FrameRenderer::FrameRenderer(ShaderLibrary& shaders) : shaders(shaders), globals(ShaderProperty::Globals()) {
    SetQualityLevel(2);
}

FrameRenderer::~FrameRenderer() {
    for (GpuName& query : timerQueries) {
        if (query.Live()) glDeleteQueries(1, &query.name);
    }
    if (emptyVertexArray.Live()) glDeleteVertexArrays(1, &emptyVertexArray.name);
}

// Scale 1 is the ceiling, so views are never drawn larger than their place this way; DrawView
// treats 0.999 and above as full size.
void FrameRenderer::SetRenderScale(float scale) {
    renderScale = std::clamp(scale, 0.1f, 1.0f);
}

void FrameRenderer::SetQualityLevel(int level) {
    qualityLevel = std::clamp(level, 0, 6);
    quality = QualitySettings::ForLevel(qualityLevel);
    // A software driver gets neither multisampling nor anisotropy, whatever the level. This must
    // come before the line that hands the anisotropy on to the textures.
    if (GraphicsDevice::Caps().software) {
        quality.msaaSamples = 0;
        quality.anisotropy = 1.0f;
    }
    Texture::qualityAnisotropy = quality.anisotropy;
    shadow.Invalidate();
}

bool FrameRenderer::GpuTimingAvailable() const {
    return GraphicsDevice::Caps().timerQueries;
}

void FrameRenderer::QueuePrecompile() {
    pendingPrograms.clear();
    // What the first screens draw comes first, then the rest by name.
    const std::vector<std::string> available = shaders.Available();
    std::vector<std::string> names;
    for (const char* early : {"ui", "text_sdf", "blit", "unlit", "lit", "shadow", "particle", "line"}) {
        if (std::find(available.begin(), available.end(), early) != available.end())
            names.emplace_back(early);
    }
    for (const std::string& name : available) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    // A shader that knows both defines gives four entries: plain, SHADOWS, SKINNED and the two
    // together. One that knows neither gives one.
    for (const std::string& name : names) {
        pendingPrograms.push_back({name, {}});
        const bool shadows = shaders.Uses(name, "SHADOWS"), skinned = shaders.Uses(name, "SKINNED");
        if (shadows) pendingPrograms.push_back({name, {"SHADOWS"}});
        if (skinned) pendingPrograms.push_back({name, {"SKINNED"}});
        if (skinned && shadows) pendingPrograms.push_back({name, {"SKINNED", "SHADOWS"}});
    }
    std::reverse(pendingPrograms.begin(), pendingPrograms.end());  // taken from the back
}

// Compiles queued programs until the budget is used up and returns how many remain. The clock is
// read after each program, so even a budget of 0 compiles one and repeated calls always reach the
// end.
int FrameRenderer::PrecompileStep(double budgetMilliseconds) {
    if (pendingPrograms.empty()) return 0;
    const auto started = Clock::now();
    // The warm-up triangles land in a 4 x 4 scratch texture, so nothing shows on the screen.
    RenderTexture& target = Scratch(WarmUpSlot, {4, 4}, 16);
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    glViewport(0, 0, 4, 4);
    EnsureFullScreenTriangle();
    while (!pendingPrograms.empty()) {
        // Copies the entry: a reference would dangle once pop_back has removed it.
        const auto [name, defines] = pendingPrograms.back();
        pendingPrograms.pop_back();
        try {
            Shader& shader = shaders.Get(name, defines);
            // Software drivers finish a program at its first draw: draw one triangle now.
            glUseProgram(shader.Program());
            glBindVertexArray(emptyVertexArray.name);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++precompiled;
        } catch (const std::exception& error) {
            Log::Error("{}", error.what());
            // The entry has already left the queue, so a shader that fails does not hold up the
            // others.
            failedShaders.insert(name);
        }
        if (std::chrono::duration<double, std::milli>(Clock::now() - started).count() >= budgetMilliseconds)
            break;
    }
    // Waits for the warm-up draws to finish, so that their cost falls here and not in the next
    // frame.
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, RenderTarget::ScreenFramebuffer());
    glUseProgram(0);
    // The program was just unbound, so the next item drawn must bind its own again.
    lastShader = nullptr;
    lastMaterial = nullptr;
    return static_cast<int>(pendingPrograms.size());
}

// Compiles the whole queue in one go, under a budget too large to run out, and returns how many
// programs succeeded.
int FrameRenderer::Precompile() {
    QueuePrecompile();
    const int before = precompiled;
    PrecompileStep(1e12);
    return precompiled - before;
}

void FrameRenderer::EnsureFullScreenTriangle() {
    if (!emptyVertexArray.Live()) {
        emptyVertexArray = {0, GraphicsDevice::Generation()};
        glGenVertexArrays(1, &emptyVertexArray.name);
    }
}

// Returns the texture of a slot, made anew when the depth bits or the format differ and otherwise
// fitted to the size. A new texture loses the old picture, so callers that rely on kept contents
// must ask with the same depth each time. Growing the list leaves earlier references valid, as it
// holds pointers; asking for the same slot with another depth or format does not.
RenderTexture& FrameRenderer::Scratch(size_t slot, IVec2 size, int depthBits, bool hdr) {
    if (scratch.size() <= slot) scratch.resize(slot + 1);
    auto& texture = scratch[slot];
    const TextureFormat format = hdr ? TextureFormat::RGBA16F : TextureFormat::RGBA8;
    if (!texture || texture->DepthBits() != depthBits || texture->Format() != format) {
        texture = std::make_shared<RenderTexture>(size.x, size.y, depthBits, format);
        texture->name = "Scratch";
    }
    texture->Resize(size.x, size.y);
    texture->Create();
    return *texture;
}

// Tells with how many depth bits a scratch texture must be made so that its depth can be copied
// into the target, or 0 when the copy is not possible. OpenGL copies depth only between equal
// formats. The framebuffer must already be bound for drawing, since the questions below go to the
// bound one.
int FrameRenderer::CopyableDepth(const RenderTarget& target, uint32_t framebuffer) {
    if (target.kind == RenderTarget::Kind::Texture) return target.texture ? target.texture->DepthBits() : 0;
    if (target.kind == RenderTarget::Kind::External) return 24;  // the depth made for it in BindTarget
    // The screen: the window's own framebuffer keeps its format for the life of its context, so it is
    // asked once; a stand-in may be changed for another at any time, so it is asked each frame.
    const uint32_t generation = GraphicsDevice::Generation();
    if (framebuffer == 0 && windowDepth.generation == generation) return windowDepth.bits;
    GLint samples = 0, type = GL_NONE, depthSize = 0, stencilType = GL_NONE, stencilSize = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    // The window's own framebuffer names its buffers differently from one made by the program.
    const GLenum depth = framebuffer == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    const GLenum stencil = framebuffer == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, depth, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    // Asking for the size of an attachment that does not exist is a GL error, so its type is asked
    // first.
    if (type != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, depth,
                                              GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthSize);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencil, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &stencilType);
    if (stencilType != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencil,
                                              GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilSize);
    int bits = 0;
    // 24 bits of depth with 8 of stencil count as 32, without stencil as 24; any other stencil
    // size gives 0, as does a multisampled target.
    if (samples == 0 && depthSize == 24) bits = stencilSize == 8 ? 32 : stencilSize == 0 ? 24 : 0;
    if (samples == 0 && depthSize == 16 && stencilSize == 0) bits = 16;
    // A new context starts with `tried` false, so its first copy is checked again in DrawView.
    if (framebuffer == 0) windowDepth = {generation, bits, false};
    return bits;
}

// Binds the target for drawing and reading and returns its framebuffer. An external texture is
// looked up by name and size and gets a framebuffer with its own 24-bit depth the first time; a
// texture target without a texture falls back to the screen.
uint32_t FrameRenderer::BindTarget(const RenderTarget& target) {
    uint32_t framebuffer = RenderTarget::ScreenFramebuffer();
    if (target.kind == RenderTarget::Kind::Texture && target.texture) {
        framebuffer = target.texture->Framebuffer();
    } else if (target.kind == RenderTarget::Kind::External) {
        auto found = std::find_if(externals.begin(), externals.end(), [&](const auto& e) {
            return e->texture == target.externalTexture && e->size == target.externalSize &&
                   e->framebuffer.Live();
        });
        if (found == externals.end()) {
            // Swapchain images come and go with their session: keep a handful.
            if (externals.size() >= 8) externals.erase(externals.begin());
            // Entries hold their GL objects through unique_ptr, so shifting the list moves
            // pointers and does not run the destructor of an entry that stays.
            auto external = std::make_unique<ExternalTarget>();
            external->texture = target.externalTexture;
            external->size = target.externalSize;
            const uint32_t generation = GraphicsDevice::Generation();
            external->framebuffer = {0, generation};
            external->depth = {0, generation};
            glGenFramebuffers(1, &external->framebuffer.name);
            glGenRenderbuffers(1, &external->depth.name);
            glBindRenderbuffer(GL_RENDERBUFFER, external->depth.name);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target.externalSize.x,
                                  target.externalSize.y);
            glBindFramebuffer(GL_FRAMEBUFFER, external->framebuffer.name);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   target.externalTexture, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      external->depth.name);
            externals.push_back(std::move(external));
            // Adding to the list may have moved its storage, so the iterator is taken afresh.
            found = externals.end() - 1;
        }
        framebuffer = (*found)->framebuffer.name;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return framebuffer;
}

// Four queries are used in turn, because a result arrives some frames after its query ended.
// gpuMilliseconds therefore speaks of an earlier frame and keeps its value until another result is
// ready.
void FrameRenderer::BeginTiming() {
    if (!GpuTimingAvailable()) return;
    // Read the oldest query that has finished; never wait for one.
    for (int i = 0; i < 4; ++i) {
        GpuName& query = timerQueries[i];
        if (!timerPending[i] || !query.Live()) continue;
        GLint available = 0;
        glGetQueryObjectiv(query.name, GL_QUERY_RESULT_AVAILABLE, &available);
        if (available) {
            GLuint64 nanoseconds = 0;
            glGetQueryObjectui64v(query.name, GL_QUERY_RESULT, &nanoseconds);
            gpuMilliseconds = static_cast<double>(nanoseconds) / 1e6;
            timerPending[i] = false;
        }
    }
    GpuName& query = timerQueries[timerIndex];
    if (!query.Live()) {
        query = {0, GraphicsDevice::Generation()};
        glGenQueries(1, &query.name);
        timerPending[timerIndex] = false;
    }
    if (timerPending[timerIndex]) return;  // still in flight: skip timing this frame
    glBeginQuery(GL_TIME_ELAPSED, query.name);
    timerPending[timerIndex] = true;
}

void FrameRenderer::EndTiming() {
    if (!GpuTimingAvailable()) return;
    // BeginTiming may have skipped this frame, so GL itself is asked whether a query is running:
    // ending one that never began is an error. The index moves on only after a real end.
    GLint active = 0;
    glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &active);
    if (active == 0) return;
    glEndQuery(GL_TIME_ELAPSED);
    timerIndex = (timerIndex + 1) % 4;
}

// Without a context it leaves the stats at zero and draws nothing. The remembered shader, material
// and state are dropped first, since other code may have used GL since the last frame.
void FrameRenderer::Render(const Frame& frame) {
    const auto started = Clock::now();
    stats = {};
    if (!GraphicsDevice::HasContext()) return;
    BeginTiming();
    lastShader = nullptr;
    lastMaterial = nullptr;
    state = {};
    glFrontFace(GL_CW);  // our front faces wind clockwise
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);

    if (quality.shadows) {
        stats.shadowMapDrawn = shadow.Update(frame, quality.shadowResolution, quality.softShadows, shaders,
                                             stats.shadowTriangles, stats.shadowDrawCalls);
        stats.triangles += stats.shadowTriangles;
        stats.drawCalls += stats.shadowDrawCalls;
    } else {
        shadow.Deactivate();
    }
    // The shadow pass draws with programs and state of its own, so what was remembered no longer
    // holds.
    state = {};
    lastShader = nullptr;
    for (const View& view : frame.views) {
        // Totals taken before the view; the differences afterwards give the view's own share,
        // without the shadow pass.
        const int drawCalls = stats.drawCalls;
        const uint64_t triangles = stats.triangles;
        ++stats.views;
        DrawView(frame, view, ++viewSerial);
        if (const auto at = static_cast<size_t>(stats.views - 1); at < RenderStats::CountedViews) {
            stats.viewDrawCalls[at] = stats.drawCalls - drawCalls;
            stats.viewTriangles[at] = stats.triangles - triangles;
        }
    }

    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, RenderTarget::ScreenFramebuffer());
    EndTiming();
    glFlush();  // hands the frame to the driver now, so that its timing arrives without a wait
    stats.cpuMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

// Draws one view. `view` must be an element of frame.views, because its index is worked out from
// its address. There are three ways through: straight into the target; the kept static picture
// copied into the target with the moving items on top; or everything through a scratch texture
// that is then stretched into place.
void FrameRenderer::DrawView(const Frame& frame, const View& view, uint64_t serial) {
    const IVec2 targetSize = view.target.Size();
    if (targetSize.x <= 0 || targetSize.y <= 0) return;
    const glm::ivec4 rect = PixelRect(view.viewport, targetSize);
    const Mat4 viewProjection = view.projection * view.view;
    const auto planes = FrustumPlanes(viewProjection);
    const int thisView = static_cast<int>(&view - frame.views.data());

    // The lights this view can use, in the order the shaders receive them.
    std::array<int, MaxLights> lightSlots{};
    int lightCount = 0;
    const bool shadowed = shadow.Active() && view.shadows;
    // The first MaxLights lights whose mask shares a layer with the view are taken, in the order
    // of the frame; later ones are left out however near they are.
    for (size_t i = 0; i < frame.lights.size() && lightCount < MaxLights; ++i) {
        const LightItem& light = frame.lights[i];
        if (!(light.cullingMask & view.layerMask)) continue;
        // Packed so that the shader needs no branch on the kind of light: a directional light is a
        // light at infinity (w = 0) with no fall-off and a cone that lets everything through.
        const bool positional = light.type != LightType::Directional;
        const bool spot = light.type == LightType::Spot;
        // The default spot, 30 degrees with 20 inside, gives outer cos 15 = 0.966 and inner cos 10
        // = 0.985. For other lights -2 and -1 lie at or below any cosine. The added 0.001 keeps
        // inner above outer, so a fall-off between them has a width.
        const float outer = spot ? std::cos(0.5f * light.spotAngle * Math::Deg2Rad) : -2.0f;
        const float inner =
            spot ? std::max(std::cos(0.5f * std::min(light.innerSpotAngle, light.spotAngle) * Math::Deg2Rad),
                            outer + 0.001f)
                 : -1.0f;
        const float range = std::max(light.range, 0.001f);
        const bool casts = shadowed && static_cast<int>(i) == shadow.LightIndex();
        PackedLight& packed = viewLights[lightCount];
        packed.position =
            positional ? Vec4(light.position, 1.0f) : Vec4(-Math::Normalized(light.direction), 0.0f);
        packed.color = Vec4(light.color, positional ? 1.0f : 0.0f);
        packed.direction = Vec4(Math::Normalized(light.direction), outer);
        // A range of 10 is packed as 0.01. The second value carries the shadow strength and is
        // above zero only for the light that owns the shadow map, when this view shows shadows.
        packed.spot =
            Vec4(inner, casts ? light.shadowStrength : 0.0f, positional ? 1.0f / (range * range) : 0.0f, 0);
        // Remembers which light of the frame sits in this slot, for the mask and range tests of
        // the items below.
        lightSlots[lightCount++] = static_cast<int>(i);
    }

    // Kept between frames so that drawing allocates nothing once it has warmed up.
    auto& opaque = lists.opaque;
    auto& transparent = lists.transparent;
    auto& overlay = lists.overlay;
    opaque.clear();
    transparent.clear();
    overlay.clear();
    for (const DrawItem& item : frame.items) {
        // The layer is checked before it is used as a shift, since shifting a 32-bit mask by 32 or
        // more, or by a negative number, is undefined.
        if (!item.mesh || !item.material || item.layer < 0 || item.layer > 31) continue;
        if (item.onlyInView >= 0 ? item.onlyInView != thisView : !(view.layerMask >> item.layer & 1u))
            continue;
        if (!Visible(planes, item.bounds)) {
            ++stats.culled;
            continue;
        }
        Prepared prepared{
            &item, glm::length(item.bounds.Center() - view.position), item.material->queue, {-1, -1, -1, -1}};
        int chosen = 0;
        // Takes the first lights that reach the item, not the strongest: if slots 0, 2 and 5 fit,
        // the list becomes {0, 2, 5, -1}. A directional light has no range to test.
        for (int slot = 0; slot < lightCount && chosen < std::min(4, quality.maxLightsPerObject); ++slot) {
            const LightItem& light = frame.lights[lightSlots[slot]];
            if (!(light.cullingMask >> item.layer & 1u)) continue;
            if (light.type != LightType::Directional &&
                DistanceToBox(light.position, item.bounds) > light.range)
                continue;
            prepared.lights[chosen++] = slot;
        }
        if (prepared.queue >= RenderQueue::Overlay) {
            overlay.push_back(prepared);
        } else if (prepared.queue >= RenderQueue::Transparent) {
            transparent.push_back(prepared);
        } else {
            opaque.push_back(prepared);
        }
    }
    // Opaque front to back (less shading of hidden pixels), transparent and overlay back to front.
    // Equal keys keep the order in which the items were given.
    std::sort(opaque.begin(), opaque.end(), [](const Prepared& a, const Prepared& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.item->sortOrder != b.item->sortOrder) return a.item->sortOrder < b.item->sortOrder;
        if (a.distance != b.distance) return a.distance < b.distance;
        // std::sort does not keep equal elements in order. All items lie in one vector, so
        // comparing their addresses restores the order in which they were given.
        return a.item < b.item;
    });
    // The queue and then the sort order come before distance, so a higher sortOrder is drawn later
    // even when it lies farther away.
    auto backToFront = [](const Prepared& a, const Prepared& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.item->sortOrder != b.item->sortOrder) return a.item->sortOrder < b.item->sortOrder;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.item < b.item;
    };
    std::sort(transparent.begin(), transparent.end(), backToFront);
    // The overlay is laid out, not placed in depth: its order is the order it was given in.
    std::sort(overlay.begin(), overlay.end(), [](const Prepared& a, const Prepared& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.item->sortOrder != b.item->sortOrder) return a.item->sortOrder < b.item->sortOrder;
        return a.item < b.item;
    });

    const bool scaled = view.followsRenderScale && renderScale < 0.999f;

    // Static opaque items go into a picture of their own that is kept while nothing about them
    // changes; a camera that keeps moving stops using it for a while.
    const auto cacheIndex = static_cast<size_t>(thisView);
    // Caches go by the view's place in the frame. A view that changes place meets the cache of
    // another, whose hash will not match, and so draws its picture anew.
    if (staticCaches.size() <= cacheIndex) staticCaches.resize(cacheIndex + 1);
    StaticCache& cache = staticCaches[cacheIndex];
    bool useCache = view.cacheStatic;
    if (useCache && cache.suspended > 0) {
        // Each frame spent on the plain way uses up one step of the suspension.
        --cache.suspended;
        useCache = false;
    }
    auto& staticOpaque = lists.kept;
    staticOpaque.clear();
    if (useCache) {
        auto& moving = lists.moving;
        moving.clear();
        for (const Prepared& prepared : opaque) {
            const DrawItem& item = *prepared.item;
            // An item that shows a render texture is drawn each frame even when it is marked
            // static, whether the texture comes from its material or its overrides.
            const bool keep = item.isStatic && !ShowsRenderTexture(item.material->Values()) &&
                              !(item.overrides && ShowsRenderTexture(*item.overrides));
            (keep ? staticOpaque : moving).push_back(prepared);
        }
        // From here on `opaque` holds just what is not kept, still in sorted order. Any path that
        // does not use the kept picture must draw staticOpaque itself.
        std::swap(opaque, moving);
        // With nothing to keep, `opaque` still holds all its items and the view goes the ordinary
        // way.
        useCache = !staticOpaque.empty();
    }
    // Clears what the view asks for. A scratch texture is cleared in full even when the view asks
    // for nothing, as it still holds an earlier picture; its colour then starts at zero, alpha
    // included.
    auto clear = [&](bool offscreen) {
        GLbitfield bits = 0;
        if (view.clear == ClearMode::ColorAndDepth || offscreen) {
            const Vec4 color = view.clear == ClearMode::ColorAndDepth ? view.clearColor : Vec4(0.0f);
            glClearColor(color.r, color.g, color.b, color.a);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (view.clear != ClearMode::None || offscreen) bits |= GL_DEPTH_BUFFER_BIT;
        if (bits) {
            // glClear leaves depth alone while depth writes are off, so they are switched on, and
            // the remembered state is told.
            glDepthMask(GL_TRUE);
            state.depthWrite = 1;
            glClear(bits);
        }
    };

    if (!scaled && !view.bloom && !useCache) {
        BindTarget(view.target);
        glViewport(rect.x, rect.y, rect.z, rect.w);
        // The viewport does not limit glClear, the scissor does: without it the clear would wipe
        // the parts of other views that share the target.
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect.x, rect.y, rect.z, rect.w);
        clear(false);
        DrawList(frame, view, opaque, serial, shadowed);
        DrawList(frame, view, transparent, serial, shadowed);
        DrawList(frame, view, overlay, serial, shadowed);
        glDisable(GL_SCISSOR_TEST);
        return;
    }

    // The 3D part at its own size, then stretched into place; the overlay on top at full size. At full
    // size, without bloom, the kept picture is copied straight into the target with its depth and what
    // moves is drawn there: no copy of the whole view through a shader.
    const float scale = scaled ? renderScale : 1.0f;
    // A 1920 x 1080 view at scale 0.75 is drawn at 1440 x 810.
    const IVec2 size{std::max(1, static_cast<int>(std::lround(rect.z * scale))),
                     std::max(1, static_cast<int>(std::lround(rect.w * scale)))};
    // View 0 uses slots 2, 3 and 4, view 1 slots 5, 6 and 7, so no view overwrites the kept
    // picture of the one before it.
    const size_t slot = ViewSlotBase + 3 * static_cast<size_t>(stats.views - 1);
    glDisable(GL_SCISSOR_TEST);
    int directDepth = 0;
    bool refused = false;  // the window would not take the kept picture: this frame draws it all
    // The direct copy replaces both colour and depth of the target, so it needs a view that would
    // have cleared both. BindTarget runs first because CopyableDepth questions the bound
    // framebuffer.
    if (useCache && !scaled && !view.bloom && view.clear == ClearMode::ColorAndDepth)
        directDepth = CopyableDepth(view.target, BindTarget(view.target));
    if (useCache) {
        // Drawn once, the kept picture can afford more pixels: drawn larger and shrunk once into
        // place, which smooths the edges of the room as multisampling would, at no cost a frame.
        const int factor = std::clamp(quality.staticSupersample, 1, 4);
        // The kept texture takes the depth format of the target for a direct copy, or the 24 bits
        // of the scene texture for the long way.
        const int keptDepth = directDepth > 0 ? directDepth : 24;
        RenderTexture& kept = Scratch(slot + 1, size, keptDepth);
        // A view that moved by no more than the rounding of its matrices (a camera whose pose is worked
        // out again each frame) shows the same picture: the kept one is not drawn again for it.
        const auto near = [](const Mat4& a, const Mat4& b) {
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    if (std::abs(a[c][r] - b[c][r]) > 1e-5f) return false;
            return true;
        };
        // Compares with the matrices the picture was drawn with, not with those of the last frame,
        // so tiny steps cannot add up unseen: at 4e-6 a frame the third step reaches 1.2e-5 and
        // draws anew.
        const bool still = near(view.view, cache.view) && near(view.projection, cache.projection);
        // A still view is hashed with the old matrices, as a difference in the last bit would
        // otherwise change the hash.
        const uint64_t hash =
            StaticHash(frame, view, still ? cache.view : view.view,
                       still ? cache.projection : view.projection, staticOpaque, size * factor, lightCount);
        // Draws the static items into a band of rows. The viewport spans the whole texture and the
        // scissor cuts out the band, so the bands fit together into one picture. Shadowing is off:
        // a live shadow would stay behind in the kept picture after its caster had moved.
        const auto drawKept = [&](RenderTexture& into, int firstRow, int rows) {
            glBindFramebuffer(GL_FRAMEBUFFER, into.Framebuffer());
            glViewport(0, 0, into.Width(), into.Height());
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, firstRow, into.Width(), rows);
            clear(true);
            const uint64_t before = stats.triangles;
            DrawList(frame, view, staticOpaque, serial, false);
            stats.keptTriangles += stats.triangles - before;
            glDisable(GL_SCISSOR_TEST);
        };
        if (hash != cache.hash) {
            // New: at once at its own size, so that the frame that shows it first costs a quarter as
            // much; the larger picture follows a band a frame and takes its place once whole.
            drawKept(kept, 0, kept.Height());
            // Without a larger picture to draw, all bands count as done.
            cache.bandsDrawn = factor > 1 ? 0 : KeptBands;
            cache.hash = hash;
            cache.view = view.view;
            cache.projection = view.projection;
            ++stats.staticCacheDrawn;
            // Three new pictures without a matching frame in between mean that the view or its
            // items keep changing. The cache is emptied and left unused for 120 frames; this frame
            // still shows the picture just drawn.
            if (++cache.misses >= 3) {
                cache = {};
                cache.suspended = 120;
            }
        } else {
            cache.misses = 0;
            // Bands go on only in frames whose hash matches, so they all show the same scene. A
            // change before the last one starts again from band 0.
            if (cache.bandsDrawn < KeptBands) {
                RenderTexture& large = Scratch(slot + 2, size * factor, keptDepth);
                const int band = cache.bandsDrawn++;
                // Each band ends where the next begins, even when the height does not divide
                // evenly: 10 rows in, say, four bands split at 0, 2, 5, 7 and 10.
                const int from = large.Height() * band / KeptBands;
                drawKept(large, from, large.Height() * (band + 1) / KeptBands - from);
                if (cache.bandsDrawn == KeptBands) {
                    // Colour and depth go in two copies because OpenGL allows a linear filter for
                    // colour only. The depth keeps single samples, against which the moving items
                    // are then tested.
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, large.Framebuffer());
                    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept.Framebuffer());
                    glBlitFramebuffer(0, 0, large.Width(), large.Height(), 0, 0, size.x, size.y,
                                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
                    glBlitFramebuffer(0, 0, large.Width(), large.Height(), 0, 0, size.x, size.y,
                                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
                    large.Release();  // only needed again when the scene changes
                }
            }
        }
        ++stats.staticCacheUsed;
        if (directDepth > 0) {
            const uint32_t framebuffer = BindTarget(view.target);
            // A window's depth that reads like the kept picture's may still be stored otherwise: the
            // first copy into it is checked, and a refused one sends the window the long way for good.
            const bool firstIntoWindow = framebuffer == 0 && !windowDepth.tried;
            // Empties the errors left by earlier calls, so that the check after the copy sees only
            // its own.
            if (firstIntoWindow)
                while (glGetError() != GL_NO_ERROR) {
                }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, kept.Framebuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
            // Source and destination have the same size here, since this way is taken only at full
            // scale. The rows and columns outside `rect` stay as they are.
            glBlitFramebuffer(0, 0, size.x, size.y, rect.x, rect.y, rect.x + rect.z, rect.y + rect.w,
                              GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            if (firstIntoWindow) {
                windowDepth.tried = true;
                if (glGetError() != GL_NO_ERROR) {
                    // With 0 bits remembered, CopyableDepth sends this window the long way for as
                    // long as its context lives.
                    windowDepth.bits = directDepth = 0;
                    refused = true;
                    cache.hash = 0;  // kept again next frame, with the depth of the long way
                }
            }
        }
        if (directDepth > 0) {
            const uint32_t framebuffer = BindTarget(view.target);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glViewport(rect.x, rect.y, rect.z, rect.w);
            glEnable(GL_SCISSOR_TEST);
            glScissor(rect.x, rect.y, rect.z, rect.w);
            // These items are tested against the depth that was copied in, so static ones hide
            // them as if drawn in the same pass.
            DrawList(frame, view, opaque, serial, shadowed);
            DrawList(frame, view, transparent, serial, shadowed);
            if (!overlay.empty()) {
                // The overlay lies on top of the scene, so the depth under it is cleared, within
                // the scissor. The mask is set past the remembered state, which is why that is
                // reset next.
                glDepthMask(GL_TRUE);
                glClear(GL_DEPTH_BUFFER_BIT);
                state = {};
                // A new serial makes each shader take its view values again in DrawItemNow.
                DrawList(frame, view, overlay, ++viewSerial, shadowed);
            }
            glDisable(GL_SCISSOR_TEST);
            return;
        }
    }
    RenderTexture& scene = Scratch(slot, size, 24);
    if (useCache && !refused) {
        // Asks with the same 24 bits as above, so this is the picture already drawn and not a
        // fresh texture. The scene has the same depth format, as the copy of depth requires.
        RenderTexture& kept = Scratch(slot + 1, size, 24);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, kept.Framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene.Framebuffer());
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y,
                          GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, scene.Framebuffer());
        glViewport(0, 0, size.x, size.y);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, scene.Framebuffer());
        glViewport(0, 0, size.x, size.y);
        // Without a usable kept picture the scene starts from a clear.
        clear(true);
        // After a refusal the static items are in neither the target nor `opaque`, so they are
        // drawn here, this time with live shadows.
        if (refused) DrawList(frame, view, staticOpaque, serial, shadowed);
    }
    DrawList(frame, view, opaque, serial, shadowed);
    DrawList(frame, view, transparent, serial, shadowed);
    if (view.bloom) Bloom(scene);

    const uint32_t framebuffer = BindTarget(view.target);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.z, rect.w);
    // Without a clear the view is laid over what the target holds.
    const bool over = view.clear != ClearMode::ColorAndDepth;
    if (over) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Blit sets the viewport to the view's place, which stretches a scaled scene to full size.
    // With bloom, the blurred light is passed along as a second texture.
    Blit(scene, framebuffer, rect, view.bloom ? "bloom_composite" : "blit",
         view.bloom ? scratch[BloomSlotA].get() : nullptr);
    if (over) glDisable(GL_BLEND);
    if (!overlay.empty()) {
        // The overlay is drawn after the stretch and straight into the target, so it keeps full
        // resolution whatever the render scale.
        glViewport(rect.x, rect.y, rect.z, rect.w);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        state = {};
        DrawList(frame, view, overlay, ++viewSerial, shadowed);
    }
    glDisable(GL_SCISSOR_TEST);
}

uint64_t FrameRenderer::StaticHash(const Frame& frame, const View& view, const Mat4& viewMatrix,
                                   const Mat4& projection, const std::vector<Prepared>& items, IVec2 size,
                                   int lightCount) const {
    Hasher hash;
    hash.Add(GraphicsDevice::Generation());
    hash.Add(shaders.Generation());
    hash.Add(size);
    hash.Add(viewMatrix);
    hash.Add(projection);
    hash.Add(view.clearColor);
    hash.Add(view.clear);
    hash.Add(frame.ambient);
    hash.Add(exposure);
    hash.Add(qualityLevel);
    // Only the lights of this view are hashed; entries beyond lightCount may be left from an
    // earlier view.
    hash.Add(viewLights.data(), sizeof(PackedLight) * static_cast<size_t>(lightCount));
    HashValues(hash, globals);
    for (const Prepared& prepared : items) {
        const DrawItem& item = *prepared.item;
        hash.Add(item.mesh);
        // The address alone would miss a mesh or material that was changed in place, so versions
        // are added.
        hash.Add(item.mesh->Version());
        hash.Add(item.subMesh);
        hash.Add(item.material);
        hash.Add(item.material->Version());
        hash.Add(item.material->Revision());
        hash.Add(item.world);
        hash.Add(prepared.lights);
        HashValues(hash, item.material->Values());
        if (item.overrides) HashValues(hash, *item.overrides);
    }
    return hash.value;
}

// Draws `source` over a rectangle of the framebuffer with one large triangle. It changes depth,
// culling and program directly, so it forgets the remembered state and shader; the next item sets
// its own again.
void FrameRenderer::Blit(RenderTexture& source, uint32_t framebuffer, const glm::ivec4& rect,
                         const char* shaderName, RenderTexture* second) {
    Shader* shader = nullptr;
    try {
        shader = &shaders.Get(shaderName);
    } catch (const std::exception& error) {
        // insert reports whether the name is new, so a shader that keeps failing is logged once
        // and not each frame.
        if (failedShaders.insert(shaderName).second) Log::Error("{}", error.what());
        return;
    }
    EnsureFullScreenTriangle();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(rect.x, rect.y, rect.z, rect.w);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (state.blend != -2) glDisable(GL_BLEND);
    state = {};
    glUseProgram(shader->Program());
    lastShader = nullptr;
    // Smooths between pixels when the source is stretched to a larger rectangle.
    source.filter = FilterMode::Bilinear;
    source.Bind(0);
    const auto& at = shader->Locations();
    // A location of -1 means that the shader does not use the value. The four numbers are the size
    // of a texel and then the size of the texture.
    if (at.sourceTexel >= 0) {
        glUniform4f(at.sourceTexel, 1.0f / source.Width(), 1.0f / source.Height(), source.Width(),
                    source.Height());
    }
    static const PropertySet none;
    ApplyValues(*shader, none, nullptr);
    if (second) {
        second->Bind(2);
        glUniform1i(glGetUniformLocation(shader->Program(), "uBloom"), 2);
    }
    // The triangle has no vertex buffers, but a core profile still needs a vertex array bound to
    // draw.
    glBindVertexArray(emptyVertexArray.name);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_DEPTH_TEST);
}

// Leaves the blurred bright parts of the scene in BloomSlotA, where DrawView picks them up. The
// two textures are shared by all views, so each view must composite its result before the next one
// runs.
void FrameRenderer::Bloom(RenderTexture& scene) {
    // Half of a one-pixel side would be 0, hence the lower bound.
    const IVec2 half{std::max(1, scene.Width() / 2), std::max(1, scene.Height() / 2)};
    RenderTexture& a = Scratch(BloomSlotA, half, 0);
    RenderTexture& b = Scratch(BloomSlotB, half, 0);
    const float threshold = globals.GetFloat(ShaderProperty::Id("_BloomThreshold"), 0.8f);
    auto pass = [&](RenderTexture& from, RenderTexture& to, const char* name) {
        Blit(from, to.Framebuffer(), {0, 0, to.Width(), to.Height()}, name);
    };
    // Bright parts at half size, then a separable blur.
    if (Shader* extract = [&]() -> Shader* {
            try {
                return &shaders.Get("bloom_extract");
            } catch (...) {
                return nullptr;
            }
        }()) {
        // Uniform values belong to the program and last after it is unbound, so they can be set
        // here although Blit binds the program again. A failed load is passed over, as Blit
        // reports it.
        glUseProgram(extract->Program());
        glUniform1f(glGetUniformLocation(extract->Program(), "uThreshold"), threshold);
    }
    pass(scene, a, "bloom_extract");
    // The first round blurs along x from a into b, the second along y from b back into a, so the
    // result ends in a.
    for (Vec2 direction : {Vec2(1, 0), Vec2(0, 1)}) {
        RenderTexture& from = direction.x > 0 ? a : b;
        RenderTexture& to = direction.x > 0 ? b : a;
        try {
            Shader& blur = shaders.Get("bloom_blur");
            glUseProgram(blur.Program());
            glUniform2f(glGetUniformLocation(blur.Program(), "uDirection"), direction.x, direction.y);
        } catch (const std::exception& error) {
            if (failedShaders.insert("bloom_blur").second) Log::Error("{}", error.what());
            // Without the blur shader, a still holds the sharp bright parts, which the composite
            // then uses.
            return;
        }
        pass(from, to, "bloom_blur");
    }
}

void FrameRenderer::DrawList(const Frame& frame, const View& view, std::vector<Prepared>& list,
                             uint64_t serial, bool shadowed) {
    for (const Prepared& prepared : list) DrawItemNow(frame, view, prepared, serial, shadowed);
}

void FrameRenderer::DrawItemNow(const Frame& frame, const View& view, const Prepared& prepared,
                                uint64_t serial, bool shadowed) {
    const DrawItem& item = *prepared.item;
    const Material& material = *item.material;
    // The variant depends on the item as well as the material: skinned or not, with live shadows
    // or not. An item whose shader cannot be had is left out.
    Shader* shader = Resolve(material, render::IsSkinned(item), shadowed && item.receiveShadows);
    if (!shader) return;

    if (shader != lastShader) {
        glUseProgram(shader->Program());
        lastShader = shader;
        // Material values live in the program, so a new program needs them again even for the same
        // material.
        lastMaterial = nullptr;
    }
    // View values are sent once for each shader and serial, not for each item.
    if (shader->viewSerial != serial) SetViewValues(*shader, frame, view, serial, shadowed);
    const Mat3 linear(item.world);
    // A mirrored item, with scale (-1, 1, 1) for example, has a negative determinant and its
    // triangles wind the other way round.
    ApplyState(material, glm::determinant(linear) < 0);
    if (lastMaterial != &material || item.overrides) {
        ApplyValues(*shader, material.Values(), item.overrides);
        // Overrides leave values in the shader that are not the material's own. Forgetting the
        // material makes the next item send its values again.
        lastMaterial = item.overrides ? nullptr : &material;
    }
    const auto& at = shader->Locations();
    if (at.normalMatrix >= 0) {
        // The inverse transpose keeps normals at right angles to a surface that is scaled
        // unevenly: scale (2, 1, 1) gives (0.5, 1, 1).
        const Mat3 normal = glm::transpose(glm::inverse(linear));
        glUniformMatrix3fv(at.normalMatrix, 1, GL_FALSE, &normal[0][0]);
    }
    if (at.lightCount >= 0) {
        // The item's own lights in fixed places: the shader reads them without indexing by a variable.
        std::array<Vec4, 4> position{}, color{}, direction{}, spot{};
        int count = 0;
        for (int slot : prepared.lights) {
            // Slots are filled from the front, so the first -1 ends the list.
            if (slot < 0) break;
            const PackedLight& light = viewLights[slot];
            position[count] = light.position;
            color[count] = light.color;
            direction[count] = light.direction;
            spot[count] = light.spot;
            ++count;
        }
        glUniform1i(at.lightCount, count);
        // Only the filled places are sent; the count tells the shader how many hold for this item.
        if (count > 0) {
            glUniform4fv(at.lightPosition, count, &position[0][0]);
            glUniform4fv(at.lightColor, count, &color[0][0]);
            glUniform4fv(at.lightDirection, count, &direction[0][0]);
            glUniform4fv(at.lightSpot, count, &spot[0][0]);
        }
    }
    stats.triangles += render::DrawItemMesh(item, at);
    ++stats.drawCalls;
}

}  // namespace qz::engine
