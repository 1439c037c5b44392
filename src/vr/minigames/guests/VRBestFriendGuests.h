// The best-friend guests as the headset player meets them: each of the mode's guest cups becomes a small
// seated avatar across the table, with its order in a bubble over its head and a feed zone in front of
// its mouth. A piece held into an open zone and let go is eaten at that guest's eat position, so the
// grilling core scores it as it does a piece dropped into the flat cup. The guests watch a piece that
// comes near, lean toward it, bite when fed and otherwise idle with small movements of the hands.
#pragma once

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Bounds.h"
#include "engine/core/Task.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "match/modes/FriendCup.h"
#include "online/avatars/AvatarRegistry.h"
#include "online/avatars/SeatedAvatarRig.h"

namespace qz {
class Meat;
}

namespace qz::vr {

class MeatVRGrabAdapter;
class VRGuestOrderBubble;

class VRBestFriendGuests : public engine::Component {
public:
    static constexpr float SearchInterval = 0.5f;  // s between looks for a guest's rig
    static constexpr float TableProbeHeight = 3.0f;
    static constexpr float TableProbeDistance = 100.0f;
    static constexpr int TableLayer = 8;
    static constexpr float OverPanMargin = 0.05f;
    static constexpr float FeedBlockAfterFlip = 0.5f;  // s after a flip in the hand
    static constexpr float RestMouthSettleSeconds = 1.0f;
    static constexpr float BiteSeconds = 0.45f;
    static constexpr float CookingPlaneY = -0.035f;
    static constexpr float NoSurface = -std::numeric_limits<float>::infinity();

    // Scene settings.
    std::shared_ptr<const avatar::AvatarCatalog> catalog;
    std::shared_ptr<engine::AnimatorController> sittingController;
    std::shared_ptr<engine::Template> orderBubbleTemplate;
    std::array<engine::Ref<engine::Transform>, 3> seatAnchors;
    std::vector<std::string> avatarIds{"builtin/00", "builtin/01", "builtin/02"};
    // The flat table's cup models, one path per seat: hidden with the cups, since the guests take their
    // place.
    std::vector<std::string> flatCupPaths;
    float targetHeadHeight = 1.3f;
    float guestScale = 0.72f;
    engine::Vec3 headLocalOffset{0.0f, 0.44f, 0.05f};
    engine::Vec3 leftHandLocalOffset{-0.2f, 0.38f, 0.25f};
    engine::Vec3 rightHandLocalOffset{0.2f, 0.38f, 0.25f};
    float handClearanceAboveTable = 0.02f;
    float handDriftAmplitude = 0.007f;
    float maxHeadYaw = 60;
    float maxHeadPitch = 35;
    float headTurnLerp = 7;
    engine::Vec3 mouthOffsetFromHead{0.0f, -0.04f, 0.07f};
    engine::Vec3 mouthLocalOffset{0.0f, -0.06f, 0.12f};
    float eatReachForward = 0.5f;
    float eatReachBack = 0.1f;
    float eatHalfWidth = 0.24f;
    float eatHeightAbove = 0.3f;
    float eatHeightBelow = 0.6f;
    float eatExitMargin = 0.06f;
    float panClearance = 0.07f;
    float panFeedClearance = 0.14f;
    float feedHeightExitMargin = 0.02f;
    float approachRadius = 0.8f;
    float maxLeanAngle = 24;
    float awaitHeadPitch = -8;
    float biteLeanAngle = 12;
    float biteHeadPitch = 6;
    float bubbleHeadClearance = 0.26f;
    float bubbleScale = 0.0008f;

    struct FeedZone {
        float halfWidth, reachForward, reachBack, heightAbove, heightBelow, exitMargin, panClearance,
            panFeedClearance, heightExitMargin;
    };

