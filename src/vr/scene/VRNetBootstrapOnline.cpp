// The adapter's part at an online table: the hands, the seat, the other players and the menu button.
#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrRig.h"
#include "match/GameManager.h"
#include "online/avatars/AvatarSystem.h"
#include "online/avatars/FixedViewAvatarDriver.h"
#include "online/avatars/FreeMultiStage.h"
#include "online/flat/FlatOnlineSetup.h"
#include "online/player/PlayerAvatarSync.h"
#include "shell/app/SystemManager.h"
#include "shell/text/TextUtils.h"
#include "vr/hands/interaction/HoverHighlight.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/hands/online/VRNetCursorDriver.h"
#include "vr/hands/rig/VRAvatarPose.h"
#include "vr/hands/throwing/MeatFaceHit.h"
#include "vr/scene/VRNetBootstrap.h"
#include "vr/scene/VRNetNameTags.h"
#include "vr/scene/VRPauseInput.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/wall/VRWallGameBoard.h"
#include "vr/table/VRSeatTableware.h"
#include "vr/table/VRShichirinLayout.h"

namespace qz::vr {

using namespace engine;

namespace {

constexpr uint32_t TableMask = 1u << 8;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

bool VRNetBootstrap::IsLeftHandInteractor(const Object& interactor) {
    for (const Object* o = &interactor; o; o = o->Parent()) {
        const std::string name = Lower(o->Name());
        if (name.find("controller") == std::string::npos) continue;
        if (name.find("left") != std::string::npos) return true;
        if (name.find("right") != std::string::npos) return false;
    }
    return false;
}

float VRNetBootstrap::ResolveTableHeight() const {
    const FreeMultiStage* stage = World::FindFirst<FreeMultiStage>();
    const Vec3 origin = stage ? stage->GetTransform().Position() : Vec3(0.0f);
    if (std::optional<RaycastHit> hit =
            Physics::Raycast({origin + Math::Up * 3.0f, -Math::Up}, 10.0f, TableMask))
        return hit->point.y;
    return FallbackTableHeight;
}

void VRNetBootstrap::SetupOnlineDriver() {
    // A player without a name gets the headset's default one, in memory.
    if (SystemManager* system = SystemManager::Current();
        system && system->SaveData && system->SaveData->settings) {
        std::optional<std::string>& name = system->SaveData->settings->playerName;
        if (!name || std::all_of(name->begin(), name->end(), [](unsigned char c) { return std::isspace(c); }))
            name = TextUtils::GetDefaultPlayerNameVR();
    }

    std::vector<VRMeatInteractor*> hands = World::FindAll<VRMeatInteractor>(true);
    if (hands.empty()) {
        Log::Warning("[VRNetBootstrap] VRMeatInteractor が見つからないためオンライン操作を設定できません");
        return;
    }

    // The hands no longer move meat themselves: the host owns it. They drive this player's networked
    // cursor, and their highlight follows what that cursor would take.
    auto& driver = GetObject().AddComponent<VRNetCursorDriver>();
    for (VRMeatInteractor* hand : hands) {
        hand->SetEnabled(false);
        IHoverTargetProvider* hover = driver.AddHand(hand->AttachPoint(), hand->HandSide(),
                                                     IsLeftHandInteractor(hand->GetObject()), hand);
        if (auto* highlighter = hand->GetObject().GetComponent<VRGrabHighlighter>())
            highlighter->SetProvider(hover);
    }

    // The player's own avatar follows the headset; the other players: the seat move, name tags and the
    // bodies of those who play flat.
    GetObject().AddComponent<VRAvatarDriver>();
    seatMoveSubscription = PlayerAvatarSync::Spawned.Subscribe(
        this, [this](PlayerAvatarSync& sync) { OnAvatarSpawnedForSeatMove(sync); });
    VRNetNameTagController::Attach(&GetObject());
    remoteSimSubscription = PlayerAvatarSync::Spawned.Subscribe(
        this, [this](PlayerAvatarSync& sync) { OnAvatarSpawnedForRemoteSim(sync); });
    for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>(true)) {
        OnAvatarSpawnedForRemoteSim(*avatar);
        OnAvatarSpawnedForSeatMove(*avatar);
    }

    VRFaceSplat::Attach(GetObject());
    quitDialog = Ref<VRNetQuitDialog>(VRNetQuitDialog::Create());

