#include "content/vr/TableVR.h"

#include "content/table/TableFlat.h"
#include "content/vr/GuestsVR.h"
#include "content/vr/results/ResultContent.h"
#include "content/vr/title/TitleVR.h"
#include "content/vrtable/VRTableModels.h"
#include "content/wall/WallProps.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/ui/EventSystem.h"
#include "engine/xr/XrRayInteractor.h"
#include "engine/xr/XrRig.h"
#include "match/vr/MeatHoverShape.h"
#include "vr/hands/interaction/VRHandRig.h"
#include "vr/hands/rig/VRAvatarPose.h"
#include "vr/hands/rig/VRHandTools.h"
#include "vr/hands/throwing/ThrowTuning.h"
#include "vr/menus/VRExitToTitleOverride.h"
#include "vr/menus/VRResultPresenter.h"
#include "vr/menus/VRSettingsExtras.h"
#include "vr/menus/VRTableHeightStick.h"
#include "vr/minigames/VRDartsGame.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/minigames/pachinko/VRPachinkoGame.h"
#include "vr/scene/VRNetBootstrap.h"
#include "vr/scene/VRPauseInput.h"
#include "vr/scene/VRRecenterMenuButton.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/hud/VRThrowNotice.h"
#include "vr/table/VRCoalGlowMaterial.h"
#include "vr/table/VRSeatTableware.h"
#include "vr/table/VRShichirinLayout.h"
#include "vr/table/VRTrashCan.h"