    struct Guest {
        int SeatIndex = 0;
        engine::Ref<engine::Transform> Anchor;
        engine::Ref<engine::Transform> Root;
        engine::Ref<engine::Transform> HeadAnchor, HandLAnchor, HandRAnchor;
        engine::Ref<SeatedAvatarRig> Rig;
        engine::Ref<FriendCup> Cup;
        engine::Ref<VRGuestOrderBubble> Bubble;
        engine::Ref<engine::Transform> MouthRoot;
        engine::Ref<engine::Transform> EatPos;
        engine::Vec3 RestMouthLocal{0.0f};
        bool HasRestMouth = false;
        float UprightSince = -std::numeric_limits<float>::infinity();
        std::vector<engine::Ref<MeatVRGrabAdapter>> FeedOpen;
        float RestHeadHeight = 0;
        float BiteUntil = -std::numeric_limits<float>::infinity();
        engine::Quat SmoothedHeadRotation = engine::Math::Identity;
        bool PoseInitialized = false;
        float DriftSeed = 0;

        bool EatEnabled() const { return !FeedOpen.empty(); }
        bool IsFeedOpenFor(const MeatVRGrabAdapter* adapter) const;
    };

    // Which guest, if any, takes the piece `adapter` holds at `meatPosition`: the eat position id (seat
    // + 1) of the qualifying guest whose zone is nearest. Asked on release while the piece is still held.
    static bool TryResolveFeedTarget(const MeatVRGrabAdapter* adapter, engine::Vec3 meatPosition,
                                     int& eatPosId);
    // Whether any guest's zone is open for the piece `adapter` holds.
    static bool IsFeedOpen(const MeatVRGrabAdapter* adapter);
    static const std::vector<VRBestFriendGuests*>& ActiveInstances() { return activeInstances; }

    float GuestHeadHeight() const { return targetHeadHeight * guestScale; }
    FeedZone Zone() const;
    float Scale() const { return scale; }
    const std::vector<Guest>& Guests() const { return guests; }
    bool HasTableTop() const { return hasTableTop; }
    const engine::Bounds& TableBounds() const { return tableBounds; }
    float PanSurfaceY() const { return panSurfaceY; }

    // The zone's origin and whether a piece at `position` would be taken now by `guest`.
    engine::Vec3 FeedZoneOrigin(const Guest& guest) const;
    bool IsFeedable(const Guest& guest, const MeatVRGrabAdapter& adapter, engine::Vec3 position) const;
    static bool HasOrder(const Guest& guest);

    // A flat panel on the wall that a bubble should not hide, seen from the player's eye.
    struct WallPanel {
        engine::Vec3 centre, right, normal;  // right and normal are unit vectors, right horizontal
        engine::Vec2 halfSize;
    };
    static constexpr float MaxBubbleSlide = 0.25f;  // m; a bubble further from its guest reads as another's
    static constexpr float BubblePanelMargin = 0.03f;  // m, on the wall
    // The point at which a bubble of `halfSize` hides none of `panels` from `eye`: `target` slid along
    // the wall, to whichever side is nearer, by at most MaxBubbleSlide; `target` itself when no slide
    // that short clears them.
    static engine::Vec3 ClearOfWallPanels(engine::Vec3 eye, engine::Vec3 target, engine::Vec2 halfSize,
                                          const std::vector<WallPanel>& panels);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStart() override;
    void OnLateStep() override;

private:
    void SetUp();
    void HideCup(FriendCup& cup, int seat);
    Guest& BuildGuest(int seat, engine::Transform& anchor, FriendCup& cup);
    engine::Task<> LoadAvatarAsync(int seat, std::string avatarId);
    void FindTableTop();
    void MeasureRestHead(Guest& guest);

    engine::Vec3 MouthPosition(const Guest& guest) const;
    engine::Quat ZoneRotation(const Guest& guest) const;
    float UpdateMouthAndNearest(Guest& guest, engine::Vec3 origin);
    void UpdatePose(Guest& guest, float nearest, engine::Vec3 origin, float dt, float now);
    void UpdateReaction(Guest& guest, float nearest, float now);
    void UpdateRestMouth(Guest& guest, float nearest, float now);
    void UpdateBubble(Guest& guest);
    engine::Vec3 ClampAboveTable(engine::Vec3 point) const;
    void OnEaten(Meat* meat, int eatPosId);

    std::vector<Guest> guests;
    float scale = 1;
    double nextSearchTime = 0;
    float panSurfaceY = NoSurface;
    engine::Bounds tableBounds;
    bool hasTableTop = false;
    bool setUp = false;
    int eatenHandler = -1;

    static inline std::vector<VRBestFriendGuests*> activeInstances;
};

}  // namespace qz::vr
