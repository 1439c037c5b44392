// Poses for the avatar of a player without a headset, made up from the player's networked cursor: the head
// looks where the pointer lands, the right hand hovers over it, presses and holds lower the hand, an eaten
// piece goes to the mouth and back, meat held over another diner's cup is held out to that diner's mouth,
// and an idle player slowly looks around. It reads only what every peer has, so every peer that runs it
// sees the same motion.
#pragma once

#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "online/player/IAvatarPoseSource.h"

namespace qz {

class Cursor;
class Meat;
class PlayerAvatarSync;
class SeatedAvatarRig;
class AvatarTongsDriver;

class FixedViewAvatarDriver final : public engine::Component, public IAvatarPoseSource {
public:
    enum class EatMotionState : int32_t {
        Normal = 0,
        ToMouth = 1,
        AtMouth = 2,
        Return = 3,
        FeedOffer = 4,
        FeedServe = 5
    };

    // ---- Tuning (m, degrees, per second) ----
    float tableHeight = 0.1f;
    float idleHoverHeight = 0.04f;
    float pressHoverHeight = 0.005f;
    float holdHoverHeight = 0.0f;
    float handLerp = 14.0f;
    float maxHandDistance = 1.2f;
    engine::Vec3 headLocalOffset{0.0f, 0.44f, 0.05f};
    engine::Vec3 leftHandLocalOffset{-0.2f, 0.19f, 0.42f};
    float leftHandDriftAmplitude = 0.007f;
    engine::Vec3 neutralRightHandLocalOffset{0.2f, 0.28f, 0.35f};
    float headTurnLerp = 8.0f;
    float maxHeadYaw = 40.0f;
    float minHeadPitch = 5.0f, maxHeadPitch = 45.0f;
    float pressPitchAdd = 5.0f;
    float maxHandYaw = 60.0f;
    float baseTilt = 10.0f;
    float pressHandPitchAdd = 15.0f;
    float handRotLerp = 10.0f;
    float idleGazeDelay = 3.0f;
    float idleGazeYawRange = 30.0f, idleGazePitchRange = 10.0f;
    float idleGazeBlendLerp = 2.5f;
    float gazeDriftAngle = 2.5f;
    engine::Vec3 mouthLocalOffset{0.0f, -0.06f, 0.12f};
    engine::Vec3 mouthFromHeadBone{0.0f, -0.03f, 0.065f};
    float eatHeadPitchAdd = 18.0f;
    float eatHandPitch = -35.0f;
    float toMouthDuration = 0.25f, atMouthDuration = 0.2f, returnDuration = 0.35f;
    float eatDetectionWindow = 1.5f;
    float feedApproachGap = 0.12f;
    float feedMaxHeadYaw = 70.0f, feedMaxHandYaw = 90.0f;
    float feedHandPitch = -25.0f;
    float feedEnterDelay = 0.1f, feedExitDelay = 0.2f;
    float feedReleaseGrace = 0.5f;

    bool TryGetPose(AvatarPose& head, AvatarPose& leftHand, AvatarPose& rightHand) override;
    // Every peer runs it on a flat-screen player's avatar, from the networked pointer.
    bool DerivedAlikeByEveryPeer() const override { return true; }
    void SetTableHeight(float height) { tableHeight = height; }
    void SetSeatedScale(float scale);
    bool IsEatMotionActive() const { return eatMotionState != EatMotionState::Normal; }
    EatMotionState GetEatMotionState() const { return eatMotionState; }
    int FeedTargetSeat() const { return feedTargetSeat; }
    void SetEatMotionState(EatMotionState state);
    void DebugForceEatMotion() { SetEatMotionState(EatMotionState::ToMouth); }
    void OnMeatEaten(Meat* meat, int eatPosId);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    engine::Vec3 OriginPoint(engine::Vec3 local) const;
    engine::Vec3 MouthOf(PlayerAvatarSync& avatar, bool self);
    int ResolveHeldMeatSeat() const;
    PlayerAvatarSync* AvatarAtSeat(int seat);
    void UpdateFeedTarget(bool holding, double now);
    void UpdateEatMotion(bool pressing, bool holding, double now);
    void ResetFeed();
    void UpdateIdleGaze(engine::Vec3 landing, bool active, double now, float dt);
    float Noise(float c, double time) const;
    engine::Quat HeadRotation(engine::Vec3 head, engine::Vec3 landing, float yawLimit, float extraPitch,
                              bool pressing, double time) const;
    engine::Quat HandRotation(engine::Vec3 landing, float yawLimit, float extraPitch, bool pressing) const;
    bool WasHolder(const Meat* meat) const;

    engine::Ref<PlayerAvatarSync> avatarSync;
    engine::Ref<Cursor> ownerCursor;
    engine::Ref<AvatarTongsDriver> tongsDriver;
    engine::Vec3 smoothedRightHand{0.0f};
    engine::Quat smoothedHeadRotation = engine::Math::Identity,
                 smoothedRightHandRotation = engine::Math::Identity;
    bool poseInitialized = false;
    double nextCursorSearchTime = -std::numeric_limits<double>::infinity();
    engine::Ref<Meat> lastHeldMeat;
    double lastHeldMeatTime = -std::numeric_limits<double>::infinity();
    EatMotionState eatMotionState = EatMotionState::Normal;
    double eatMotionStateStartTime = 0;
    int feedTargetSeat = -1, feedPendingSeat = -1;
    double feedPendingSince = -std::numeric_limits<double>::infinity();
    double feedLostSince = -std::numeric_limits<double>::infinity();
    std::vector<engine::Ref<PlayerAvatarSync>> avatarCache;
    double nextAvatarSearchTime = -std::numeric_limits<double>::infinity();
    engine::Ref<SeatedAvatarRig> selfRig;
    double nextRigSearchTime = -std::numeric_limits<double>::infinity();
    engine::Vec3 lastLandingPoint{0.0f};
    bool hasLastLanding = false;
    double lastActiveTime = 0, nextGazeChangeTime = 0;
    engine::Vec2 gazeTargetAngles{0.0f}, gazeCurrentAngles{0.0f};
    float idleGazeWeight = 0;
    float driftSeed = 0;
    int eatenHandler = 0;
    double lastPoseTime = -1;
};

// Gives a player avatar the fixed-view driver, unless it already follows another pose source.
struct FixedViewAvatarSetup {
    static FixedViewAvatarDriver* EnsureDriver(PlayerAvatarSync* avatar, float tableHeight);
};

}  // namespace qz
