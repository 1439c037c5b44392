// Draws the grill's close view and the fixed view with the game's own renderer and shaders, offscreen:
// `bake_glpreview ASSETS OUTPUT`. The materials are those the README gives, so the pictures show what
// the content will look like in the game; the charcoal gets its glow as a second, additive pass.
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "engine/render/Frame.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

using namespace qz::engine;
namespace fs = std::filesystem;

namespace {

// Gathers one frame and owns what its draw items point at. The items hold plain pointers to meshes
// and materials, so the scene has to live until the frame has been rendered.
class Scene {
public:
    explicit Scene(fs::path assets) : assets(std::move(assets)) {}

    // Loads a mesh on first use and hands out the same one afterwards. Each mesh has its own
    // allocation, so references stay good as the map grows. A failed read throws and leaves the
    // slot empty.
    const Mesh& MeshNamed(const std::string& name) {
        auto& slot = meshes[name];
        if (!slot) {
            std::string error;
            auto data = MeshFile::Read(assets / name, &error);
            if (!data) throw std::runtime_error(error);
            slot = std::make_unique<Mesh>(std::move(*data));
        }
        return *slot;
    }
    // Makes a new material on each call, even for a texture used before. The list keeps it alive,
    // and growing the list moves only the shared pointers, so references returned earlier still
    // hold.
    const Material& Lit(const std::string& texture, float smoothness = 0.3f, float specular = 0.15f) {
        auto material = Material::Create("lit");
        auto picture = Texture::LoadPng(assets / texture);
        if (!picture) throw std::runtime_error("cannot read " + texture);
        material->SetMainTexture(picture);
        material->SetFloat("_Smoothness", smoothness);
        material->SetFloat("_Specular", specular);
        materials.push_back(material);
        return *material;
    }
    const Material& Glow(const std::string& texture, Vec4 colour) {
        auto material = Material::Create("unlit");
        material->SetMainTexture(Texture::LoadPng(assets / texture));
        material->SetColor(colour);
        // The glow adds to the colours already there, so it must not write depth and belongs in
        // the transparent queue, after the solid surfaces.
        material->blend = BlendMode::Additive;
        material->depthWrite = false;
        material->queue = RenderQueue::Transparent;
        materials.push_back(material);
        return *material;
    }
    void Draw(const std::string& mesh, std::initializer_list<const Material*> slots,
              const Mat4& world = Mat4(1.0f)) {
        const Mesh& m = MeshNamed(mesh);
        for (uint32_t s = 0; s < m.SubMeshCount(); ++s) {
            DrawItem item;
            item.mesh = &m;
            item.subMesh = s;
            // A mesh with more parts than slots repeats the last slot: with one material, parts 0,
            // 1 and 2 all use it. At least one slot is needed, or the index would wrap round.
            item.material = *(slots.begin() + std::min<size_t>(s, slots.size() - 1));
            item.world = world;
            // Bounds go into the item in world space, so they have to follow the same transform as
            // the mesh.
            item.bounds = m.LocalBounds().Transformed(world);
            frame.items.push_back(item);
        }
    }

