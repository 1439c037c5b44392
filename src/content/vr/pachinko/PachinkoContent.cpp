/*
 * Builds the pachinko board's model in code and the scene that plays on it. One builder makes the
 * board under a single root, with its face at local z = 0 and its front toward +z. The scene
 * builder sets up the table, HUD and screens first, then gets the board through its template
 * address and turns it toward the seat. The template must therefore be registered before the scene
 * is built.
 */
#include "content/vr/pachinko/PachinkoContent.h"

#include <string>

#include "content/Models.h"
#include "content/modes/ModeHud.h"
#include "content/screens/MatchScreens.h"
#include "content/table/TableBase.h"
#include "content/table/TableFlat.h"
#include "engine/core/Assets.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/ui/RectTransform.h"
#include "vr/minigames/PachinkoLayout.h"
#include "vr/minigames/pachinko/GameController_MeatPachinko.h"
#include "vr/minigames/pachinko/PachinkoMeshes.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/minigames/pachinko/VRPachinkoDecor.h"
#include "vr/minigames/pachinko/VRPachinkoGame.h"

namespace qz::content {

using namespace engine;
using vr::PachinkoMeshes;
using vr::PachinkoSpec;

namespace {

// These surfaces share a plain white texture, so the colour alone tells one from another.
const Surface Lacquer{"common/white.png", {0.08f, 0.05f, 0.04f, 1}, 0.65f, 0.35f};
const Surface Face{"common/white.png", {0.93f, 0.88f, 0.76f, 1}, 0.35f, 0.1f};
const Surface Pit{"common/white.png", {0.04f, 0.035f, 0.03f, 1}, 0.2f, 0.05f};
const Surface Chrome{"common/white.png", {0.82f, 0.83f, 0.85f, 1}, 0.85f, 0.7f};
const Surface Red{"common/white.png", {0.78f, 0.1f, 0.07f, 1}, 0.6f, 0.35f};
const Surface Brass{"common/white.png", {0.85f, 0.66f, 0.3f, 1}, 0.75f, 0.55f};

// Depths run along the board's z. The frame's depth includes the back panel's, so it stands 0.06 -
// 0.02 = 0.04 in front of the face.
constexpr float FrameDepth = 0.06f, BackDepth = 0.02f, PocketDepth = 0.1f, PegLength = 0.045f;

// Makes one child with a mesh and a lit material of its own. The mesh data is taken by value and
// moved into the new Mesh, so a caller can pass a temporary. It adds no collider; the board
// component is asked for that at the end of the build.
Object& Piece(Object& parent, const char* name, MeshData mesh, const Surface& surface, Vec3 at,
              Quat turn = Math::Identity) {
    Object& object = Object::Create(name, &parent);
    object.GetTransform().SetLocalPositionAndRotation(at, turn);
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = Mesh::Create(std::move(mesh));
    renderer.materials = {LitMaterial(surface)};
    return object;
}

// A windmill: a hub and four blades in the face's plane, standing out of it.
MeshData WindmillMesh() {
    MeshData mesh = PachinkoMeshes::Cylinder(PachinkoSpec::WindmillHubRadius, 0.03f, 16);
    // The blade is as long as the windmill's radius. Moving its middle out by half that length
    // puts its inner end on the axis and its tip on the radius.
    const MeshData blade =
        PachinkoMeshes::Box(PachinkoSpec::WindmillRadius, PachinkoSpec::WindmillBladeThickness, 0.024f);
    for (int i = 0; i < PachinkoSpec::WindmillBladeCount; ++i) {
        // Quarter turns about the face's normal. The same turn is applied to the offset and to the
        // blade, so each blade points outward: for i = 1 the offset (R/2, 0) becomes (0, R/2) and
        // the blade stands upright.
        const Quat turn = Math::AngleAxis(90.0f * static_cast<float>(i), Math::Forward);
        mesh.Append(blade,
                    Math::TRS(turn * Vec3(PachinkoSpec::WindmillRadius / 2, 0, 0.014f), turn, Vec3(1.0f)),
                    true);
    }
    mesh.name = "Windmill";
    // Done after the last append, so that the bounds take in the blades and not just the hub.
    mesh.RecalculateBounds();
    return mesh;
}

// Children are placed in the root's space, unscaled; the scene applies position, facing and scale
// to the root, so sizes here stay those of PachinkoSpec.
Object& BuildPachinkoBoard(Object* parent) {
    Object& root = Object::Create("PachinkoBoard", parent);
    const float w = PachinkoSpec::Width, h = PachinkoSpec::Height, f = PachinkoSpec::Frame;
    // The back panel and the frame round the playing area; the face is the board's local z = 0.
    Piece(root, "PachinkoBoard_Back", PachinkoMeshes::Box(w + 2 * f, h + 2 * f, BackDepth), Face,
          {0, 0, -BackDepth / 2});
    // Lines up the backs of frame and panel: 0.06 / 2 - 0.02 = 0.01, so the frame runs from z =
    // -0.02, the panel's back, to z = 0.04.
    const float fz = FrameDepth / 2 - BackDepth;
    Piece(root, "Frame_Top", PachinkoMeshes::Box(w + 2 * f, f, FrameDepth), Lacquer, {0, h / 2 + f / 2, fz});
    Piece(root, "Frame_Bottom", PachinkoMeshes::Box(w + 2 * f, f, FrameDepth), Lacquer,
          {0, -h / 2 - f / 2, fz});
    // Seen from the front, the board's +x is on the viewer's left, which is why the left side has
    // the positive x. The sides are only h tall because the top and bottom rails already cover the
    // corners.
    Piece(root, "Frame_Left", PachinkoMeshes::Box(f, h, FrameDepth), Lacquer, {w / 2 + f / 2, 0, fz});
    Piece(root, "Frame_Right", PachinkoMeshes::Box(f, h, FrameDepth), Lacquer, {-w / 2 - f / 2, 0, fz});
    // The pockets: a dark floor strip and chrome walls between them.
    const float pocketTop = PachinkoSpec::DividerTopY, bottom = -h / 2;
    // The strip is 0.002 thick and centred at 0.001, so it rests on the face and its front lies
    // just ahead of it. At the same depth the two surfaces would flicker.
    Piece(root, "PachinkoBoard_Black", PachinkoMeshes::Box(w, pocketTop - bottom, 0.002f), Pit,
          {0, (pocketTop + bottom) / 2, 0.001f});
    Object& dividers = Object::Create("PocketDividers", &root);
    for (size_t i = 0; i < PachinkoSpec::DividerX().size(); ++i) {
        const float x = PachinkoSpec::DividerX()[i];
        // The layout's x is negated because it counts the opposite way from the model's. The walls
        // are 0.1 * 0.4 = 0.04 deep and centred at 0.02, so they start at the face and end level
        // with the frame's front. Only the first wall has the distinct name.
        Piece(dividers, i == 0 ? "PachinkoBoard_Metal" : "Divider",
              PachinkoMeshes::Box(PachinkoSpec::DividerThickness, pocketTop - bottom, PocketDepth * 0.4f),
              Chrome, {-x, (pocketTop + bottom) / 2, 0.02f});
    }
    // The templates the board places from its layout, authored at the board's origin.
    Piece(root, "Pachinko_Peg", PachinkoMeshes::Cylinder(PachinkoSpec::PegRadius, PegLength, 10), Brass,
          Vec3(0.0f));
    Piece(root, "Pachinko_Windmill", WindmillMesh(), Chrome, Vec3(0.0f));
    // Half the bar's 0.03 depth is its z offset, so its back touches the face. It is cut 0.015
    // shorter than the layout's BarLength.
    Piece(root, "Pachinko_Bar",
          PachinkoMeshes::Box(PachinkoSpec::BarLength - 0.015f, PachinkoSpec::BarThickness, 0.03f), Red,
          {0, 0, 0.015f});

    auto& board = root.AddComponent<vr::VRPachinkoBoard>();
    // One material object is handed to the board for its bulbs, starting in the idle colour.
    auto bulb = Material::CreateTransparent("unlit", "PachinkoBulb");
    bulb->SetMainTexture(Texture::White());
    bulb->SetColor("_BaseColor", vr::VRPachinkoDecor::BulbIdle);
    bulb->SetColor(vr::VRPachinkoDecor::BulbIdle);
    board.lightMaterial = bulb;
    board.AddCollider();
    return root;
}

// The board stands against the wall the near seat faces, a little larger than life so that its pegs
// and pockets read from the seat.
constexpr Vec3 SeatPosition{0.0f, 0.0f, -0.70f};
constexpr float WallFaceZ = 2.30f, BoardCentreY = 1.0f, WallGap = 0.15f, BoardScale = 1.2f;

// The mode goes on the HUD canvas and is given to the manager before the match HUD and screens are
// added, since both are built from that same manager or base.
void BuildGameMeatPachinko(Scene&) {
    TableBase base = BuildTableBase();
    BuildTableAddOn(base);
    hud::EnsureCommonSprites();
    Object& canvas = hud::CanvasOf();
    Object& modeObject = Object::Create("GameController_MeatPachinko", &canvas);
    AddRect(modeObject).Stretch();
    auto& mode = modeObject.AddComponent<vr::GameController_MeatPachinko>();
    base.manager->gameController = Ref<GameControllerBase>(mode);
    hud::AddMatchHud(*base.manager, canvas);
    screens::AddMatchScreens(base);

    // Loads and instantiates at once, with the result used directly, so the address has to be
    // registered by now.
    Object& board = Assets::LoadNow(PachinkoBoardTemplateAddress).Result<Template>()->Instantiate();
    // The half turn points the board's front, local +z, back at the seat; the layout's left and
    // right then match the player's.
    board.GetTransform().SetPositionAndRotation({SeatPosition.x, BoardCentreY, WallFaceZ - WallGap},
                                                Math::LookRotation(-Math::Forward));
    board.GetTransform().SetLocalScale(Vec3(BoardScale));
    // The scoreboard goes on the player's left; the guide posters take the wall to the right.
    if (auto* game = board.GetComponent<vr::VRPachinkoGame>())
        game->scoreboardSide = vr::VRWallScoreboard::Side::ViewerLeft;
    // Later siblings draw over earlier ones, so the cursor is moved behind the HUD and screens in
    // the list to stay visible on top of them.
    if (Object* root = World::FindWithTag("cursor_root", true)) root->SetAsLastSibling();
}

}  // namespace

// Only the builder is stored here; the meshes are made when the template is used.
void RegisterPachinkoTemplates() {
    Template::Register(PachinkoBoardTemplateAddress, BuildPachinkoBoard);
}

void RegisterPachinkoScene() {
    SceneManager::Register("GameMeatPachinko", BuildGameMeatPachinko);
}

}  // namespace qz::content
