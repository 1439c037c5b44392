/*
 * Supplies the dart board, its hanging fittings and the darts button as templates, and builds the
 * meat darts challenge scene around the board. RegisterDartsTemplates must run before the
 * challenge scene is built or AddFreeMiniGames is called, since both load the board by address and
 * use the result at once. The challenge first hangs its board at an assumed wall distance, and
 * ChallengeBoardMount corrects that once the scene starts. The free games share the same board
 * template but leave its placing to their own component.
 */
#include "content/vr/minigames/DartsContent.h"

#include <string>

#include "content/Models.h"
#include "content/modes/ModeHud.h"
#include "content/modes/ModeScenes.h"
#include "content/screens/MatchScreens.h"
#include "content/table/TableBase.h"
#include "content/table/TableFlat.h"
#include "engine/core/Assets.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/ui/Label.h"
#include "match/table/Dish.h"
#include "shell/text/TextSetting.h"
#include "vr/minigames/GameController_MeatDarts.h"
#include "vr/minigames/MeatDartsScoring.h"
#include "vr/minigames/VRDartBoard.h"
#include "vr/minigames/VRFreeMiniGames.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/wall/VRWorldPanel.h"

namespace qz::content {

using namespace engine;

namespace {

const Surface FacePaint{"darts/board_face.png", Vec4(1.0f), 0.15f, 0.05f};
const Surface CabinetLacquer{"common/white.png", {0.07f, 0.06f, 0.055f, 1}, 0.6f, 0.3f};
const Surface Wire{"room/metal.png", {0.85f, 0.85f, 0.82f, 1}, 0.7f, 0.5f};
const Surface Cable{"common/white.png", {0.12f, 0.12f, 0.12f, 1}, 0.5f, 0.3f};
const Surface ButtonRed{"common/white.png", {0.78f, 0.12f, 0.08f, 1}, 0.7f, 0.4f};
const Surface MarkWhite{"common/white.png", {0.95f, 0.93f, 0.88f, 1}, 0.3f, 0.1f};
const Surface PlateCream{"common/white.png", {0.93f, 0.86f, 0.7f, 1}, 0.3f, 0.1f};

constexpr float NumberRadius = 0.3225f;  // between the doubles and the cabinet's rim

// The numbers round the board, upright, in the cabinet's number ring.
void AddNumbers(Object& board) {
    Object& ring = Object::Create("Numbers", &board);
    for (size_t k = 0; k < vr::MeatDartsScoring::SegmentOrder.size(); ++k) {
        // Segment 0 stands at the top and each step turns 18 degrees, which closes the circle with
        // twenty segments. For k = 5 the angle is 90 degrees and the number lands at x = -0.3225,
        // y = 0: the thrower's right, so the order runs clockwise as they see it.
        const float a = glm::radians(static_cast<float>(k) * 18);
        Object& number =
            Object::Create("Number_" + std::to_string(vr::MeatDartsScoring::SegmentOrder[k]), &ring);
        // Board coordinates have +x to the thrower's right, which is the board's -x.
        number.GetTransform().SetLocalPosition(
            {-std::sin(a) * NumberRadius, std::cos(a) * NumberRadius, 0.003f});
        // The text faces the thrower, who looks along the board's -z.
        number.GetTransform().SetLocalRotation(Math::AngleAxis(180, Math::Up));
        number.GetTransform().SetLocalScale(Vec3(0.03f));  // an em of 3 cm in the board's units
        auto& label = number.AddComponent<WorldLabel>();
        label.SetFontSize(10);
        label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
        // With wrapping off and overflow allowed, a two-digit number stays whole on one line
        // whatever the size of the label's box.
        label.SetWrap(false);
        label.SetOverflow(text::TextOverflow::Overflow);
        label.SetRichText(false);
        label.color = {0.95f, 0.92f, 0.85f, 1};
        label.SetText(std::to_string(vr::MeatDartsScoring::SegmentOrder[k]));
        TextSetting::ApplyBodyFont(&label, nullptr);
    }
}

// Makes a new material on each call, so boards do not share one and a change to one board's
// highlight leaves the others alone. The texture is plain white, which lets the colour alone
// decide the look; the colour is set both by property name and through the general setter, and the
// two should stay equal.
std::shared_ptr<Material> HighlightMaterial() {
    auto material = Material::CreateTransparent("unlit", "DartHighlight");
    material->SetMainTexture(Texture::White());
    material->SetColor("_BaseColor", {1, 0.85f, 0.25f, 0.7f});
    material->SetColor({1, 0.85f, 0.25f, 0.7f});
    return material;
}

// The root's origin is the centre of the board and its +z points at the thrower. Everything is
// built in the board's own units; whoever instantiates it sets the scale, which then carries face,
// wires and numbers along together.
Object& BuildDartBoard(Object* parent) {
    Object& root = Object::Create("DartBoard", parent);
    AddModel(&root, "Face", "darts/board_face.mesh", {FacePaint});
    AddModel(&root, "Cabinet", "darts/board_cabinet.mesh", {CabinetLacquer});
    AddModel(&root, "Spider", "darts/board_spider.mesh", {Wire});
    AddNumbers(root);
    auto& board = root.AddComponent<vr::VRDartBoard>();
    board.highlightMaterial = HighlightMaterial();
    board.AddCollider();
    return root;
}

// `mesh` is a file stem shared by two models: "hang_board" loads darts/hang_board_wires.mesh and
// darts/hang_board_mount.mesh, so a new stem needs both files.
Object& BuildHangPiece(Object* parent, const char* name, const std::string& mesh) {
    Object& root = Object::Create(name, parent);
    AddModel(&root, "Wires", "darts/" + mesh + "_wires.mesh", {Wire});
    AddModel(&root, "CeilingMount", "darts/" + mesh + "_mount.mesh", {Cable});
    return root;
}

Object& BuildButton(Object* parent) {
    Object& root = Object::Create("DartsButton", parent);
    AddModel(&root, "Body", "darts/button_body.mesh", {CabinetLacquer});
    // The cap is an object apart from the body, so it can move without taking the housing with it.
    AddModel(&root, "Button", "darts/button_cap.mesh", {ButtonRed});
    AddModel(&root, "Button_Mark", "darts/button_mark.mesh", {MarkWhite});
    AddUnlitModel(root, "Lamp_Ring", "darts/button_lamp.mesh");
    AddModel(&root, "Label", "darts/button_label.mesh", {PlateCream});
    return root;
}

// Where the challenge's board hangs: before the wall the near seat faces, as the free table's hanger
// puts it. Built at the plaster's distance; on the first frame it measures the wall as the hanger does.
constexpr Vec3 SeatPosition{0.0f, 0.0f, -0.70f};
// Used only for the first placing; a wall measured by ChallengeBoardMount takes precedence.
constexpr float WallFaceZ = 2.30f;

// Moves the challenge's board from its assumed place to the wall that is really in front of the
// seat. It waits for the start because the seat and the walls are then in the scene, whatever
// order they were built in.
class ChallengeBoardMount : public Component {
protected:
    void OnStart() override {
        vr::VRSceneBootstrap* seat = vr::VRSceneBootstrap::Find();
        // A table dressed for the flat screen has no bootstrap, so the board stays where the
        // builder put it. The same holds when no wall is found below.
        if (!seat) return;
        const Vec3 at = seat->SeatPosition(), ahead = seat->SeatForward();
        float wall = 0;
        // The probe starts above the seat at the height of the board's centre, and the distance it
        // writes to `wall` is measured from there along `ahead`.
        if (!vr::VRWorldPanel::TryFindWall({at.x, vr::VRDartBoard::WallCenterY, at.z}, ahead, 0.3f, wall))
            return;
        // Only the position is replaced; rotation and scale remain as BuildGameMeatDarts set them.
        GetTransform().SetPosition(vr::VRDartBoard::WallMountPoint(at, ahead, wall));
    }
};

// The order matters: the base supplies the manager, the add-on then creates the canvas, and only
// after that can the mode object and the match HUD be hung under it.
void BuildGameMeatDarts(Scene&) {
    TableBase base = BuildTableBase();
    BuildTableAddOn(base);
    hud::EnsureCommonSprites();
    Object& canvas = hud::CanvasOf();
    Object& modeObject = Object::Create("GameController_MeatDarts", &canvas);
    AddRect(modeObject).Stretch();
    auto& mode = modeObject.AddComponent<vr::GameController_MeatDarts>();
    base.manager->gameController = Ref<GameControllerBase>(mode);
    hud::AddMatchHud(*base.manager, canvas);
    screens::AddMatchScreens(base);

    // One dish showing the eleven throws, one piece going as each is taken and coming back with a throw
    // given back; the other dish stays off the table.
    mode.dish = Ref<Dish>(OneDishOf(vr::GameController_MeatDarts::MeatNum));

    Object& board = Assets::LoadNow(DartBoardTemplateAddress).Result<Template>()->Instantiate();
    // The last argument is a distance from the seat, not a coordinate: 2.30 - (-0.70) = 3.00 m.
    // The rotation below turns the board's +z back toward the seat, the side on which AddNumbers
    // puts its text.
    const Vec3 at = vr::VRDartBoard::WallMountPoint(SeatPosition, Math::Forward, WallFaceZ - SeatPosition.z);
    board.GetTransform().SetPositionAndRotation(at, Math::LookRotation(-Math::Forward));
    board.GetTransform().SetLocalScale(Vec3(vr::VRDartBoard::WallScale));
    board.AddComponent<ChallengeBoardMount>();
    // The add-on made the cursor root before the mode object joined the canvas. Moving it to the
    // end of the siblings keeps the chopsticks drawn on top.
    if (Object* root = World::FindWithTag("cursor_root", true)) root->SetAsLastSibling();
}

}  // namespace

void RegisterDartsTemplates() {
    Template::Register(DartBoardTemplateAddress, BuildDartBoard);
    Template::Register("VR/DartsHangBoard", [](Object* parent) -> Object& {
        return BuildHangPiece(parent, "DartsHangBoard", "hang_board");
    });
    Template::Register("VR/DartsHangScoreboard", [](Object* parent) -> Object& {
        return BuildHangPiece(parent, "DartsHangScoreboard", "hang_scoreboard");
    });
    Template::Register("VR/DartsButton", BuildButton);
}

// Does nothing unless a headset bootstrap is in the scene, so it must be called after the table's
// add-on has been built.
void AddFreeMiniGames() {
    if (!World::FindFirst<vr::VRSceneBootstrap>(true)) return;
    Object& corner = Object::Create("VRFreeMiniGames");
    // The board is made a child of the corner before the component is added, so it is already in
    // place when the component comes to life.
    Assets::LoadNow(DartBoardTemplateAddress).Result<Template>()->Instantiate(&corner);
    corner.AddComponent<vr::VRFreeMiniGames>();
}

void RegisterDartsScene() {
    // Ties the scene's name to its builder; the table itself is built when a scene of that name is
    // loaded.
    SceneManager::Register("GameMeatDarts", BuildGameMeatDarts);
}

}  // namespace qz::content
