/*
 * Runs the flight of a thrown piece as a state machine stepped once a frame. Launch adds the
 * component to the piece, settles its velocity, gravity and spin, and from then on OnStep checks
 * the watchdog limits and hands the frame to the step for the current phase. StepFlight finds
 * contacts and HandleHit sorts them into landing, resting, sticking, bouncing or capture by a game
 * or the bin. The phases share one velocity, one phaseTime that is reset on entering a phase, and
 * the pose of the piece itself. Endings decided here go through Terminate, whose recovering flag
 * lets the closing work run once before the component is destroyed.
 */
#include "vr/hands/throwing/MeatThrowController.h"

#include <fmt/format.h>

#include <array>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/GameManager.h"
#include "match/cursor/Cursor.h"
#include "match/meat/Meat.h"
#include "match/table/EatAreaCollider.h"
#include "online/player/PlayerAvatarSync.h"
#include "shell/sound/SoundManager.h"
#include "vr/hands/interaction/MeatVRGrabAdapter.h"
#include "vr/hands/throwing/MeatFaceHit.h"
#include "vr/hands/throwing/ThrowTuning.h"
#include "vr/minigames/VRDartBoard.h"
#include "vr/minigames/VRDartsGame.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/minigames/pachinko/VRPachinkoGame.h"
#include "vr/table/VRShichirinLayout.h"
#include "vr/table/VRTrashCan.h"