    // The menu button toggles the quit dialog: the pause menu never opens online.
    for (VRPauseInput* pause : World::FindAll<VRPauseInput>(true)) {
        pause->SetEnabled(false);
        if (!menuAction) {
            menuAction = &pause->MenuAction();
            menuActionOwner = Ref<Component>(*pause);
        }
    }
    if (menuAction && quitDialog) {
        menuAction->Enable();
        menuSubscription = menuAction->performed.Subscribe(this, [this] { OnMenuPerformed(); });
    }
}

void VRNetBootstrap::OnMenuPerformed() {
    GameManager* manager = GameManager::Instance();
    if (!manager || manager->IsResultPhase()) return;
    if (VRNetQuitDialog* dialog = quitDialog.Get()) dialog->Toggle();
}

Quat VRNetBootstrap::SeatFacing(const Transform& seatAnchor) {
    const Quat along = FreeMultiStage::SeatYaw(seatAnchor.Rotation());
    const VRShichirinLayout* layout = VRShichirinLayout::ForScene(seatAnchor.GetObject().GetScene());
    if (!layout) return along;
    Vec3 toGrill = layout->GrateCenter() - seatAnchor.Position();
    toGrill.y = 0;
    if (glm::dot(toGrill, toGrill) < 1e-6f || glm::dot(toGrill, along * Math::Forward) <= 0) return along;
    return Math::LookRotation(Math::Normalized(toGrill), Math::Up);
}

void VRNetBootstrap::OnAvatarSpawnedForSeatMove(PlayerAvatarSync& sync) {
    if (!sync.IsLocalPlayer() || seatMoveSubscription < 0) return;
    // Once a scene: a later spawn of the same player (a reconnect) leaves the rig where the player is.
    PlayerAvatarSync::Spawned.Unsubscribe(seatMoveSubscription);
    seatMoveSubscription = -1;
    // The player sits in their own chair: drawn, it would show where their lap is. Only this view hides it.
    PCNetBootstrap::SetOwnSeatChairVisible(sync.SeatIndex(), false);
    xr::XrRig* rig = World::FindFirst<xr::XrRig>(true);
    if (!rig) return;
    FreeMultiStage* stage = World::FindFirst<FreeMultiStage>(true);
    Transform* anchor = stage ? stage->GetSeatAnchor(sync.SeatIndex()) : nullptr;
    if (!anchor) {
        Log::Warning("[VRNetBootstrap] 席アンカーが見つかりません");
        return;
    }
    Transform& origin = rig->GetTransform();
    const Vec3 position{anchor->Position().x, origin.Position().y, anchor->Position().z};
    const Quat rotation = SeatFacing(*anchor);
    VRSceneBootstrap* bootstrap = nullptr;
    for (VRSceneBootstrap* found : World::FindAll<VRSceneBootstrap>()) {
        bootstrap = found;
        break;
    }
    // The rig keeps its stand against the seat it had, turned and moved along to the new one: a head
    // that a recentre put over the old seat sits over the new one, looking along it, and the hands,
    // which the rig carries, stay where they are against the head. The height stays.
    Vec3 rigPosition = position;
    Quat rigRotation = rotation;
    if (bootstrap) {
        const Vec3 oldSeat = bootstrap->SeatPosition();
        const Quat turn = rotation * Math::Inverse(Math::LookRotation(bootstrap->SeatForward(), Math::Up));
        Vec3 offset = origin.Position() - oldSeat;
        offset.y = 0;
        rigPosition = position + turn * offset;
        rigRotation = Math::Normalized(turn * origin.Rotation());
    }
    origin.SetPositionAndRotation(rigPosition, rigRotation);
    if (bootstrap) bootstrap->SetSeatAnchor(position, rotation);
    // The wall monitor faces the new seat, and the dishes are served within its reach.
    for (VRWallGameBoard* board : World::FindAll<VRWallGameBoard>(true)) board->Place();
    if (VRSeatTableware* tableware = World::FindFirst<VRSeatTableware>())
        tableware->ServeAt(position, rotation * Math::Forward);
}

void VRNetBootstrap::OnAvatarSpawnedForRemoteSim(PlayerAvatarSync& sync) {
    if (sync.IsLocalPlayer() || sync.IsBot()) return;
    const Ref<PlayerAvatarSync> ref(sync);
    if (std::find(remoteSimTargets.begin(), remoteSimTargets.end(), ref) != remoteSimTargets.end()) return;
    remoteSimTargets.push_back(ref);
    remoteSimSubscriptions.push_back(
        sync.VRDeviceChanged.Subscribe(this, [this](PlayerAvatarSync& changed) { ApplyRemoteSim(changed); }));
    ApplyRemoteSim(sync);
}

void VRNetBootstrap::ApplyRemoteSim(PlayerAvatarSync& sync) {
    FixedViewAvatarDriver* driver = sync.GetObject().GetComponent<FixedViewAvatarDriver>();
    if (sync.IsVRDevice()) {
        // A headset player's avatar follows their own tracked pose.
        if (driver) Object::Destroy(*driver);
        return;
    }
    if (driver) return;
    auto& simulated = sync.GetObject().AddComponent<FixedViewAvatarDriver>();
    simulated.SetTableHeight(ResolveTableHeight());
    if (const AvatarSystem* avatars = World::FindFirst<AvatarSystem>())
        simulated.SetSeatedScale(avatars->TargetHeadHeight() / PCTargetHeadHeight);
}

void VRNetBootstrap::UndoOnline() {
    if (seatMoveSubscription >= 0) PlayerAvatarSync::Spawned.Unsubscribe(seatMoveSubscription);
    if (remoteSimSubscription >= 0) PlayerAvatarSync::Spawned.Unsubscribe(remoteSimSubscription);
    seatMoveSubscription = remoteSimSubscription = -1;
    for (size_t i = 0; i < remoteSimTargets.size(); ++i)
        if (PlayerAvatarSync* avatar = remoteSimTargets[i].Get())
            avatar->VRDeviceChanged.Unsubscribe(remoteSimSubscriptions[i]);
    remoteSimTargets.clear();
    remoteSimSubscriptions.clear();
    if (menuAction && menuActionOwner && menuSubscription >= 0)
        menuAction->performed.Unsubscribe(menuSubscription);
    menuSubscription = -1;
    menuAction = nullptr;
    menuActionOwner = {};
}

}  // namespace qz::vr
