#include "engine/ui/CanvasRenderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "engine/core/ScreenArea.h"
#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace qz::engine {
namespace {

const PropertyId ClipRect = ShaderProperty::Id("_ClipRect");
constexpr float Unbounded = 1e30f;

// A box in the canvas's plane: min x, min y, max x, max y.
struct Box {
    Vec4 v{Unbounded, Unbounded, -Unbounded, -Unbounded};

    static Box All() { return {{-Unbounded, -Unbounded, Unbounded, Unbounded}}; }
    bool Empty() const { return v.x >= v.z || v.y >= v.w; }
    void Add(Vec2 p) { v = {std::min(v.x, p.x), std::min(v.y, p.y), std::max(v.z, p.x), std::max(v.w, p.y)}; }
    Box Intersect(const Box& o) const {
        return {{std::max(v.x, o.v.x), std::max(v.y, o.v.y), std::min(v.z, o.v.z), std::min(v.w, o.v.w)}};
    }
    bool Overlaps(const Box& o) const { return v.x < o.v.z && o.v.x < v.z && v.y < o.v.w && o.v.y < v.w; }
    bool operator==(const Box&) const = default;
};

struct Batch {
    std::shared_ptr<Material> material;
    std::shared_ptr<Texture> texture;
    Box clip;
    std::vector<Box> boxes;  // of what it holds, to tell whether a later graphic may join it
    MeshData data;           // its share of the canvas's mesh
    PropertySet overrides;
};

struct CanvasState {
    Ref<Canvas> canvas;
    std::shared_ptr<Mesh> mesh;
    std::vector<Batch> batches;
    MeshData built;  // what the mesh holds
    uint64_t seen = 0;
    int drawItems = 0;
};

struct State {
    int contributor = 0;
    std::unordered_map<const Canvas*, CanvasState> canvases;
    std::vector<UiDrawPart> parts;
    CanvasRenderer::Stats stats;
    uint64_t frame = 0;
};

State& S() {
    static State state;
    return state;
}

Mat4 LocalMatrix(const Transform& t) {
    return Math::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
}

bool SameMesh(const MeshData& a, const MeshData& b) {
    auto same = [](const auto& x, const auto& y) {
        return x.size() == y.size() &&
               (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) == 0);
    };
    if (a.subMeshes.size() != b.subMeshes.size()) return false;
    for (size_t i = 0; i < a.subMeshes.size(); ++i)
        if (a.subMeshes[i].firstIndex != b.subMeshes[i].firstIndex ||
            a.subMeshes[i].indexCount != b.subMeshes[i].indexCount)
            return false;
    return same(a.positions, b.positions) && same(a.uvs, b.uvs) && same(a.colors, b.colors) &&
           same(a.normals, b.normals) && same(a.uv2, b.uv2) && same(a.indices, b.indices);
}

// Builds the batches of one canvas: walks its tree in draw order with the matrix into the canvas's
// space and the clipping box of the masks above.
class Builder {
public:
    Builder(std::vector<Batch>& batches, std::vector<UiDrawPart>& parts) : batches(batches), parts(parts) {}

    void Walk(Object& object, const Mat4& toCanvas, Box clip, bool root) {
        if (!object.ActiveInHierarchy()) return;
        if (!root)
            if (Canvas* nested = object.GetComponent<Canvas>(); nested && !nested->IsActiveAndEnabled())
                return;
        if (RectMask* mask = object.GetComponent<RectMask>(); mask && mask->IsActiveAndEnabled())
            if (RectTransform* rect = RectOf(object)) {
                Rect r = rect->GetRect();
                Box box;
                for (Vec2 corner : {r.Min(), r.Max(), Vec2(r.x, r.y + r.height), Vec2(r.x + r.width, r.y)})
                    box.Add(Vec2(toCanvas * Vec4(corner, 0.0f, 1.0f)));
                clip = clip.Intersect(box);
            }
        if (clip.Empty()) return;  // nothing below can show
        graphics.clear();
        object.GetComponents(graphics);
        for (Graphic* graphic : graphics)
            if (graphic->IsActiveAndEnabled()) Add(*graphic, toCanvas, clip);
        for (size_t i = 0; i < object.ChildCount(); ++i) {
            Object& child = object.Child(i);
            Walk(child, toCanvas * LocalMatrix(child.GetTransform()), clip, false);
        }
    }

private:
    void Add(Graphic& graphic, const Mat4& toCanvas, const Box& clip) {
        size_t count = graphic.CollectParts(parts);
        for (size_t p = 0; p < count; ++p) {
            UiDrawPart& part = parts[p];
            if (part.mesh.Empty()) continue;
            Box box;
            bool seen = false;
            for (UiVertex& v : part.mesh.vertices) {
                v.position = Vec3(toCanvas * Vec4(v.position, 1.0f));
                box.Add(Vec2(v.position));
                seen = seen || v.color.a > 0.0f || (v.shapeB.z > 0.0f && v.shapeB.w > 0.0f);
            }
            if (!seen || !box.Overlaps(clip)) continue;  // invisible, or clipped away whole
            std::shared_ptr<Material> material =
                part.material ? part.material : CanvasRenderer::DefaultMaterial(graphic.drawOverGeometry);
            // Clipping that cuts nothing off is left out, so that it does not split batches.
            Box used = clip.Intersect(box) == box ? Box::All() : clip;
            Batch& batch = Place(material, part.texture, used, box);
            Append(batch, part.mesh);
        }
    }