namespace qz::vr {

using namespace engine;

namespace {

std::string Show(Vec3 v) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

// Drops the vertical part. A vector that points straight up or down becomes zero, so callers check
// the length before they normalize the result.
Vec3 Flat(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

bool IsTableSurface(const Collider& collider) {
    return collider.Layer() == TableLayers::Table;
}

float RandomIn(Vec2 range) {
    return Random::Shared().Range(range.x, range.y);
}

}  // namespace

// One event shared by all flights, created at the first call, so a handler can subscribe before
// any piece has been thrown.
Event<Meat*, RaycastHit>& MeatThrowController::Hit() {
    static Event<Meat*, RaycastHit> event;
    return event;
}

void MeatThrowController::RegisterNetworkLauncher() {
    Cursor::ThrowLauncher = [](Meat& meat, Vec3 velocity, Vec3 origin, int owner) {
        return LaunchFromNetwork(meat, velocity, origin, owner);
    };
}

// Takes the unscaled velocity and applies throwVelocityScale itself, as Launch expects. The piece
// is moved to origin first because Launch reads its position to find the aimed target; a refused
// launch puts it back where it was.
bool MeatThrowController::LaunchFromNetwork(Meat& meat, Vec3 velocity, Vec3 origin, int throwerOwnerId) {
    MeatThrowSettings& tuning = MeatThrowSettings::FindOrDefault(&meat);
    Transform& piece = meat.GetTransform();
    const Vec3 before = piece.Position();
    piece.SetPosition(origin);
    if (Launch(&meat, velocity * tuning.throwVelocityScale, &tuning, throwerOwnerId)) return true;
    piece.SetPosition(before);
    return false;
}

// Null for a null piece, for a piece not in flight and for a throw aimed at no target.
IVRThrowTarget* MeatThrowController::AimTargetOf(const Meat* meat) {
    const auto* flight = meat ? meat->GetComponent<MeatThrowController>() : nullptr;
    return flight ? flight->AimTarget() : nullptr;
}

bool MeatThrowController::HasAuthority(const Meat* meat) {
    if (!meat) return false;
    // A networked piece flies where its shared state is written: on the host's copy.
    if (meat->IsNetworkSpawned()) return meat->IsServer();
    return GameManager::IsStandaloneSession();
}

bool MeatThrowController::IsThrown(const Component* component) {
    return component && component->GetComponent<MeatThrowController>() != nullptr;
}

// Asked again on each step, since the piece can disappear or the right to move it can pass on
// after Launch has checked HasAuthority.
bool MeatThrowController::CanSimulate() const {
    const Meat* piece = meat.Get();
    return piece && piece->HasSimulationAuthority();
}

// Expects a velocity already multiplied by throwVelocityScale, because an aimed throw divides that
// factor out again. Returns null without adding a component when the piece may not fly. A null
// tuning falls back to the settings found for the piece.
MeatThrowController* MeatThrowController::Launch(Meat* piece, Vec3 v, MeatThrowSettings* tuning,
                                                 int thrower) {
    // HasAuthority comes first because it also turns away a null piece, which the lines below
    // dereference.
    if (!HasAuthority(piece) || IsThrown(piece)) return nullptr;
    piece->FinishFlipNow();
    // A tween still running would write to the same transform as the flight. The flip is finished
    // before this test so that it need not cost the player the throw.
    if (Tween::IsTweening(piece->GetObject())) return nullptr;

    auto& flight = piece->GetObject().AddComponent<MeatThrowController>();
    flight.meat = Ref<Meat>(piece);
    flight.settings = Ref<MeatThrowSettings>(tuning ? *tuning : MeatThrowSettings::FindOrDefault(piece));
    flight.gravity = flight.settings->gravity;
    const Vec3 from = piece->GetTransform().Position();
    if (IVRThrowTarget* aimed = VRThrowTargets::FindAimed(piece->GetObject().GetScene(), from, v)) {
        if (auto* target = dynamic_cast<Component*>(aimed)) flight.aimTarget = Ref<Component>(*target);
        const VRThrowProfile profile = aimed->Profile();
        flight.gravity = profile.gravity;
        // Swaps the general scale for the target's own. With throwVelocityScale 1.5 and a profile
        // scale of 1.2, a hand speed of 4 arrives as 6, is multiplied by 0.8 and leaves as 4.8,
        // which is 4 times 1.2. A scale of zero or less skips this to avoid a bad division.
        if (flight.settings->throwVelocityScale > 0)
            v *= profile.velocityScale / flight.settings->throwVelocityScale;
        const Vec3 steered = MeatThrowAimAssist::ApplyToward(from, v, profile.gravity, profile.aimConeAngle,
                                                             profile.aimAssistStrength, aimed->AimPoint());
        const Vec3 d = steered - v;
        if (glm::dot(d, d) >= 1e-10f) {
            flight.Log(fmt::format("AimAssist {} -> {}", Show(v), Show(steered)));
            v = steered;
        }
    }
    // A networked piece gets no layout, so Sweep uses the scene's physics for it.
    flight.layout = Ref<VRShichirinLayout>(
        piece->IsNetworkSpawned() ? nullptr : VRShichirinLayout::ForScene(piece->GetObject().GetScene()));
    flight.velocity = v;
    flight.phase = Phase::Flight;
    // Taken before anything squashes or shrinks the piece; Squash and OnDestroyed return to this
    // size.
    flight.baseScale = piece->GetTransform().LocalScale();
    flight.throwerOwnerId = thrower;
    if (piece->IsNetworkSpawned()) flight.CollectFaceTargets();
    const Vec3 h = Flat(v);
    // A level axis at right angles to the heading: flying along +z gives -x. A throw with almost
    // no sideways speed (0.01 m/s or less) has no usable heading and spins about the piece's own
    // right instead.
    flight.spinAxis =
        glm::dot(h, h) > 1e-4f ? glm::cross(glm::normalize(h), Math::Up) : piece->GetTransform().Right();
    flight.Log(fmt::format("Launch velocity={} speed={:.2f}", Show(v), glm::length(v)));
    return &flight;
}

void MeatThrowController::OnStep() {
    if (recovering) return;
    // Checked before the pause test, so a lost right ends the flight even while the game is
    // paused.
    if (!CanSimulate()) {
        WarnWatchdog("authority lost");
        // RecoverBody returns early when the piece may not be simulated, so in that case this
        // removes the component and leaves the piece as it stands.
        Terminate("authority lost", [this] { RecoverBody(); });
        return;
    }
    if (GameDeltaTime::IsPause) return;
    const float dt = GameDeltaTime::DeltaTime();
    if (dt <= 0) return;
    lifeTime += dt;
    // The other timed phases advance phaseTime in their own update; Vanish has none, as its tween
    // does the work, so its clock runs here.
    if (phase == Phase::Vanish) phaseTime += dt;

    const MeatThrowSettings& tuning = *settings;
    std::string reason;
    // A slide that has not stalled still falls through to the lifetime limit. Vanish is exempt
    // from that limit and has its own, so a piece that starts to vanish late gets its full time to
    // finish.
    if (phase == Phase::WallSlide && stallTime > tuning.slideStallTimeout)
        reason = fmt::format("wall slide stalled ({:.2f}s)", stallTime);
    else if (phase == Phase::Vanish) {
        if (phaseTime > tuning.vanishDuration + tuning.vanishGrace)
            reason = fmt::format("vanish tween did not complete ({:.2f}s)", phaseTime);
    } else if (lifeTime > tuning.maxLifetime)
        reason = fmt::format("lifetime exceeded ({:.1f}s)", lifeTime);
    if (!reason.empty()) {
        Abort(reason);
        return;
    }
    switch (phase) {
        case Phase::Flight: StepFlight(dt); break;
        case Phase::WallStick: UpdateWallStick(dt); break;
        case Phase::WallSlide: UpdateWallSlide(dt); break;
        case Phase::FloorRest: UpdateFloorRest(dt); break;
        case Phase::FaceStick: UpdateFaceStick(dt); break;
        case Phase::Vanish: break;
    }
}

// Looks for the first surface within distance, through the table layout when there is one and
// through the scene's physics otherwise. Both use the same radius and mask, so callers need not
// know which answered.
std::optional<RaycastHit> MeatThrowController::Sweep(Vec3 origin, Vec3 direction, float distance) const {
    if (const VRShichirinLayout* table = layout.Get()) {
        RaycastHit hit;
        if (table->SphereCast(origin, settings->castRadius, direction, distance, HitMask, hit)) return hit;
        return std::nullopt;
    }
    return Physics::SphereCast(Ray(origin, direction), settings->castRadius, distance, HitMask,
                               TriggerQuery::Ignore);
}

// Tests run in order of priority: height and time limits, then faces, then the bin's mouth, then
// solid surfaces. A face or bin met within the step therefore wins over a wall behind it or in
// front of it. The piece is moved here just when nothing was met.
void MeatThrowController::StepFlight(float dt) {
    const MeatThrowSettings& tuning = *settings;
    Transform& piece = meat->GetTransform();
    flightTime += dt;
    const Vec3 p = piece.Position();
    if (p.y < tuning.minY) {
        Log("Flight minY -> Recover");
        ReportDartsMiss();
        // Unlike the timeout below, this skips the shrinking and ends at once; an offline piece is
        // handed back through EndMove rather than disposed of.
        Recover();
        return;
    }
    if (flightTime > tuning.maxFlightTime) {
        Log("Flight timeout -> Vanish");
        ReportDartsMiss();
        disposeAfterVanish = true;
        BeginVanish();
        return;
    }
    // Gravity changes the velocity before the step is measured, so the tests and the final move
    // use the same path.
    velocity.y -= gravity * dt;
    const float speed = glm::length(velocity);
    if (speed <= 0) return;
    const Vec3 next = p + velocity * dt;
    if (PlayerAvatarSync* face = nullptr; !faceTargets.empty() && TryFindFaceHit(p, next, face)) {
        EnterFaceStick(*face);
        return;
    }
    if (VRTrashCan* can = nullptr; VRTrashCan::TryCapture(p, next, can)) {
        Log("Captured by trash can at " + Show(can->GetTransform().Position()));
        ReportDartsMiss();
        can->Consume(meat.Get(), settings.Get());
        return;
    }
    const Vec3 dir = velocity / speed;
    // The cast starts one radius behind the piece and is longer by the same amount, so it still
    // ends where the step ends. With radius 0.05, speed 5 and dt 0.02 it runs 0.15, from 0.05
    // behind to 0.1 ahead, and a surface the piece already touches lies in front of the start.
    if (auto hit = Sweep(p - dir * tuning.castRadius, dir, speed * dt + tuning.castRadius)) {
        HandleHit(*hit, p);
        return;
    }
    piece.SetPosition(p + velocity * dt);
    piece.Rotate(spinAxis, tuning.spinSpeed * dt, Space::World);
}

// Places the centre one radius off the surface so the next step starts clear of it. The phase
// stays Flight; callers set the new velocity themselves.
void MeatThrowController::FlyOn(const RaycastHit& hit) {
    meat->GetTransform().SetPosition(hit.point + hit.normal * settings->castRadius);
}

// Goes from special cases to general ones: game boards, the bin, the sides of table supports, then
// any surface by the tilt of its normal. A branch that returns without changing the phase leaves
// the piece flying with the velocity it set. The argument from is the position at the start of the
// step, since the piece has not moved yet.
void MeatThrowController::HandleHit(const RaycastHit& hit, Vec3 from) {
    const Collider* collider = hit.collider.Get();
    if (!collider) return;
    const Vec3 n = hit.normal;
    if (VRPachinkoBoard* pachinko = VRPachinkoBoard::FromCollider(collider); pachinko && pachinko->Game()) {
        if (pachinko->Game()->TryCapture(meat.Get(), hit.point, velocity, settings.Get())) {
            Log("Enter pachinko board at " + Show(hit.point));
            return;
        }
    }
    if (VRDartBoard* board = VRDartBoard::FromCollider(collider); board && board->Game()) {
        VRDartsGame* game = board->Game();
        if (game->TryCapture(meat.Get(), hit)) {
            Log("Stuck on dart board at " + Show(hit.point));
            return;
        }
        // Tells about the TryCapture call just made, so it must be read right after it. A refusal
        // that was no glance falls through, and the board is then treated like any other surface.
        if (game->LastCaptureGlanced()) {
            Log("Glanced off dart board rim at " + Show(hit.point));
            ReportDartsMiss();
            // Mirrors the velocity at the surface and keeps a fifth of it. Flying at (0, 0, 5)
            // into a normal of (0, 0, -1) mirrors to (0, 0, -5) and leaves at (0, 0, -1).
            velocity = (velocity - 2 * glm::dot(velocity, n) * n) * DartRimBounce;
            FlyOn(hit);
            return;
        }
    }
    if (VRTrashCan* can = VRTrashCan::FromCollider(collider)) {
        const Vec3 base = can->GetTransform().Position();
        if (VRTrashCan::IsNearMouth(from, base, settings->castRadius)) {
            Log("Hit trash can near the mouth -> consume");
            ReportDartsMiss();
            can->Consume(meat.Get(), settings.Get());
            return;
        }
        Log("Hit trash can side -> drop outside");
        ReportHit(hit);
        const Vec3 outside = VRTrashCan::PushOutside(from, base, settings->castRadius);
        meat->GetTransform().SetPosition(outside);
        Vec3 away = Flat(outside - base);
        away = glm::dot(away, away) < 1e-10f ? Vec3(0.0f) : glm::normalize(away);
        // Sideways speed is replaced by a slow push away from the bin, while a fall keeps its
        // speed: a vertical -2 stays, a rising 1.5 becomes 0. Without a sideways direction the
        // piece just drops.
        velocity = away * TrashCanBounceSpeed + Math::Up * std::min(velocity.y, 0.0f);
        return;
    }
    const VRShichirinLayout* table = layout.Get();
    // A support hit from the side must not count as a landing or a wall. The piece is set just off
    // that side and falls past it; no hit is reported, so the contact that counts can still
    // follow.
    if (table && table->IsSupport(collider) && std::abs(n.y) < GroundNormalMinY) {
        Log("Hit side of " + collider->GetObject().Name() + " -> drop outside");
        Vec3 out = Flat(n);
        out = glm::dot(out, out) < 1e-10f ? Vec3(0.0f) : glm::normalize(out);
        meat->GetTransform().SetPosition(hit.point + n * (settings->castRadius + SupportSideSkin));
        velocity = out * SupportSideBounceSpeed + Math::Up * std::min(velocity.y, 0.0f);
        return;
    }
    const bool tableSurface = IsTableSurface(*collider) || (table && table->IsSupport(collider));
    // A normal height of 0.5 means a slope of 60 degrees, so anything flatter counts as ground.
    if (n.y >= GroundNormalMinY) {
        if (tableSurface) {
            LandOnTable(hit);
            return;
        }
        const Vec3 h = Flat(velocity);
        // The depth is measured along the heading. A near-vertical drop has no heading to measure
        // along and simply comes to rest.
        if (glm::dot(h, h) <= 1e-4f || DepthAlongDirection(*collider, glm::normalize(h)) > ThinLedgeDepth) {
            EnterFloorRest(hit);
            return;
        }
        Log("Skip thin ledge top " + collider->GetObject().Name());
        velocity = Math::ProjectOnPlane(velocity, n);
        FlyOn(hit);
        return;
    }
    // Takes upright and slightly overhanging faces. Ceilings, slopes too steep for ground but too
    // tilted for a wall, and table surfaces go on to the deflection below, which removes the speed
    // into the surface and keeps the speed along it.
    if (n.y <= settings->wallNormalMaxY && n.y > -0.5f && !tableSurface) {
        EnterWallStick(hit);
        return;
    }
    Log("Deflect normal=" + Show(n));
    velocity = Math::ProjectOnPlane(velocity, n);
    FlyOn(hit);
}

// Width of the collider's world bounds as seen along d, which should have unit length. Half sizes
// of (0.5, 0.1, 0.02) give 0.04 along z, a thin ledge, but 1.0 along x. A rotated collider is
// measured by the box around it.
float MeatThrowController::DepthAlongDirection(const Collider& collider, Vec3 d) {
    const Vec3 e = collider.WorldBounds().Extents();
    return 2 * (std::abs(d.x) * e.x + std::abs(d.y) * e.y + std::abs(d.z) * e.z);
}

bool MeatThrowController::IsOverEatArea(Vec3 point) {
    std::array<RaycastHit, 16> hits;
    // Looks from 1 above the point to 1 below it, and counts triggers, which the flight's own
    // physics cast ignores. At most 16 hits are examined.
    const int count = Physics::RaycastAll(Ray(point + Math::Up, -Math::Up), hits, 2.0f,
                                          Physics::LayerBit(TableLayers::Area), TriggerQuery::Include);
    for (int i = 0; i < count; ++i)
        if (hits[static_cast<size_t>(i)].collider &&
            hits[static_cast<size_t>(i)].collider->CompareTag("eat_area"))
            return true;
    return false;
}

Quat MeatThrowController::LyingRotation() const {
    // Flat on its heading, and still turned over when its grilling side is B.
    const bool flipped = meat->SideValue() == static_cast<int>(Meat::Side::B);
    return MeatVRGrabAdapter::SettleRotation(meat->GetTransform().Rotation(), flipped);
}

// Lays the piece flat at the contact and ends the flight. ReportHit runs before the move, so its
// handlers still see the piece where the last step left it. The request to stay put has to come
// before EndMove, which does the release.
void MeatThrowController::LandOnTable(const RaycastHit& hit) {
    Log("LandOnTable at " + Show(hit.point));
    ReportHit(hit);
    Meat& piece = *meat;
    piece.GetTransform().SetPositionAndRotation(hit.point, LyingRotation());
    piece.RebaseRotation();
    if (!piece.IsNetworkSpawned()) {
        if (Vec3 surface; TryResolveLandingSurface(hit, surface)) {
            piece.SetVRPlacement(true);
            piece.RequestStayPutOnRelease(surface);
        } else {
            piece.RequestStayPutOnRelease();
        }
    } else if (IsOverEatArea(hit.point)) {
        // An online throw never feeds anyone.
        Log("Landed on eat area -> vanish");
        BeginVanish();
        return;
    }
    // Run inside Terminate so that recovering is already set when EndMove acts, and an exception
    // from it is caught.
    Terminate("land on table", [this] { meat->EndMove(); });
}

// Finds the height to rest at. The surface is set to the contact point even when the result is
// false, so test the result and not the value.
bool MeatThrowController::TryResolveLandingSurface(const RaycastHit& hit, Vec3& surface) const {
    surface = hit.point;
    VRShichirinLayout* table = layout.Get();
    if (!table) return false;
    if (table->IsSupport(hit.collider.Get())) {
        // Drops to a support just under the contact if it is nearer than one radius. With radius
        // 0.05 and contact height 0.80, a support at 0.77 is used, while one at 0.70 leaves the
        // contact point as it is.
        const Vec3 probe = hit.point + hit.normal * settings->castRadius;
        if (Vec3 below;
            table->TrySupportDirectlyBelow(probe, below) && hit.point.y - below.y < settings->castRadius)
            surface = below;
        return true;
    }
    return table->TryResolveRestSurface(hit.point, surface);
}

// Stores the pose at contact and the pose to rest in, for UpdateFloorRest to blend between. The
// resting pose keeps just the heading, so the piece ends up level.
void MeatThrowController::EnterFloorRest(const RaycastHit& hit) {
    Log("FloorRest at " + Show(hit.point));
    ReportDartsMiss();
    ReportHit(hit);
    Transform& piece = meat->GetTransform();
    floorStartPosition = piece.Position();
    floorStartRotation = piece.Rotation();
    floorRestPosition = hit.point + Math::Up * settings->surfaceOffset;
    floorRestRotation = Math::AngleAxis(piece.EulerAngles().y, Math::Up);
    phaseTime = 0;
    phase = Phase::FloorRest;
}

void MeatThrowController::UpdateFloorRest(float dt) {
    phaseTime += dt;
    // The settling takes 0.15 s, so 0.06 s gives t = 0.4. After that t stays at 1 and the piece
    // lies still until floorRestDuration is over.
    const float t = std::clamp(phaseTime / FloorSettleDuration, 0.0f, 1.0f);
    meat->GetTransform().SetPositionAndRotation(Math::Lerp(floorStartPosition, floorRestPosition, t),
                                                Math::Slerp(floorStartRotation, floorRestRotation, t));
    if (phaseTime >= settings->floorRestDuration) {
        Log("Vanish start");
        BeginVanish();
    }
}

void MeatThrowController::Squash() {
    Transform& piece = meat->GetTransform();
    // Only the piece's own y is flattened. EnterWallStick has turned that axis onto the wall
    // normal by then, so the piece is pressed against the wall.
    piece.SetLocalScale({baseScale.x, baseScale.y * settings->splatSquashScale, baseScale.z});
    Tween::Scale(piece, baseScale, SquashPunchDuration, Ease::OutBack).Clock(TweenClock::Pausable);
}

void MeatThrowController::EnterWallStick(const RaycastHit& hit) {
    const MeatThrowSettings& tuning = *settings;
    Log(fmt::format("WallStick at {} normal={}", Show(hit.point), Show(hit.normal)));
    ReportDartsMiss();
    ReportHit(hit);
    wallNormal = hit.normal;
    wallStickiness = MeatStickSlip::RandomStickiness();
    wallRoll = Math::AngleAxis(Random::Shared().Range(0.0f, 360.0f), Math::Up);
    // The roll about the piece's own up is applied first and then up is turned onto the normal;
    // the other order would tilt the piece off the wall. wallRoll is kept so that a bend in the
    // wall later changes the tilt without changing the roll.
    meat->GetTransform().SetPositionAndRotation(hit.point + wallNormal * tuning.surfaceOffset,
                                                Math::FromToRotation(Math::Up, wallNormal) * wallRoll);
    phaseTime = 0;
    phase = Phase::WallStick;
    // The phase is already set, so a failing effect leaves a piece that sticks as usual. The scale
    // is restored because the failure may come after the squash but before its tween brings it
    // back.
    try {
        Squash();
        if (tuning.playHitSE)
            if (SoundManager* sound = SoundManager::Instance())
                sound->PlaySE(tuning.hitSE, tuning.RandomHitPitch(), 0, false);
        if (tuning.playHitSmoke)
            if (GameManager* manager = GameManager::Instance()) manager->PlaySmokeOneShot(hit.point);
    } catch (const std::exception& error) {
        meat->GetTransform().SetLocalScale(baseScale);
        WarnWatchdog("wall stick effects threw", error.what());
    }
}

void MeatThrowController::UpdateWallStick(float dt) {
    const MeatThrowSettings& tuning = *settings;
    phaseTime += dt;
    // Stickiness stretches the wait: a stickDuration of 1 s with stickiness 1.3 holds for 1.3 s.
    if (phaseTime < tuning.stickDuration * wallStickiness) return;
    if (tuning.vanishAfterWallStick) {
        Log("Vanish on wall");
        BeginVanish();
        return;
    }
    Log("WallSlide start");
    stallTime = 0;
    catching = false;
    slideVelocity = tuning.slideSpeed * MeatStickSlip::SpeedScale(wallStickiness);
    catchWait = RandomIn(tuning.catchInterval);
    phaseTime = 0;
    phase = Phase::WallSlide;
}

// Alternates between sliding and short catches. A sliding frame speeds up, looks for a ledge
// below, moves, then finds the wall again and snaps to it. phaseTime was reset when the slide
// began, so slideTimeout covers the slide alone, catches included.
void MeatThrowController::UpdateWallSlide(float dt) {
    const MeatThrowSettings& tuning = *settings;
    const float s = MeatStickSlip::SpeedScale(wallStickiness);
    phaseTime += dt;
    if (phaseTime > tuning.slideTimeout) {
        Log(fmt::format("WallSlide timeout ({:.1f}s) -> Vanish", phaseTime));
        BeginVanish();
        return;
    }
    // The crawl: the piece catches now and then, and loses most of its speed each time.
    if (catching) {
        // Time spent caught counts as stalled and is cleared by the next frame that really moves.
        // A catchDuration longer than slideStallTimeout would therefore make the watchdog end the
        // slide.
        stallTime += dt;
        catchRemain -= dt;
        if (catchRemain <= 0) {
            catching = false;
            // A slide of 0.4 resumes at 0.12, unless the scaled minimum speed is higher.
            slideVelocity = std::max(slideVelocity * CatchResumeVelocityRate, tuning.minSlideSpeed * s);
            catchWait = RandomIn(tuning.catchInterval);
        }
        return;
    }
    catchWait -= dt;
    if (catchWait <= 0) {
        catching = true;
        catchRemain = RandomIn(tuning.catchDuration);
        return;
    }
    slideVelocity = std::min(slideVelocity + tuning.slideAccel * s * dt, tuning.slideMaxSpeed * s);

    const Vec3 n = wallNormal, down = -Math::Up;
    // The part of straight down that lies in the wall. For a normal of (0, 0.6, 0.8) this is (0,
    // -0.64, 0.48), which is normalized further on. On a nearly level surface almost nothing is
    // left, and the piece drops off.
    Vec3 dir = down - n * (glm::dot(down, n) / glm::dot(n, n));
    if (glm::dot(dir, dir) < 1e-4f) {
        Log("Slide direction lost normal=" + Show(n) + " -> Flight");
        // Leaving the wall starts a new fall with the full maxFlightTime; lifeTime runs on, so the
        // whole flight stays bounded.
        flightTime = 0;
        phase = Phase::Flight;
        velocity = down * slideVelocity;
        return;
    }
    dir = glm::normalize(dir);
    const float step = slideVelocity * dt;
    Transform& piece = meat->GetTransform();
    const Vec3 start = piece.Position();

    // Only surfaces that face upward can stop the slide. A distance of zero is left out because it
    // gives no ledge ahead to land on.
    if (auto ahead = Sweep(start, dir, step + tuning.castRadius);
        ahead && ahead->distance > 0 && ahead->normal.y >= GroundNormalMinY && ahead->collider) {
        const Collider& ledge = *ahead->collider;
        const VRShichirinLayout* table = layout.Get();
        if (IsTableSurface(ledge) || (table && table->IsSupport(&ledge))) {
            LandOnTable(*ahead);
            return;
        }
        // Measured along the wall normal, this is how far the ledge stands out from the wall, not
        // how long it is.
        if (DepthAlongDirection(ledge, wallNormal) > ThinLedgeDepth) {
            EnterFloorRest(*ahead);
            return;
        }
        Log("Step over thin ledge " + ledge.GetObject().Name());
        StepOverLedge(ledge);
    }
    // Reads the position again instead of using start, because StepOverLedge may have moved the
    // piece outward.
    piece.SetPosition(piece.Position() + dir * step);

    // Follow the wall's surface, round its bends, and drop off where it ends.
    const Ray probe(piece.Position() + wallNormal * SurfaceProbeOffset, -wallNormal);
    auto surface = Physics::Raycast(probe, SurfaceProbeDistance, Physics::LayerBit(TableLayers::Room),
                                    TriggerQuery::Ignore);
    if (!surface) {
        Log("Wall surface lost -> Flight");
        flightTime = 0;
        phase = Phase::Flight;
        velocity = dir * slideVelocity;
    } else if (surface->normal.y >= GroundNormalMinY) {
        EnterFloorRest(*surface);
        return;
    } else {
        piece.SetPosition(surface->point + surface->normal * tuning.surfaceOffset);
        const Vec3 d = surface->normal - wallNormal;
        if (glm::dot(d, d) >= 1e-10f) {
            wallNormal = surface->normal;
            piece.SetRotation(Math::FromToRotation(Math::Up, wallNormal) * wallRoll);
        }
    }
    const Vec3 moved = piece.Position() - start;
    // Compares the position after snapping to the wall, so a step that the snap undoes counts as
    // no progress. The limit is a move of 0.1 mm per frame.
    stallTime = glm::dot(moved, moved) < StallDistanceSqr ? stallTime + dt : 0.0f;
}

// Moves the piece out along the wall normal until it is surfaceOffset beyond the ledge's outer
// face. With normal +z, a ledge centred at z 1.0 with half depth 0.04, an offset of 0.01 and the
// piece at 0.97, it moves 0.08 to 1.05.
void MeatThrowController::StepOverLedge(const Collider& ledge) {
    const Bounds bounds = ledge.WorldBounds();
    const Vec3 c = bounds.Center(), e = bounds.Extents(), n = wallNormal;
    Transform& piece = meat->GetTransform();
    const Vec3 p = piece.Position();
    const float reach = std::abs(n.x) * e.x + std::abs(n.y) * e.y + std::abs(n.z) * e.z;
    piece.SetPosition(p + n * (glm::dot(c, n) + reach + settings->surfaceOffset - glm::dot(p, n)));
}

void MeatThrowController::BeginVanish() {
    phase = Phase::Vanish;
    phaseTime = 0;
    vanished = true;
    Transform& piece = meat->GetTransform();
    // The squash tween may still be driving the scale and would fight the shrinking.
    Tween::Cancel(piece.GetObject());
    vanishTweenId = Tween::Scale(piece, Vec3(0.0f), settings->vanishDuration, Ease::InBack)
                        .Clock(TweenClock::Pausable)
                        .OnComplete([this] {
                            vanishTweenId = -1;
                            Recover();
                        });
}

// Works in two stages. The first call starts a normal vanish; if that fails to finish in time, the
// next call finds the phase already Vanish, sets the scale to zero by hand and ends the flight.
void MeatThrowController::Abort(const std::string& reason) {
    WarnWatchdog(reason);
    ReportDartsMiss();
    if (phase != Phase::Vanish) {
        BeginVanish();
        return;
    }
    if (vanishTweenId != -1) {
        Tween::Cancel(TweenId{vanishTweenId});
        vanishTweenId = -1;
    }
    meat->GetTransform().SetLocalScale(Vec3(0.0f));
    Terminate(reason, [this] { RecoverBody(); });
}

// Ends the flight without touching the piece's pose, scale or move state, for a caller that takes
// the piece over.
void MeatThrowController::Detach(const std::string& reason) {
    Log("Detach: " + reason);
    Terminate(reason, nullptr);
}

void MeatThrowController::Recover() {
    Terminate("recover", [this] { RecoverBody(); });
}

void MeatThrowController::RecoverBody() {
    Log("Recover");
    if (!CanSimulate()) return;
    Meat& piece = *meat;
    piece.GetTransform().SetRotation(LyingRotation());
    // A piece that vanished is gone for good: handing it back would leave it on the table unseen.
    if (piece.IsNetworkSpawned() || disposeAfterVanish || vanished)
        piece.Done();
    else
        piece.EndMove();
}

// The common way out. The flag is set before body runs, so a call that comes back here from
// EndMove or Done does nothing, and OnDestroyed knows the end was orderly. If body throws, Done is
// tried as a last resort, and the component is destroyed either way. An empty body is allowed.
void MeatThrowController::Terminate(const std::string& reason, const std::function<void()>& body) {
    if (recovering) return;
    recovering = true;
    if (body) {
        try {
            body();
        } catch (const std::exception& error) {
            WarnWatchdog(reason + " threw", error.what());
            try {
                if (Meat* piece = meat.Get()) piece->Done();
            } catch (const std::exception& again) {
                engine::Log::Error("[MeatThrow] {}", again.what());
            }
        }
    }
    Object::Destroy(*this);
}

// Handles a component removed without Terminate while its piece lives on. If the piece is still in
// MoveStart, its size is restored and vanished is cleared, so an offline piece can be handed back
// visible instead of being disposed of.
void MeatThrowController::OnDestroyed() {
    Meat* piece = meat.Get();
    if (recovering || !piece || !piece->IsActiveAndEnabled() || piece->GetObject().IsBeingDestroyed()) return;
    WarnWatchdog("destroyed without recover");
    recovering = true;
    try {
        if (piece->MoveStateValue() == static_cast<int>(MoveState::MoveStart)) {
            piece->GetTransform().SetLocalScale(baseScale);
            vanished = false;
            RecoverBody();
        }
    } catch (const std::exception& error) {
        engine::Log::Error("[MeatThrow] {}", error.what());
    }
}

void MeatThrowController::ReportHit(const RaycastHit& hit) {
    if (hitReported) return;
    // Set before raising, so a handler that leads to another contact cannot raise the event twice.
    // An exception in a handler is logged and the flight goes on.
    hitReported = true;
    try {
        Hit().Raise(meat.Get(), hit);
    } catch (const std::exception& error) {
        WarnWatchdog("Hit handler threw", error.what());
    }
}

// The first end of a flight anywhere but on a dart board counts as a miss for the scene's darts game.
void MeatThrowController::ReportDartsMiss() {
    if (dartsMissReported) return;
    // Set even when no board takes the miss, so a flight makes a single attempt.
    dartsMissReported = true;
    Meat* piece = meat.Get();
    // The board aimed at; a throw aimed at none counts against the scene's board.
    auto* board = dynamic_cast<VRDartBoard*>(AimTarget());
    if (!board && piece) board = VRDartBoard::ForScene(piece->GetObject().GetScene());
    if (board && board->IsAvailable() && board->Game() && board->Game()->TryRecordMiss(piece))
        Log("Darts miss");
}

void MeatThrowController::Log(const std::string& message) const {
    // Launch assigns settings right after adding the component, before its first message.
    if (settings && settings->verboseLog) engine::Log::Info("[MeatThrow] {}", message);
}

void MeatThrowController::WarnWatchdog(const std::string& reason, const std::string& error) const {
    // Indexed by the value of Phase, so the names must keep the order of the enum.
    static constexpr const char* Phases[] = {"Flight",    "WallStick", "WallSlide",
                                             "FloorRest", "Vanish",    "FaceStick"};
    // The piece may already be gone; zeros and a moveState of -1 then stand in for its values.
    const Meat* piece = meat.Get();
    const Vec3 position = piece ? piece->GetTransform().Position() : Vec3(0.0f);
    const Vec3 scale = piece ? piece->GetTransform().LocalScale() : Vec3(0.0f);
    std::string line = fmt::format(
        "[MeatThrow] WATCHDOG {} phase={} phaseTime={:.2f} life={:.2f} flight={:.2f} stall={:.2f} pos={} "
        "vel={} "
        "wallNormal={} scale={} catching={} slideV={:.3f} spawned={} moveState={} tweening={} pause={} "
        "standalone={} recovering={}",
        reason, Phases[static_cast<int>(phase)], phaseTime, lifeTime, flightTime, stallTime, Show(position),
        Show(velocity), Show(wallNormal), Show(scale), catching, slideVelocity,
        piece && piece->IsNetworkSpawned(), piece ? piece->MoveStateValue() : -1,
        piece && Tween::IsTweening(piece->GetObject()), GameDeltaTime::IsPause,
        GameManager::IsStandaloneSession(), recovering);
    if (!error.empty()) line += "\n" + error;
    engine::Log::Warning("{}", line);
}

}  // namespace qz::vr
