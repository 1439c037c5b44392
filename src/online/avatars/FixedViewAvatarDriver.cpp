/*
 * Works out head and hand poses for a seated player avatar from its owner's cursor. TryGetPose
 * does the work whenever a pose is asked for: it finds the cursor, updates the feed target and
 * then the eat motion that depends on it, projects the cursor onto the table, chooses a target for
 * the right hand and smooths towards it. Eaten meat arrives separately as an event and switches
 * the motion to the avatar's own mouth or to the fed diner's. The timers advance only through
 * those calls, and the smoothing uses the time between them.
 */
#include "online/avatars/FixedViewAvatarDriver.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/cursor/Cursor.h"
#include "match/cursor/NetProjection.h"
#include "match/meat/Meat.h"
#include "match/table/EatAreaCollider.h"
#include "match/vr/VRTabletop.h"
#include "online/avatars/AvatarDrivers.h"
#include "online/avatars/SeatedAvatarRig.h"
#include "online/player/PlayerAvatarSync.h"

namespace qz {

using namespace engine;

namespace {

// Limits the ray cast to layer 8.
constexpr uint32_t TableMask = 1u << 8;
constexpr float Inf = std::numeric_limits<float>::infinity();

// The share of the remaining distance to cover in `dt`, independent of the frame rate: rate 10
// over 0.1 s gives about 0.63, and two steps of 0.05 s end at the same place. A `dt` of 0 gives 0,
// so nothing moves.
float Exp01(float rate, float dt) {
    return Math::Clamp01(1.0f - std::exp(-std::max(0.0f, rate) * dt));
}

float Degrees(float radians) {
    return radians * 57.29578f;
}

// Where a ray through the table plane crosses it ahead of the camera.
std::optional<Vec3> CrossPlane(const Ray& ray, float height) {
    // A nearly level ray would divide by almost zero and cross the plane absurdly far away.
    if (std::abs(ray.direction.y) < 1e-6f) return std::nullopt;
    // From height 2 to a plane at 1 with a downward slope of -0.5, t is (1 - 2) / -0.5 = 2. Zero
    // or less means the plane lies at or behind the origin.
    const float t = (height - ray.origin.y) / ray.direction.y;
    if (t <= 0) return std::nullopt;
    return ray.At(t);
}

}  // namespace

// Safe to repeat: an existing driver is reused and only its table height is refreshed.
FixedViewAvatarDriver* FixedViewAvatarSetup::EnsureDriver(PlayerAvatarSync* avatar, float tableHeight) {
    if (!avatar) return nullptr;
    FixedViewAvatarDriver* driver = avatar->GetComponent<FixedViewAvatarDriver>();
    if (!driver) {
        // Something else already supplies this avatar's poses, and a second source must not
        // displace it.
        if (avatar->PoseSource()) return nullptr;
        driver = &avatar->GetObject().AddComponent<FixedViewAvatarDriver>();
    }
    driver->SetTableHeight(tableHeight);
    return driver;
}

void FixedViewAvatarDriver::OnCreated() {
    // A value from 0 to 996 taken from the object's address, so that avatars side by side don't
    // drift in step.
    driftSeed = static_cast<float>((std::hash<const void*>()(this) & 0x7FFFFFFFu) % 997u);
    avatarSync = GetComponent<PlayerAvatarSync>();
    if (avatarSync) avatarSync->SetPoseSource(this);
}

void FixedViewAvatarDriver::OnDestroyed() {
    // Another source may have taken over meanwhile; only this driver's own registration is
    // withdrawn.
    if (avatarSync && avatarSync->PoseSource() == this) avatarSync->SetPoseSource(nullptr);
}

void FixedViewAvatarDriver::OnEnabled() {
    // The event reports meat eaten by anyone at the table; OnMeatEaten sorts out what concerns
    // this avatar.
    eatenHandler = Meat::Eaten().Subscribe(this, [this](Meat* meat, int id) { OnMeatEaten(meat, id); });
}

void FixedViewAvatarDriver::OnDisabled() {
    Meat::Eaten().Unsubscribe(eatenHandler);
}

// Multiplies the current values, not remembered originals, so calls add up: 0.5 twice leaves a
// quarter. Hover heights and the feeding gap are not scaled.
void FixedViewAvatarDriver::SetSeatedScale(float scale) {
    maxHandDistance *= scale;
    headLocalOffset *= scale;
    leftHandLocalOffset *= scale;
    leftHandDriftAmplitude *= scale;
    neutralRightHandLocalOffset *= scale;
    mouthLocalOffset *= scale;
    mouthFromHeadBone *= scale;
}

void FixedViewAvatarDriver::ResetFeed() {
    feedTargetSeat = feedPendingSeat = -1;
    // Minus infinity means that no loss is being timed; UpdateFeedTarget tests for it with
    // `isfinite`.
    feedLostSince = -Inf;
}

// Restarts the clock that UpdateEatMotion measures a state by. Entering Normal or Return also
// forgets the feed target; the other states keep it.
void FixedViewAvatarDriver::SetEatMotionState(EatMotionState state) {
    eatMotionState = state;
    eatMotionStateStartTime = Time::SinceStart();
    if (state == EatMotionState::Normal || state == EatMotionState::Return) ResetFeed();
}

// Applies the avatar's rotation and position but not its scale, so the offsets themselves have to
// carry the body's size.
Vec3 FixedViewAvatarDriver::OriginPoint(Vec3 local) const {
    return GetTransform().Position() + GetTransform().Rotation() * local;
}

// `c` selects a separate track, so that head and hand axes wander independently. Callers treat the
// result as 0 to 1 and map it to -1 to 1 with (n - 0.5) * 2.
float FixedViewAvatarDriver::Noise(float c, double time) const {
    return Math::PerlinNoise(static_cast<float>(time) * 0.18f + driftSeed + c, driftSeed * 0.37f);
}

// The cursor may have let go by the time the meat is reported eaten, so meat held within the last
// `eatDetectionWindow` still counts.
bool FixedViewAvatarDriver::WasHolder(const Meat* meat) const {
    if (tongsDriver && tongsDriver->WasRecentHolder(meat)) return true;
    return meat && lastHeldMeat.Get() == meat && Time::SinceStart() - lastHeldMeatTime <= eatDetectionWindow;
}

// The list is rebuilt at most every half second, so a newcomer may be found that much later. Seats
// are read at the time of the call, so a change of seat shows at once.
PlayerAvatarSync* FixedViewAvatarDriver::AvatarAtSeat(int seat) {
    const double now = Time::RealSinceStart();
    if (now >= nextAvatarSearchTime) {
        nextAvatarSearchTime = now + 0.5;
        avatarCache.clear();
        for (PlayerAvatarSync* a : PlayerAvatarSync::All()) avatarCache.emplace_back(a);
    }
    for (const auto& a : avatarCache)
        if (a && a->SeatIndex() == seat) return a.Get();
    return nullptr;
}

// The mouth is placed from the model's head bone when there is one, otherwise from the head
// position and a fixed offset. The avatar's own rig is looked up at most every half second;
// another diner's is looked up on each call.
Vec3 FixedViewAvatarDriver::MouthOf(PlayerAvatarSync& avatar, bool self) {
    SeatedAvatarRig* rig = nullptr;
    if (self) {
        const double now = Time::RealSinceStart();
        if (now >= nextRigSearchTime) {
            nextRigSearchTime = now + 0.5;
            selfRig = avatar.GetObject().GetComponentInChildren<SeatedAvatarRig>(true);
        }
        rig = selfRig.Get();
    } else {
        rig = avatar.GetObject().GetComponentInChildren<SeatedAvatarRig>(true);
    }
    const Quat origin = avatar.GetTransform().Rotation();
    // The offset turns with the avatar's body and not with the head, so nodding doesn't swing it.
    if (rig && rig->HeadBone()) return rig->HeadBone()->Position() + origin * mouthFromHeadBone;
    const Vec3 head =
        self ? OriginPoint(headLocalOffset)
             : (avatar.HeadAnchor() ? avatar.HeadAnchor()->Position()
                                    : avatar.GetTransform().Position() + origin * headLocalOffset);
    return head + origin * mouthLocalOffset;
}

int FixedViewAvatarDriver::ResolveHeldMeatSeat() const {
    Meat* held = ownerCursor ? ownerCursor->HoldMeatObject() : nullptr;
    if (!held || !avatarSync) return -1;
    const int id = EatAreaCollider::ProbeAreaId(&held->GetTransform());
    // Area ids are one above the seat index: id 3 belongs to seat 2. No area and the avatar's own
    // area both give -1, since neither is feeding somebody else.
    if (id <= 0 || id == avatarSync->SeatIndex() + 1) return -1;
    return id - 1;
}

// Delays both ends of feeding, so that meat brushing past a plate doesn't start it and a brief
// slip doesn't end it.
void FixedViewAvatarDriver::UpdateFeedTarget(bool holding, double now) {
    const int seat = ResolveHeldMeatSeat();
    if (seat < 0) {
        feedPendingSeat = -1;
        // The loss is timed only while the meat is still held. After letting go the target stays,
        // because OnMeatEaten needs it to recognise who was fed.
        if (feedTargetSeat >= 0 && holding) {
            if (!std::isfinite(feedLostSince)) feedLostSince = now;
            if (now - feedLostSince >= feedExitDelay) {
                feedTargetSeat = -1;
                feedLostSince = -Inf;
            }
        }
        return;
    }
    feedLostSince = -Inf;
    // Moving on to another seat restarts the waiting time, while the earlier target stays in force
    // until the new seat has lasted `feedEnterDelay`.
    if (seat != feedPendingSeat) {
        feedPendingSeat = seat;
        feedPendingSince = now;
    }
    if (seat != feedTargetSeat && now - feedPendingSince >= feedEnterDelay) feedTargetSeat = seat;
}

// Steps the motion by elapsed time. Eating runs ToMouth, AtMouth, Return, Normal, and a press cuts
// it short; feeding runs FeedOffer, then FeedServe if the meat gets eaten, then Return.
void FixedViewAvatarDriver::UpdateEatMotion(bool pressing, bool holding, double now) {
    const double t = now - eatMotionStateStartTime;
    const auto go = [&](EatMotionState next) { SetEatMotionState(next); };
    switch (eatMotionState) {
        case EatMotionState::Normal:
            if (feedTargetSeat >= 0) go(EatMotionState::FeedOffer);
            break;
        case EatMotionState::ToMouth:
            if (pressing)
                go(EatMotionState::Normal);
            else if (t >= toMouthDuration)
                go(EatMotionState::AtMouth);
            break;
        case EatMotionState::AtMouth:
            if (pressing)
                go(EatMotionState::Normal);
            else if (t >= atMouthDuration)
                go(EatMotionState::Return);
            break;
        case EatMotionState::Return:
            if (pressing || t >= returnDuration) go(EatMotionState::Normal);
            break;
        case EatMotionState::FeedOffer:
            if (holding) {
                // Holding keeps pushing the start time forward, so the grace period runs from the
                // release. If nobody has eaten the meat by its end, the hand returns.
                eatMotionStateStartTime = now;
                if (feedTargetSeat < 0) go(EatMotionState::Return);
            } else if (t >= feedReleaseGrace) {
                go(EatMotionState::Return);
            }
            break;
        case EatMotionState::FeedServe:
            if (t >= EatTimings::CarrySeconds) go(EatMotionState::Return);
            break;
    }
}

void FixedViewAvatarDriver::OnMeatEaten(Meat* meat, int eatPosId) {
    if (!avatarSync || !WasHolder(meat)) return;
    const bool pressing = ownerCursor && AvatarCursors::Pressing(*ownerCursor);
    if (eatPosId <= 0 || eatPosId == avatarSync->SeatIndex() + 1) {
        // A pressing hand is busy at the table, and UpdateEatMotion would cancel the motion on its
        // next step anyway.
        if (pressing) return;
        // Forgotten so that the same piece isn't matched a second time through this record.
        lastHeldMeat = {};
        SetEatMotionState(EatMotionState::ToMouth);
    } else if (feedTargetSeat >= 0 && eatPosId == feedTargetSeat + 1) {
        // TryGetPose finds the mouth to serve by this seat, so it must stay set for the whole
        // FeedServe state.
        const int target = feedTargetSeat;
        SetEatMotionState(EatMotionState::FeedServe);
        feedTargetSeat = target;
    }
}

// Blends in wandering glances once the player has been inactive for longer than `idleGazeDelay`,
// and fades them out again on activity.
void FixedViewAvatarDriver::UpdateIdleGaze(Vec3 landing, bool active, double now, float dt) {
    // Movement is measured from the previous call, so a pointer creeping by 0.02 or less per call
    // doesn't count as activity.
    if (hasLastLanding && glm::length(landing - lastLandingPoint) > 0.02f) active = true;
    lastLandingPoint = landing;
    hasLastLanding = true;
    if (active) lastActiveTime = now;
    float goal = 0;
    if (now - lastActiveTime > idleGazeDelay) {
        goal = 1;
        if (now >= nextGazeChangeTime) {
            auto& random = Random::Shared();
            gazeTargetAngles = {random.Range(-idleGazeYawRange, idleGazeYawRange),
                                random.Range(-idleGazePitchRange, idleGazePitchRange)};
            nextGazeChangeTime = now + random.Range(4.0f, 12.0f);
        }
    } else {
        // Pushed ahead for as long as the player counts as active, so the first new glance comes
        // at most 4 seconds after idling begins.
        nextGazeChangeTime = now + Random::Shared().Range(1.0f, 4.0f);
    }
    const float k = Exp01(idleGazeBlendLerp, dt);
    // The weight fades and doesn't switch, so the head eases between the landing point and the
    // glance.
    idleGazeWeight += (goal - idleGazeWeight) * k;
    gazeCurrentAngles += (gazeTargetAngles - gazeCurrentAngles) * k;
}

Quat FixedViewAvatarDriver::HeadRotation(Vec3 head, Vec3 landing, float yawLimit, float extraPitch,
                                         bool pressing, double time) const {
    const Quat origin = GetTransform().Rotation();
    // In the avatar's own frame +z is straight ahead, so the limits below apply relative to the
    // body.
    const Vec3 d = Math::Inverse(origin) * (landing - head);
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    // With the point straight above or below the head no yaw is defined, so the head faces
    // forward.
    if (horizontal < 1e-4f) return origin;
    // A point equally far ahead and to the right gives 45 degrees before gaze and drift. Those are
    // added inside the clamp, so they cannot turn the head past its limit.
    const float yaw = std::clamp(Degrees(std::atan2(d.x, d.z)) + gazeCurrentAngles.x * idleGazeWeight +
                                     gazeDriftAngle * (Noise(0, time) - 0.5f) * 2.0f,
                                 -yawLimit, yawLimit);
    // The elevation is subtracted because a positive pitch looks down: a point 1 below and 1 ahead
    // has an elevation of -45 and adds +45.
    const float pitch =
        std::clamp(gazeCurrentAngles.y * idleGazeWeight + gazeDriftAngle * (Noise(37, time) - 0.5f) * 2.0f -
                       Degrees(std::atan2(d.y, horizontal)) + (pressing ? pressPitchAdd : 0.0f) + extraPitch,
                   minHeadPitch, maxHeadPitch);
    return origin * Math::Euler(pitch, yaw, 0);
}

Quat FixedViewAvatarDriver::HandRotation(Vec3 landing, float yawLimit, float extraPitch,
                                         bool pressing) const {
    const Quat origin = GetTransform().Rotation();
    // Yaw is measured from the neutral hand's side and height but at zero depth, further back than
    // a hand resting ahead of the body, so points close to the hand don't swing it wildly.
    const Vec3 from = OriginPoint({neutralRightHandLocalOffset.x, neutralRightHandLocalOffset.y, 0.0f});
    const Vec3 d = Math::Inverse(origin) * (landing - from);
    const float yaw = std::clamp(Degrees(std::atan2(d.x, d.z)), -yawLimit, yawLimit);
    // The tilt depends on the action alone, not on where the pointer lands.
    const float pitch = baseTilt + (pressing ? pressHandPitchAdd : 0.0f) + extraPitch;
    return origin * Math::Euler(pitch, yaw, 0);
}

bool FixedViewAvatarDriver::TryGetPose(AvatarPose& headPose, AvatarPose& leftPose, AvatarPose& rightPose) {
    const double now = Time::SinceStart();
    // There is no earlier pose to measure from on the first call, so the step is 0.
    const float dt = lastPoseTime < 0 ? 0.0f : static_cast<float>(now - lastPoseTime);
    lastPoseTime = now;
    if (!avatarSync) avatarSync = GetComponent<PlayerAvatarSync>();
    if (!tongsDriver) tongsDriver = GetComponent<AvatarTongsDriver>();
    const Quat origin = GetTransform().Rotation();
    const Vec3 head = OriginPoint(headLocalOffset);
    const Vec3 leftBase = OriginPoint(leftHandLocalOffset);

    // Searched at most four times a second until a cursor turns up, and again if that cursor
    // disappears.
    if (!ownerCursor && avatarSync && Time::RealSinceStart() >= nextCursorSearchTime) {
        nextCursorSearchTime = Time::RealSinceStart() + 0.25;
        ownerCursor = AvatarCursors::FindFor(*avatarSync);
    }
    Cursor* cursor = ownerCursor.Get();
    const bool pressing = cursor && AvatarCursors::Pressing(*cursor);
    Meat* held = cursor ? cursor->HoldMeatObject() : nullptr;
    const bool holding = held != nullptr;
    // Remembered on every pose while held, so that WasHolder can still recognise the piece after
    // its release.
    if (held) {
        lastHeldMeat = held;
        lastHeldMeatTime = now;
    }
    // Must come before UpdateEatMotion, which starts or ends an offer by the target set here.
    UpdateFeedTarget(holding, now);
    UpdateEatMotion(pressing, holding, now);

    // Where the pointer lands on the table.
    std::optional<Vec3> landing;
    if (cursor && (NetProjection::HasOverride() || Camera::Main())) {
        const Vec3 screen = Cursor::NormalizedToScreenPosition(cursor->DisplayedNormalizedPosition());
        const Ray ray = NetProjection::ScreenPointToRay({screen.x, screen.y, 0.0f});
        // Held meat keeps the point 0.1 back along the ray, towards the viewer. A ray that misses
        // the table's collider falls back to the level plane at `tableHeight`.
        if (auto hit = Physics::Raycast(ray, 100.0f, TableMask))
            landing = holding ? hit->point - ray.direction * 0.1f : hit->point;
        else
            landing = CrossPlane(ray, tableHeight);
    }
    const Vec3 landingPoint =
        landing ? *landing : OriginPoint(neutralRightHandLocalOffset) - Math::Up * idleHoverHeight;

    const bool eating =
        eatMotionState == EatMotionState::ToMouth || eatMotionState == EatMotionState::AtMouth;
    bool feeding = false;
    float headYawLimit = maxHeadYaw, handYawLimit = maxHandYaw;
    Vec3 target;
    const Scene* scene = GetObject().GetScene();
    if (eating && avatarSync) {
        target = VRTabletopPresentation::ToLogical(scene, MouthOf(*avatarSync, true));
    } else {
        const float hover = holding ? holdHoverHeight : (pressing ? pressHoverHeight : idleHoverHeight);
        // Without a landing point the hand rests at the neutral point: the fallback lies an idle hover
        // below it.
        target = landingPoint + Math::Up * hover;
        // If the fed diner can no longer be found, the hand keeps the hover target set above.
        if (eatMotionState == EatMotionState::FeedServe)
            if (PlayerAvatarSync* fed = AvatarAtSeat(feedTargetSeat)) {
                Vec3 mouth = VRTabletopPresentation::ToLogical(scene, MouthOf(*fed, false));
                Vec3 toOrigin = GetTransform().Position() - mouth;
                toOrigin.y = 0;
                // Stops short of the mouth on the side facing this avatar. The length check avoids
                // normalising a vector of almost no length.
                if (glm::length(toOrigin) > 0.01f) mouth += Math::Normalized(toOrigin) * feedApproachGap;
                target = mouth;
                feeding = true;
                headYawLimit = feedMaxHeadYaw;
                handYawLimit = feedMaxHandYaw;
            }
    }
    // Applied after every case, so mouths are bound by the arm's reach too: with a reach of 1.0, a
    // target 1.5 from the head is pulled in to 1.0 along the same line.
    if (glm::length(target - head) > maxHandDistance)
        target = head + Math::Normalized(target - head) * maxHandDistance;

    // Must run before HeadRotation, which reads the gaze weight and angles updated here. Both
    // goals use the landing point, so the head keeps looking at the table even while the hand goes
    // to a mouth.
    UpdateIdleGaze(landingPoint, feeding || eating || pressing, now, dt);
    const Quat headGoal =
        HeadRotation(head, landingPoint, headYawLimit, eating ? eatHeadPitchAdd : 0.0f, pressing, now);
    const Quat handGoal =
        eating ? origin * Math::Euler(eatHandPitch, 0, 0)
               : HandRotation(landingPoint, handYawLimit, feeding ? feedHandPitch : 0.0f, pressing);
    // The first pose is taken as it is; smoothing from the initial values would sweep the hand in
    // from elsewhere.
    if (!poseInitialized) {
        smoothedRightHand = target;
        smoothedHeadRotation = headGoal;
        smoothedRightHandRotation = handGoal;
        poseInitialized = true;
    } else {
        smoothedRightHand += (target - smoothedRightHand) * Exp01(handLerp, dt);
        smoothedHeadRotation = Math::Slerp(smoothedHeadRotation, headGoal, Exp01(headTurnLerp, dt));
        smoothedRightHandRotation = Math::Slerp(smoothedRightHandRotation, handGoal, Exp01(handRotLerp, dt));
    }
    const float a = leftHandDriftAmplitude;
    // Up and down gets 40 percent of the sideways range: an amplitude of 0.01 gives at most about
    // 0.004 of vertical drift.
    const Vec3 drift =
        origin * Vec3((Noise(11, now) - 0.5f) * 2.0f * a, (Noise(53, now) - 0.5f) * 2.0f * 0.4f * a,
                      (Noise(83, now) - 0.5f) * 2.0f * a);
    // The head's position follows the body directly; only its rotation is smoothed.
    headPose = {head, smoothedHeadRotation};
    leftPose = {leftBase + drift, origin};
    rightPose = {smoothedRightHand, smoothedRightHandRotation};
    // A pose is supplied even without a cursor, with the hand resting at its neutral point.
    return true;
}

}  // namespace qz
