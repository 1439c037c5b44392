// How a flat-screen player sits at an online table. The mobile set-up gives the player's own avatar the
// fixed-view pose driver; the PC set-up does the same (or, in its first-person mode, puts a mouse-look
// camera on the seat with its own pose source and pointer input) and adds the overview peek and the
// sliding seat cups; the cup manager shows a cup on every occupied seat of a free table.
#pragma once

#include <array>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "online/player/IAvatarPoseSource.h"

namespace qz {

class PlayerAvatarSync;

// Whether the application is up and an online table of either kind was chosen.
bool FlatOnlineSetupApplies(bool freeMultiOnly);

// A mouse-look camera on a seat.
class PCFirstPersonRig final : public engine::Component {
public:
    enum class LookMode : int32_t { RightButtonHold = 0, AlwaysMouseDelta = 1 };

    engine::Ref<engine::Camera> firstPersonCamera;
    LookMode lookMode = LookMode::RightButtonHold;
    float yawSpeed = 120.0f, pitchSpeed = 100.0f;  // degrees a second for each unit of scaled mouse delta
    float deltaDegreesPerPixel = 0.12f;
    float maxYaw = 75.0f, maxPitch = 60.0f;

    engine::Camera* Camera() const { return firstPersonCamera.Get(); }
    void SetCamera(engine::Camera* camera) { firstPersonCamera = camera; }
    void SetLookMode(LookMode mode) { lookMode = mode; }
    void SetLookLimits(float yawLimit, float pitchLimit);
    void PlaceAt(engine::Vec3 position, engine::Quat rotation);
    void PlaceAtSeat(engine::Transform* seatAnchor);
    void ApplyLook(float yawDelta, float pitchDelta);
    float Yaw() const { return yaw; }
    float Pitch() const { return pitch; }

protected:
    void OnStep() override;

private:
    float yaw = 0, pitch = 0;
    int suppressDeltaFrames = 0;
};

// The first-person player's pose: the camera is the head, the mouse's point on the table the right hand.
class PCAvatarDriver final : public engine::Component, public IAvatarPoseSource {
public:
    engine::Ref<engine::Camera> firstPersonCamera;
    float tableHeight = 0.1f;
    engine::Vec3 leftHandLocalOffset{-0.2f, -0.15f, 0.15f};          // in the rig's frame
    engine::Vec3 rightHandFallbackLocalOffset{0.15f, -0.15f, 0.4f};  // in the camera's frame

    void SetCamera(engine::Camera* camera) { firstPersonCamera = camera; }
    bool TryGetPose(AvatarPose& head, AvatarPose& leftHand, AvatarPose& rightHand) override;

protected:
    void OnStep() override;

private:
    engine::Ref<PlayerAvatarSync> connectedSync;
};

// The other flat-screen players' avatars as this peer shows them: posed here from each one's networked
// pointer by the same fixed-view driver its owner runs, so that their heads and hands need not travel. A
// headset player's avatar follows the tracked poses its owner sends; a headset peer poses the others itself.
class RemoteFlatAvatars final : public engine::Component {
public:
    float tableHeight = 0.1f;

    // Gives a remote flat-screen player's avatar its driver, or takes it from a headset player's.
    static void Apply(PlayerAvatarSync& avatar, float tableHeight);

protected:
    void OnStart() override;
    void OnStep() override;

private:
    void Follow(PlayerAvatarSync& avatar);
    std::vector<engine::Ref<PlayerAvatarSync>> followed;
};

class PCNetBootstrap final : public engine::Component {
public:
    float tableHeight = 0.1f;
    float eyeHeight = 1.0f;  // m above the seat in first-person mode
    bool useFirstPersonRig = false;

    void SetupFixedView(PlayerAvatarSync& avatar);
    void SetupFirstPerson(PlayerAvatarSync& avatar);
    static void SetOwnSeatChairVisible(int seatIndex, bool visible);
    void SetupCursorWorldMapper();
    bool IsSetUp() const { return isSetup; }

protected:
    void OnStart() override;
    void OnDestroyed() override;

private:
    void OnSpawned(PlayerAvatarSync& avatar);

    engine::Ref<engine::Camera> fixedCamera, firstPersonCamera;
    bool isSetup = false;
    int spawnedHandler = 0;
    bool subscribed = false;
};

class MobileNetBootstrap final : public engine::Component {
public:
    float tableHeight = 0.1f;

protected:
    void OnStart() override;
    void OnDestroyed() override;

private:
    void Handle(PlayerAvatarSync& avatar);
    bool isSubscribed = false;
    int spawnedHandler = 0;
};

class FreeMultiCupManager final : public engine::Component {
public:
    struct SeatCup {
        engine::Ref<engine::Object> CupRoot;
        engine::Ref<engine::Object> MineText;
    };

    bool enableSeatCups = true;
    bool hideSeatCupVisuals = false;
    std::array<SeatCup, 4> seatCups;
    engine::Ref<engine::Object> sharedCupEatArea;
    engine::Ref<engine::Renderer> sharedCupRenderer;

    void SetSeatCupActive(int seatIndex, bool active, bool isLocalPlayer);
    void UpdateSharedCup();

protected:
    void OnStart() override;
    void OnDestroyed() override;

private:
    std::vector<engine::Ref<engine::Renderer>> sharedCupRenderers;
    bool collected = false;
    bool isSubscribed = false;
    int spawnedHandler = 0, despawnedHandler = 0;
};

}  // namespace qz
