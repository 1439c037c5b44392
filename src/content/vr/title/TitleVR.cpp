/*
 * Builds the headset's title scene in one pass: scenery, rig, world-space canvas with its buttons,
 * then the two components that run it. Those components find nothing by name here; they are handed
 * references to the rig, event system, canvas and buttons, so these must be made first.
 */
#include "content/vr/title/TitleVR.h"

#include "content/avatars/AvatarContent.h"
#include "content/screens/ScreenKit.h"
#include "content/screens/SettingsPage.h"
#include "content/screens/TitleScenes.h"
#include "content/table/TableScenery.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/xr/XrRayInteractor.h"
#include "engine/xr/XrRig.h"
#include "vr/menus/VRTitle.h"
#include "vr/scene/VRSceneBootstrap.h"

namespace qz::content {

using namespace engine;
using namespace screens;

namespace {

// The near chair, where the player sits before the table.
const Vec3 NearSeat{0.0f, 0.0f, -0.70f};
// The title canvas, in units of 0.6 mm: the mark on top, the menus below it.
const Vec2 CanvasSize{1200, 860};
// At this scale the 1200 by 860 canvas measures 0.72 m by 0.516 m in the world.
constexpr float CanvasScale = 0.0006f;
constexpr int TextIdFreeMode = 101;

// Takes the scenery's fixed camera out of use so that the headset's view is the one that counts.
// Dropping the tag as well keeps later searches for the main camera from finding it. Without such
// a camera nothing happens.
void RetireSceneryCamera() {
    Object* fixed = World::FindWithTag("MainCamera", true);
    if (!fixed) return;
    fixed->SetTag("Untagged");
    if (auto* camera = fixed->GetComponent<Camera>()) camera->SetEnabled(false);
}

// Puts the rig at the chair, the listener on the head so that sound follows the player's ears, and
// a ray on each controller. A missing head or controller is skipped.
xr::XrRig& AddRig() {
    xr::XrRig& rig = xr::XrRig::Create();
    rig.GetTransform().SetPosition(NearSeat);
    if (rig.head) rig.head->GetObject().AddComponent<AudioListener>();
    for (xr::Hand hand : {xr::Hand::Left, xr::Hand::Right})
        if (Transform* controller = rig.Controller(hand))
            xr::XrRayInteractor::Attach(controller->GetObject(), hand);
    return rig;
}

// A menu button of the title's family, anchored to the canvas's top edge as every headset menu is.
Button& TitleButton(Object& canvas, const char* name, Vec2 position, int textId, ButtonStyle style) {
    Button& button = AddButton(canvas, name, vr::VRTitle::MainButtonSize, position, textId, "", style, 40);
    // Places the button again with its anchor at the canvas's top middle, so y counts down from
    // the top edge: -300 is 300 * 0.0006 = 0.18 m below it.
    RectOf(button.GetObject())->Place({0.5f, 1.0f}, vr::VRTitle::MainButtonSize, position);
    return button;
}

}  // namespace

void BuildTitleVR(Scene&) {
    BuildTableScenery();
    // Must come before the rig is made: the search goes by tag, and could otherwise reach a camera
    // that belongs to the rig.
    RetireSceneryCamera();
    xr::XrRig& rig = AddRig();

    Object& canvasObject = Object::Create("TitleCanvas");
    AddRect(canvasObject).SetSizeDelta(CanvasSize);
    canvasObject.GetTransform().SetLocalScale(Vec3(CanvasScale));
    auto& canvas = canvasObject.AddComponent<Canvas>();
    canvas.mode = CanvasMode::World;
    // Lets the controllers' rays point at this canvas, which stands in the world and not on a
    // screen.
    canvas.trackedDeviceRays = true;
    Object& events = Object::Create("EventSystem");
    auto& eventSystem = events.AddComponent<EventSystem>();

    AddLogo(canvasObject, "Logo", 520, {0, -120}, {0.5f, 1.0f});
    Button& start =
        TitleButton(canvasObject, "Button_FreeMode", {0, -300}, TextIdFreeMode, ButtonStyle::Vermilion);
    Button& exit = TitleButton(canvasObject, "Button_Exit", {0, -430}, TextId::Quit, ButtonStyle::Paper);

    Object& bootstrapObject = Object::Create("VRSceneBootstrap");
    auto& bootstrap = bootstrapObject.AddComponent<vr::VRSceneBootstrap>();
    bootstrap.xrOrigin = Ref<xr::XrRig>(rig);
    bootstrap.xrEventSystem = Ref<EventSystem>(eventSystem);
    bootstrap.tableTopY = 0;

    Object& titleObject = Object::Create("VRTitle");
    auto& title = titleObject.AddComponent<vr::VRTitle>();
    title.buttonStart = Ref<Button>(start);
    title.buttonExit = Ref<Button>(exit);
    title.titleCanvas = Ref<Canvas>(canvas);
    title.avatarCatalog = BuiltInAvatarCatalog();
    // Holds a recipe, not a page: the settings page is built under the given parent when the
    // template is instantiated. The parent is dereferenced, so one must be supplied.
    title.settingsPanelTemplate = std::make_shared<Template>([](Object* parent) -> Object& {
        SettingsPage page = AddSettingsPage(*parent, true);
        return *page.page;
    });
}

void RegisterTitleVR() {
    SceneManager::Register(TitleVRSceneName, BuildTitleVR);
}

}  // namespace qz::content
