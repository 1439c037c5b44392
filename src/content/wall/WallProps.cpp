/*
 * Assembles the headset's wall displays from mesh files and registers each under its address. The
 * models are built by functions that run when a template is instantiated, while the poster icons'
 * material comes from a maker that configures a texture and wraps it in an asset. Parts get no
 * positions here, so their places come from the meshes.
 */
#include "content/wall/WallProps.h"

#include "content/Models.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Template.h"
#include "vr/scene/wall/VRMaterialAsset.h"

namespace qz::content {

using namespace engine;

namespace {

const Surface DarkPlastic{"common/white.png", {0.09f, 0.085f, 0.08f, 1}, 0.45f, 0.2f};
const Surface Glass{"common/white.png", {0.02f, 0.022f, 0.026f, 1}, 0.9f, 0.5f};
const Surface Cable{"common/white.png", {0.05f, 0.05f, 0.05f, 1}, 0.3f, 0.1f};
const Surface Lacquer{
    "common/white.png", {0.16f, 0.04f, 0.03f, 1}, 0.7f, 0.35f};  // the board's red-black case
const Surface Brass{"room/metal.png", {0.95f, 0.72f, 0.35f, 1}, 0.6f, 0.45f};
const Surface Pipe{"room/metal.png", {0.55f, 0.55f, 0.55f, 1}, 0.4f, 0.25f};
const Surface FrameWood{"wall/frame_wood.png", Vec4(1.0f), 0.35f, 0.12f};
const Surface Paper{"wall/paper.png", Vec4(1.0f), 0.1f, 0.04f};
const Surface Twine{"common/white.png", {0.62f, 0.5f, 0.34f, 1}, 0.1f, 0.05f};
const Surface Iron{"common/white.png", {0.2f, 0.19f, 0.18f, 1}, 0.5f, 0.35f};

Object& Root(const char* name, Object* parent) {
    return Object::Create(name, parent);
}

Object& BuildMonitor(Object* parent) {
    Object& root = Root("WallMonitor", parent);
    // Surfaces are listed in the mesh's own order, casing first and screen second.
    AddModel(&root, "Body", "wall/monitor.mesh", {DarkPlastic, Glass});
    AddModel(&root, "Cable", "wall/monitor_cable.mesh", {Cable});
    return root;
}

// The LED faces and the lamp are separate children with looks of their own, apart from the lit
// case and conduit.
Object& BuildScoreboard(Object* parent) {
    Object& root = Root("LEDScoreboard", parent);
    AddModel(&root, "Body", "wall/scoreboard.mesh", {Lacquer, Brass});
    AddLedFace(root, "LED_Main", "wall/led_main.mesh");
    AddLedFace(root, "LED_Ticker", "wall/led_ticker.mesh");
    AddUnlitModel(root, "PowerLamp", "wall/power_lamp.mesh");
    AddModel(&root, "Conduit", "wall/conduit.mesh", {Pipe});
    return root;
}

// Serves both poster sizes. The mesh argument is a bare stem to which folder, suffix and extension
// are added: "poster" gives wall/poster.mesh, wall/poster_cord.mesh and wall/poster_nail.mesh, so
// a new size needs all three files.
Object& BuildPoster(Object* parent, const char* name, const std::string& mesh) {
    Object& root = Root(name, parent);
    AddModel(&root, "Frame", "wall/" + mesh + ".mesh", {FrameWood, Paper});
    AddModel(&root, "Cord", "wall/" + mesh + "_cord.mesh", {Twine});
    AddModel(&root, "Nail", "wall/" + mesh + "_nail.mesh", {Iron});
    return root;
}

// Makes one each of bar, cap, bracket and hanger as siblings, so moving the bar does not carry the
// others along.
Object& BuildRail(Object* parent) {
    Object& root = Root("PosterRail", parent);
    AddModel(&root, "Rail", "wall/rail_bar.mesh", {Brass});
    AddModel(&root, "RailCap", "wall/rail_cap.mesh", {Brass});
    AddModel(&root, "RailBracket", "wall/rail_bracket.mesh", {Iron});
    AddModel(&root, "PosterHanger", "wall/poster_hanger.mesh", {Iron});
    return root;
}

}  // namespace

void RegisterWallTemplates() {
    Template::Register("VR/WallMonitor", BuildMonitor);
    Template::Register("VR/LEDScoreboard", BuildScoreboard);
    // A template's builder takes only the parent, so a lambda supplies the name and mesh stem.
    Template::Register("VR/GuidePoster", [](Object* parent) -> Object& {
        return BuildPoster(parent, "GuidePoster", "poster");
    });
    Template::Register("VR/GuidePosterWide", [](Object* parent) -> Object& {
        return BuildPoster(parent, "GuidePosterWide", "poster_wide");
    });
    Template::Register("VR/PosterRail", BuildRail);
    // The maker ignores the address it is passed, because it serves this one asset.
    Assets::RegisterMaker("VR/GuidePosterIcon", [](const std::string&) {
        auto asset = std::make_shared<vr::VRMaterialAsset>();
        // The icons print on the paper: alpha cut so that their clear ground shows the sheet.
        asset->material = Material::Create("unlit", "GuidePosterIcon");
        std::shared_ptr<Texture> sheet = LoadTextureNow("wall/poster_icons.png");
        sheet->mipmaps = true;  // seen across the room, 128 pixels shrink to a few dozen
        // Trilinear filtering blends between neighbouring mipmap levels, so the icons do not
        // change sharpness in visible steps as the distance changes. It needs the mipmaps enabled
        // above.
        sheet->filter = FilterMode::Trilinear;
        // Clamping keeps icons at the sheet's border from picking up colour from the opposite
        // edge.
        sheet->wrap = WrapMode::Clamp;
        asset->material->SetMainTexture(sheet);
        // The cutoff and the keyword work together: the keyword turns the alpha test on and the
        // cutoff sets its limit, so a texel with alpha 0.4 is dropped and one with 0.6 is drawn
        // solid.
        asset->material->SetFloat("_Cutoff", 0.5f);
        asset->material->EnableKeyword("ALPHA_CLIP");
        return asset;
    });
}

}  // namespace qz::content