    // The batch a graphic joins: the last one with its look, when nothing drawn after that batch
    // overlaps the graphic; else a new one at the end.
    Batch& Place(const std::shared_ptr<Material>& material, const std::shared_ptr<Texture>& texture,
                 const Box& clip, const Box& box) {
        for (size_t i = batches.size(); i-- > 0;) {
            Batch& b = batches[i];
            if (b.material == material && b.texture == texture && b.clip == clip) {
                b.boxes.push_back(box);
                return b;
            }
            bool overlaps =
                std::any_of(b.boxes.begin(), b.boxes.end(), [&](const Box& o) { return o.Overlaps(box); });
            if (overlaps) break;
        }
        Batch& b = batches.emplace_back();
        b.material = material;
        b.texture = texture;
        b.clip = clip;
        b.boxes.push_back(box);
        return b;
    }

    static void Append(Batch& batch, const UiMesh& mesh) {
        MeshData& d = batch.data;
        auto base = static_cast<uint32_t>(d.positions.size());
        for (const UiVertex& v : mesh.vertices) {
            d.positions.push_back(v.position);
            d.uvs.push_back(v.uv);
            d.colors.push_back(v.color);
            d.normals.push_back(v.shapeA);
            d.uv2.push_back(v.shapeB);
        }
        for (uint32_t i : mesh.indices) d.indices.push_back(base + i);
    }

    std::vector<Batch>& batches;
    std::vector<UiDrawPart>& parts;
    std::vector<Graphic*> graphics;
};

// Lays the batches end to end in one mesh, one sub-mesh each.
MeshData Combine(const std::vector<Batch>& batches) {
    MeshData all;
    all.name = "Canvas";
    for (const Batch& b : batches) {
        auto base = static_cast<uint32_t>(all.positions.size());
        auto first = static_cast<uint32_t>(all.indices.size());
        all.positions.insert(all.positions.end(), b.data.positions.begin(), b.data.positions.end());
        all.uvs.insert(all.uvs.end(), b.data.uvs.begin(), b.data.uvs.end());
        all.colors.insert(all.colors.end(), b.data.colors.begin(), b.data.colors.end());
        all.normals.insert(all.normals.end(), b.data.normals.begin(), b.data.normals.end());
        all.uv2.insert(all.uv2.end(), b.data.uv2.begin(), b.data.uv2.end());
        for (uint32_t i : b.data.indices) all.indices.push_back(base + i);
        all.subMeshes.push_back({first, static_cast<uint32_t>(b.data.indices.size())});
    }
    all.RecalculateBounds();
    return all;
}

void BuildCanvas(CanvasState& state, Canvas& canvas) {
    State& s = S();
    Object& root = canvas.GetObject();
    if (RectTransform* rect = RectOf(root)) rect->ApplyLayout();
    state.batches.clear();
    Builder(state.batches, s.parts).Walk(root, Mat4(1.0f), Box::All(), true);
    for (Batch& b : state.batches) {
        b.overrides.Clear();
        if (b.texture) b.overrides.Set(MaterialProperty::MainTexture, b.texture);
        if (!(b.clip == Box::All())) b.overrides.Set(ClipRect, b.clip.v);
    }
    MeshData combined = Combine(state.batches);
    if (!state.mesh) {
        state.mesh = Mesh::Create(MeshData{}, true);
        state.built = {};
    }
    if (!SameMesh(combined, state.built)) {
        state.mesh->Replace(combined);
        state.built = std::move(combined);
        ++s.stats.uploads;
    }
}

}  // namespace

void CanvasRenderer::Install() {
    State& s = S();
    if (s.contributor == 0)
        s.contributor = RenderSystem::AddContributor([](Frame& frame) { Contribute(frame); });
}

