// Draws frames with OpenGL 3.3. For each frame the shadow map, when something that casts has moved;
// then for each view opaque items front to back, transparent ones back to front, and the overlay last.
// The 3D part of a view that follows the render scale is drawn smaller and stretched; its overlay
// items are drawn afterwards at full size. A view may keep its static items as a picture with depth
// and draw only what moves. Lighting and tone mapping happen in the material shaders, with no post
// pass unless a view asks for bloom.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/Frame.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/ShadowMap.h"

namespace qz::engine {

class RenderTexture;

// What a quality level turns on. Levels 0 to 6 exist; the game uses 1 (slow machines), 2 and 6.
struct QualitySettings {
    bool shadows = true;
    int shadowResolution = 1024;
    bool softShadows = false;
    int maxLightsPerObject = 4;
    int staticSupersample = 2;  // pixels a side for each one of a kept static picture
    int msaaSamples = 0;        // for the window; only honoured on real GPUs
    float anisotropy = 1.0f;    // only honoured on real GPUs

    static QualitySettings ForLevel(int level);
};

struct RenderStats {
    int views = 0;
    int drawCalls = 0;
    int culled = 0;
    uint64_t triangles = 0;  // every pass's, the shadow map's and the kept picture's included
    uint64_t shadowTriangles = 0;
    int shadowDrawCalls = 0;
    uint64_t keptTriangles = 0;  // drawn into a kept static picture this frame
    bool shadowMapDrawn = false;
    int staticCacheDrawn = 0;  // views whose kept static picture was drawn again this frame
    int staticCacheUsed = 0;   // views that drew from a kept static picture
    double cpuMilliseconds = 0;
    // The first few views' own share of the draw calls and triangles, by their place in the frame (a
    // headset's two eyes are views 0 and 1).
    static constexpr size_t CountedViews = 4;
    std::array<int, CountedViews> viewDrawCalls{};
    std::array<uint64_t, CountedViews> viewTriangles{};
};

class FrameRenderer {
public:
    static constexpr int MaxLights = 8;
    // A kept picture that is supersampled shows first at its own size, drawn at once; its larger
    // picture is then drawn in this many bands, one a frame, and takes its place once whole.
    static constexpr int KeptBands = 4;

    explicit FrameRenderer(ShaderLibrary& shaders);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Compiles every program of the shader folder (and the variants that frames will ask for) now, so
    // that the first frame that uses one does not stall. Returns the number compiled.
    int Precompile();
    // The same a little at a time, for a splash screen: QueuePrecompile, then each frame PrecompileStep
    // with the time it may take, until it returns 0 (the programs still to do). A program that a frame
    // needs before its turn is compiled when it is needed.
    void QueuePrecompile();
    int PrecompileStep(double budgetMilliseconds);

    void Render(const Frame& frame);

    // Values every shader may read when neither the item nor its material sets them.
    // (The same set as ShaderProperty::Globals: one for the process.)
    PropertySet& Globals() { return globals; }

    // The size of the 3D part of scaled views, 0.1 to 1.
    void SetRenderScale(float scale);
    float RenderScale() const { return renderScale; }
    void SetQualityLevel(int level);
    int QualityLevel() const { return qualityLevel; }
    const QualitySettings& Quality() const { return quality; }
    // Brightness before tone mapping.
    float exposure = 1.0f;

    // GPU time of a recent frame, in milliseconds; nothing until one is known or where the driver
    // cannot measure it (see GpuTimingAvailable).
    std::optional<double> GpuFrameMilliseconds() const { return gpuMilliseconds; }
    bool GpuTimingAvailable() const;
    const RenderStats& Stats() const { return stats; }
    ShaderLibrary& Shaders() { return shaders; }

private:
    struct Prepared;

    void BeginTiming();
    void EndTiming();
    void DrawView(const Frame& frame, const View& view, uint64_t serial);
    void DrawList(const Frame& frame, const View& view, std::vector<Prepared>& list, uint64_t serial,
                  bool shadowed);
    void DrawItemNow(const Frame& frame, const View& view, const Prepared& item, uint64_t serial,
                     bool shadowed);
    Shader* Resolve(const Material& material, bool skinned, bool shadowed);
    void ApplyState(const Material& material, bool flipWinding);
    void ApplyValues(Shader& shader, const PropertySet& material, const PropertySet* overrides);
    void SetViewValues(Shader& shader, const Frame& frame, const View& view, uint64_t serial, bool shadowed);
    void Blit(RenderTexture& source, uint32_t framebuffer, const glm::ivec4& rect, const char* shaderName,
              RenderTexture* second = nullptr);
    void Bloom(RenderTexture& scene);
    uint32_t BindTarget(const RenderTarget& target);
    RenderTexture& Scratch(size_t slot, IVec2 size, int depthBits, bool hdr = false);
    // The depth bits of a view's target, bound as `framebuffer`, in RenderTexture's terms (32 with
    // stencil) when a kept picture can be copied into it with its depth; 0 when it cannot (no depth,
    // multisampled).
    int CopyableDepth(const RenderTarget& target, uint32_t framebuffer);
    void EnsureFullScreenTriangle();

    ShaderLibrary& shaders;
    PropertySet& globals;
    float renderScale = 1.0f;
    int qualityLevel = 2;
    QualitySettings quality;
    RenderStats stats;
    uint64_t viewSerial = 0;

    // Fixed-function state as last set, to skip repeats.
    struct StateCache {
        int blend = -1, cull = -1, depthTest = -1, depthWrite = -1;
    } state;
    const Material* lastMaterial = nullptr;
    const Shader* lastShader = nullptr;

    struct PackedLight {
        Vec4 position, color, direction, spot;
    };
    std::array<PackedLight, MaxLights> viewLights{};  // the current view's lights, as shaders take them
    ShadowMap shadow;
    struct StaticCache {
        uint64_t hash = 0;
        int misses = 0;                     // redrawn in a row
        int suspended = 0;                  // frames to go without the cache after it kept missing
        Mat4 view{0.0f}, projection{0.0f};  // the matrices the kept picture was drawn with
        int bandsDrawn = 0;                 // of the larger picture, drawn a band a frame
    };
    std::vector<StaticCache> staticCaches;  // by the view's place in the frame
    struct Lists {
        std::vector<Prepared> opaque, transparent, overlay, kept, moving;
    };
    Lists lists;
    uint64_t StaticHash(const Frame& frame, const View& view, const Mat4& viewMatrix, const Mat4& projection,
                        const std::vector<Prepared>& items, IVec2 size, int lightCount) const;

    std::vector<std::shared_ptr<RenderTexture>> scratch;
    struct {
        uint32_t generation = 0;
        int bits = 0;
        bool tried = false;  // a kept picture has been copied into the window once
    } windowDepth;
    struct ExternalTarget;
    std::vector<std::unique_ptr<ExternalTarget>> externals;
    GpuName emptyVertexArray;

    std::array<GpuName, 4> timerQueries;
    std::array<bool, 4> timerPending{};
    int timerIndex = 0;
    std::optional<double> gpuMilliseconds;
    std::unordered_set<std::string> failedShaders;
    std::vector<std::pair<std::string, std::vector<std::string>>> pendingPrograms;
    int precompiled = 0;
    struct Resolved {
        Shader* shader = nullptr;
        uint32_t revision = 0;
        uint64_t library = 0;
    };
    std::unordered_map<uint64_t, Resolved> resolved;  // by material id and variant flags
};

}  // namespace qz::engine