    // Open to the outside because Table adds its view and lights here directly; Draw adds only
    // items.
    Frame frame;

private:
    fs::path assets;
    std::map<std::string, std::unique_ptr<Mesh>> meshes;
    std::vector<std::shared_ptr<Material>> materials;
};

const char* Cuts[] = {"short_rib", "tongue", "loin", "skirt", "pork_belly"};
const float Smoothness[6] = {0.62f, 0.50f, 0.32f, 0.36f, 0.78f, 0.10f};
const float Specular[6] = {0.35f, 0.25f, 0.12f, 0.15f, 0.45f, 0.05f};

// Fills an empty scene: one view, two lights, then the items. Angles are in degrees, and `size`
// serves only for the aspect ratio.
void Table(Scene& s, Vec3 eye, float pitch, float fov, IVec2 size) {
    View view;
    view.name = "preview";
    view.position = eye;
    view.view = View::LookFrom(eye, Math::Euler(pitch, 0, 0));
    view.projection = View::Perspective(fov, float(size.x) / float(size.y), 0.05f, 50.0f);
    view.clearColor = {0.05f, 0.04f, 0.035f, 1};
    s.frame.views.push_back(view);
    s.frame.ambient = Vec3(0.32f, 0.27f, 0.24f);
    LightItem spot;
    spot.type = LightType::Spot;
    spot.position = {0.3f, 2.0f, -0.6f};
    spot.direction = Math::Normalized(Vec3(-0.3f, -2.0f, 0.6f));
    spot.color = Vec3(3.2f, 2.8f, 2.3f);
    spot.range = 6;
    spot.spotAngle = 70;
    spot.innerSpotAngle = 40;
    spot.shadows = true;
    s.frame.lights.push_back(spot);
    // This light sits just under the meat, which lies at -0.035, and its short range keeps the
    // orange light around the pot.
    LightItem coals;
    coals.position = {0, -0.05f, 0};
    coals.color = Vec3(0.9f, 0.35f, 0.1f);
    coals.range = 0.35f;
    s.frame.lights.push_back(coals);

    const Material& wood = s.Lit("table/table.png", 0.35f, 0.15f);
    s.Draw("table/table.mesh", {&wood});
    s.Draw("grill/pot.mesh", {&s.Lit("grill/pot.png", 0.2f, 0.05f), &s.Lit("grill/iron.png", 0.5f, 0.3f)});
    s.Draw("grill/charcoal.mesh", {&s.Lit("grill/charcoal.png", 0.1f, 0.05f)});
    // The same mesh in the same place as the line above, so the glow falls exactly on the lit
    // coals.
    s.Draw("grill/charcoal.mesh", {&s.Glow("grill/charcoal_glow.png", Vec4(1.6f, 1.2f, 1.0f, 1))});
    s.Draw("grill/grate.mesh", {&s.Lit("grill/iron.png", 0.4f, 0.3f)});
    for (int i = 0; i < 12; ++i) {
        // Twelve pieces show six looks twice while the cuts go round: piece 7 is cut 2, the loin,
        // in look 3.
        int cut = i % 5, level = i / 2;
        const Material& look = s.Lit(std::string("meat/") + Cuts[cut] + "_" + std::to_string(level) + ".png",
                                     Smoothness[level], Specular[level]);
        // Turning about 137.5 degrees per piece and growing with the square root spreads the
        // pieces evenly, without spokes. The radius runs from about 0.067 for the first piece to
        // 0.153 for the last.
        float a = i * 2.39996f, r = 0.045f + 0.11f * std::sqrt((i + 0.5f) / 12);
        s.Draw(std::string("meat/") + Cuts[cut] + ".mesh", {&look, &look},
               Math::TRS({r * std::sin(a), -0.035f, r * std::cos(a)}, Math::Euler(0, i * 47.0f, 0), Vec3(1)));
    }
    const Material& glaze = s.Lit("tableware/dark_glaze.png", 0.75f, 0.4f);
    s.Draw("tableware/meat_dish.mesh", {&glaze},
           Math::TRS({-0.56f, 0, -0.1f}, Math::Euler(0, 80, 0), Vec3(1)));
    const Material& porcelain = s.Lit("tableware/porcelain.png", 0.75f, 0.4f);
    s.Draw("tableware/plate.mesh", {&porcelain}, Math::TRS({0.56f, 0, 0.06f}, Math::Identity, Vec3(1)));
    s.Draw("tableware/sauce_cup.mesh", {&porcelain, &s.Lit("tableware/sauce.png", 0.9f, 0.5f)},
           Math::TRS({0.4f, 0, -0.27f}, Math::Identity, Vec3(1)));
}

}  // namespace

// Returns 2 for wrong arguments, 1 when something throws on the way, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ASSETS OUTPUT\n", argv[0]);
        return 2;
    }
    const fs::path assets = argv[1], output = argv[2];
    try {
        const IVec2 size{1280, 720};
        // The context comes first because shaders and renderer need one to work in; being declared
        // first, it is also destroyed last.
        HeadlessContext context(size);
        ShaderLibrary shaders(assets / "shaders");
        FrameRenderer renderer(shaders);
        fs::create_directories(output);
        struct Shot {
            const char* name;
            Vec3 eye;
            float pitch, fov;
        };
        // These cameras match the sheets "table" and "grate" in Preview.cpp, so the two renderers
        // can be compared picture by picture.
        for (const Shot& shot :
             {Shot{"gl_table", {0, 0.95f, -0.45f}, 65, 50}, Shot{"gl_grate", {0, 0.42f, -0.3f}, 52, 40}}) {
            // Each shot starts from a new scene, since Table only appends: reusing one would keep
            // the first view and draw items and lights twice. The price is that the assets load
            // again.
            Scene scene(assets);
            Table(scene, shot.eye, shot.pitch, shot.fov, size);
            renderer.Render(scene.frame);
            PngFile::Write(output / (std::string(shot.name) + ".png"), size.x, size.y,
                           context.Screen().ReadPixels());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