namespace qz::content {

using namespace engine;

namespace {

// The near seat, where a solo player sits: the rig's origin stands on the floor under the eyes.
const Vec3 NearSeat{0.0f, 0.0f, -0.70f};

// The fixed camera keeps its pose for the network's projection and hands the screen to the head.
void RetireFixedCamera() {
    Object* fixed = World::FindWithTag("MainCamera", true);
    if (!fixed) return;
    fixed->SetTag("Untagged");
    if (auto* camera = fixed->GetComponent<Camera>()) camera->SetEnabled(false);
    if (auto* listener = fixed->GetComponent<AudioListener>()) listener->SetEnabled(false);
}

// In solo play the dishes, the lemon, the cup and the vegetables stand where a seated player reaches
// them without leaning: along the near edge beside the heat box, which takes the edge's middle, clear of
// the grill's rim and of the darts button at the near left corner. An online table keeps the layout that
// every peer shares, for the host picks what a flat player presses from its own table.
void SetTheTableWithinReach() {
    if (GameManager::OnlineModeSelected()) return;
    const struct {
        const char* name;
        Vec3 at;
        float yaw;
    } spots[] = {
        {"Dish_Beef", {-0.42f, 0.0f, -0.30f}, 0.0f},  // the long side toward the player
        {"Dish_Tongue", {0.47f, 0.0f, -0.30f}, 0.0f},
        {"Plate_lemon", {0.21f, 0.0f, -0.36f}, 0.0f},  // by the chopstick hand
        {"SauceCup", {-0.185f, 0.0f, -0.37f}, 0.0f},
        {"Plate_veggies", {0.45f, 0.0f, -0.06f}, 0.0f},  // behind the tongue dish
    };
    for (const auto& spot : spots)
        if (Object* item = World::Find(std::string("Table/") + spot.name))
            item->GetTransform().SetLocalPositionAndRotation(spot.at, Math::AngleAxis(spot.yaw, Math::Up));
    // The player sits in the near chair: its seat would show where their lap is.
    if (Object* chair = World::Find("Chairs/Chair_0")) chair->SetActive(false);
}

void TurnOffTableEatArea() {
    if (GameManager::OnlineModeSelected()) return;
    if (Object* area = World::Find("Table/EatArea_0")) area->SetActive(false);
}

// Tongs in one hand and chopsticks in the other, their tips at the hands' tool points.
void AddHandTools(xr::XrRig& rig) {
    for (auto [controller, hand] : {std::pair{rig.leftController.Get(), xr::Hand::Left},
                                    std::pair{rig.rightController.Get(), xr::Hand::Right}})
        if (controller) controller->GetObject().AddComponent<vr::VRHandController>().hand = hand;
    auto& tools = rig.GetObject().AddComponent<vr::VRHandToolModelApplier>();
    tools.tongsModelTemplate = Assets::LoadNow(TongsTemplateAddress).Result<Template>();
    tools.chopsticksModelTemplate = Assets::LoadNow(ChopsticksTemplateAddress).Result<Template>();
}

xr::XrRig& AddRig() {
    xr::XrRig& rig = xr::XrRig::Create();
    rig.GetTransform().SetPosition(NearSeat);
    if (rig.head) rig.head->GetObject().AddComponent<AudioListener>();
    vr::VRHandRig::Attach(rig);
    AddHandTools(rig);
    for (xr::Hand hand : {xr::Hand::Left, xr::Hand::Right})
        if (Transform* controller = rig.Controller(hand))
            xr::XrRayInteractor::Attach(controller->GetObject(), hand);
    return rig;
}

void AddBootstrap(xr::XrRig& rig) {
    Object& object = Object::Create("VRSceneBootstrap");
    auto& bootstrap = object.AddComponent<vr::VRSceneBootstrap>();
    bootstrap.xrOrigin = Ref<xr::XrRig>(rig);
    // The table's own event system serves the rays; the application's pad pointer keeps its own one,
    // which sleeps until a pad is used.
    for (EventSystem* events : World::FindAll<EventSystem>(true))
        if (events->Enabled() && !events->GetObject().GetScene()->IsPersistent()) {
            bootstrap.xrEventSystem = Ref<EventSystem>(*events);
            break;
        }
    bootstrap.tableTopY = 0;
    bootstrap.trashCanTemplate = Assets::LoadNow(TrashCanTemplateAddress).Result<Template>();
    // The sticks nudge the table to the player's own during play.
    vr::VRTableHeightStick::Attach(&object, &bootstrap);
}

// What the hands and throws ask of the table: the pan, the table's slab, and the top where pieces rest.
void AddTableLayout(Object* pan, Object* table) {
    Object& top = Object::Create(vr::VRShichirinLayout::TabletopName);
    top.SetLayer(vr::VRShichirinLayout::SurfaceLayer);
    top.GetTransform().SetPosition({0.0f, -0.01f, 0.0f});
    auto& box = top.AddComponent<BoxCollider>();
    box.size = {1.80f, 0.02f, 0.88f};
    auto& layout = Object::Create("VRShichirinLayout").AddComponent<vr::VRShichirinLayout>();
    layout.Configure(pan ? pan->GetComponent<CapsuleCollider>() : nullptr,
                     {table ? table->GetComponent<Collider>() : nullptr}, {&box}, &box, nullptr, {});
}

// At an online table the dishes stand where every peer has them; the headset player's seat, known once
// the host has seated them, gets them served again within reach.
void AddSeatTableware() {
    if (!GameManager::OnlineModeSelected()) return;
    vr::VRSeatTableware::Attach(Object::Create("SeatTableware"));
}

void AddAdapter() {
    Object::Create("VRNetBootstrap").AddComponent<vr::VRNetBootstrap>();
}

// The menu button pauses; the pause menu gets its button that puts the player back in the seat, and its
// Exit to title goes the headset's way back.
void AddMenuInput() {
    Object& object = Object::Create("VRMenuInput");
    object.AddComponent<vr::VRPauseInput>();
    object.AddComponent<vr::VRRecenterMenuButton>();
    object.AddComponent<vr::VRExitToTitleOverride>();
    vr::VRSettingsExtras::Attach(object);
}

// The end of the match: the flat result screens, built after this, are shown on the LED board.
void AddResultPresenter() {
    vr::VRResultPresenter::AttachToSceneScreens(&Object::Create("VRResultPresenter"));
}

}  // namespace

void BuildTableVR(TableBase& base) {
    BuildTableFlat(base);
    RetireFixedCamera();
    SetTheTableWithinReach();
    TurnOffTableEatArea();
    xr::XrRig& rig = AddRig();
    AddBootstrap(rig);
    AddTableLayout(World::FindWithTag("pan_area"), World::FindWithTag("table"));
    if (base.tableRoot) vr::VRCoalGlowMaterial::Attach(*base.tableRoot);
    AddSeatTableware();
    AddAdapter();
    AddMenuInput();
    AddResultPresenter();
    AddBestFriendGuestsVR();
}

void UseHeadsetTables() {
    RegisterWallTemplates();
    RegisterResultTemplates();
    SetTableAddOn(BuildTableVR);
    RegisterTitleVR();
    // What the headset tables keep class-wide starts empty, and the coals glow from the first scene on.
    vr::VRPachinkoBoard::ResetRegistry();
    vr::VRPachinkoGame::ResetEvents();
    vr::VRShichirinLayout::ResetLayouts();
    vr::VRTrashCan::ResetRegistry();
    vr::VRDartsGame::ResetEvents();
    vr::VRThrowTargets::ResetRegistry();
    vr::MeatHoverShape::ClearCache();
    vr::VRThrowNotice::ResetSession();  // each run of the application reminds the player once
    vr::VRCoalGlow::Boot();
}

}  // namespace qz::content