std::shared_ptr<Material> CanvasRenderer::DefaultMaterial(bool overGeometry) {
    static const std::array<std::shared_ptr<Material>, 2> materials = [] {
        std::array<std::shared_ptr<Material>, 2> made;
        for (int i = 0; i < 2; ++i) {
            made[i] = Material::Create("ui", i ? "Interface (over geometry)" : "Interface");
            made[i]->blend = BlendMode::Alpha;
            made[i]->cull = CullMode::Off;  // a world canvas reads from its front whichever way it faces
            made[i]->depthWrite = false;
            made[i]->queue = RenderQueue::Transparent;
            // The depth comparison is a value of the material, so that copies can change it.
            made[i]->SetInt(MaterialProperty::DepthTest,
                            static_cast<int>(i ? CompareFunction::Always : CompareFunction::LessEqual));
        }
        return made;
    }();
    return materials[overGeometry ? 1 : 0];
}

const CanvasRenderer::Stats& CanvasRenderer::LastStats() {
    return S().stats;
}

int CanvasRenderer::DrawItemsOf(const Canvas& canvas) {
    State& s = S();
    auto found = s.canvases.find(&canvas);
    return found == s.canvases.end() || found->second.seen != s.frame ? 0 : found->second.drawItems;
}

void CanvasRenderer::Contribute(Frame& frame) {
    State& s = S();
    s.stats = {};
    ++s.frame;
    const std::vector<Canvas*> roots = Canvas::Roots();
    // The overlay's pixels are those its canvases are laid out in; the view stretches them over the
    // screen, so nothing is cut off should the two sizes ever differ.
    const Vec2 screen = glm::max(Canvas::ScreenSize(), Vec2(1.0f));
    int overlayView = -1;

    for (Canvas* canvas : roots) {
        CanvasState& state = s.canvases[canvas];
        if (state.canvas.Get() != canvas)
            state = CanvasState{Ref<Canvas>(canvas)};  // a new canvas at an old address
        state.seen = s.frame;
        BuildCanvas(state, *canvas);
        state.drawItems = 0;
        if (state.batches.empty()) continue;
        ++s.stats.canvases;

        const bool overlay = canvas->mode == CanvasMode::Overlay;
        if (overlay && overlayView < 0) {
            // One view over the screen's area in window pixels (the whole window unless a layout of
            // fixed shape leaves bars, where nothing of it shows), drawn after every 3D view.
            bool screenDrawn = std::any_of(frame.views.begin(), frame.views.end(), [](const View& v) {
                return v.target.kind == RenderTarget::Kind::Screen;
            });
            const Vec4 area = ScreenArea::PixelsIn(screen);
            View view;
            view.name = "Interface";
            view.position = {area.x + area.z * 0.5f, area.y + area.w * 0.5f, -1000.0f};
            view.view = View::LookFrom(view.position, Math::Identity);
            view.projection = View::Orthographic(area.w * 0.5f, area.z / area.w, 1.0f, 3000.0f);
            view.viewport = ScreenArea::FractionsIn(screen);
            view.clear = screenDrawn ? ClearMode::Depth : ClearMode::ColorAndDepth;
            view.clearColor = {0, 0, 0, 1};
            view.layerMask = 0;  // only the items that name it
            view.shadows = false;
            overlayView = static_cast<int>(frame.views.size());
            frame.views.push_back(view);
        }
        const Mat4& world = canvas->GetTransform().LocalToWorld();
        // One box for every item of a canvas, so that depth sorting keeps them in the order given;
        // on the overlay one box for every canvas, so that sorting order alone decides.
        Bounds bounds = overlay ? Bounds{Vec3(0, 0, -1), Vec3(screen.x, screen.y, 1)}
                                : state.built.bounds.Transformed(world);
        for (size_t i = 0; i < state.batches.size(); ++i) {
            Batch& b = state.batches[i];
            DrawItem item;
            item.mesh = state.mesh.get();
            item.subMesh = static_cast<uint32_t>(i);
            item.material = b.material.get();
            item.world = world;
            item.bounds = bounds;
            item.layer = canvas->GetObject().Layer();
            item.sortOrder = canvas->sortingOrder;
            item.overrides = b.overrides.Empty() ? nullptr : &b.overrides;
            item.castShadows = item.receiveShadows = false;
            item.onlyInView = overlay ? overlayView : -1;
            frame.items.push_back(item);
            ++state.drawItems;
        }
        s.stats.drawItems += state.drawItems;
    }
    // Canvases that are gone or hidden give their meshes back.
    std::erase_if(s.canvases, [&](const auto& entry) { return entry.second.seen != s.frame; });
}

}  // namespace qz::engine
