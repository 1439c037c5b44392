/*
 * Tests a thrown piece against heads, holds it at the face it hits, and shows the hit player a
 * splat. On the throwing side, targets are collected, each flight step is swept against them, and
 * a hit enters the FaceStick phase, which notifies the avatar and later ends in the vanish phase.
 * On the receiving side, VRFaceSplat listens to the static FaceHit event, builds copies of the
 * piece's meshes under the head, and ages them step by step until Evaluate reports them finished.
 * The copies hang from the head and not from the piece, so they can outlast it.
 */
#include "vr/hands/throwing/MeatFaceHit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "match/GameManager.h"
#include "match/meat/Meat.h"
#include "online/player/PlayerAvatarSync.h"
#include "shell/sound/SoundManager.h"
#include "vr/hands/throwing/MeatThrowController.h"
#include "vr/hands/throwing/ThrowTuning.h"

namespace qz::vr {

using namespace engine;

// ---- The geometry and the filter ----

bool MeatFaceHit::SweptSphereHitsPoint(Vec3 from, Vec3 to, Vec3 center, float radius) {
    const Vec3 d = to - from;
    const float len2 = glm::dot(d, d);
    Vec3 closest = from;
    // Finds the point of the path nearest the centre; the clamp keeps it between the two ends.
    // From (0,0,0) to (2,0,0) with the centre at (1,0.1,0) it is (1,0,0), a miss of 0.1, so a
    // radius of 0.15 hits. A step too short to divide by is tested as a resting sphere at its
    // start.
    if (len2 >= 1e-10f) closest = from + d * std::clamp(glm::dot(center - from, d) / len2, 0.0f, 1.0f);
    const Vec3 miss = center - closest;
    return glm::dot(miss, miss) <= radius * radius;
}

bool MeatFaceHit::IsCandidate(int avatarOwnerId, bool isBot, int throwerOwnerId) {
    // A negative thrower id means the thrower is unknown, so nobody is excluded. Bots pass even
    // when their owner id equals the thrower's.
    return avatarOwnerId != throwerOwnerId || throwerOwnerId < 0 || isBot;
}

// ---- The thrower's side: the flight's face phase ----

float MeatThrowController::FaceHitRadius() const {
    // Adding the piece's radius to the head's lets the sweep treat the head as a single point.
    return settings->faceHitRadius + settings->castRadius;
}

void MeatThrowController::CollectFaceTargets() {
    faceTargets.clear();
    for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>()) {
        // The host flies the piece, so the heads that count are its own copies of the avatars.
        if (!avatar->LogicalHeadAnchor() || !avatar->IsServer()) continue;
        const net::NetworkObject* object = avatar->GetNetworkObject();
        // An avatar without a network object gets owner -1, which can't equal a valid thrower id,
        // so it remains a target.
        const int owner = object ? object->OwnerId() : -1;
        if (MeatFaceHit::IsCandidate(owner, avatar->IsBot(), throwerOwnerId))
            faceTargets.emplace_back(*avatar);
    }
}

bool MeatThrowController::TryFindFaceHit(Vec3 from, Vec3 to, PlayerAvatarSync*& face) {
    face = nullptr;
    const float radius = FaceHitRadius();
    // Runs backwards so that erasing a vanished avatar doesn't shift the entries still to be
    // visited. The first hit met in this order is returned, without comparing distances.
    for (size_t i = faceTargets.size(); i-- > 0;) {
        PlayerAvatarSync* avatar = faceTargets[i].Get();
        Transform* head = avatar ? avatar->LogicalHeadAnchor() : nullptr;
        if (!head) {
            faceTargets.erase(faceTargets.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (MeatFaceHit::SweptSphereHitsPoint(from, to, head->Position(), radius)) {
            face = avatar;
            return true;
        }
    }
    return false;
}

void MeatThrowController::EnterFaceStick(PlayerAvatarSync& face) {
    // The face must have a head anchor, as TryFindFaceHit ensures for the one it returns.
    Transform& head = *face.LogicalHeadAnchor();
    const Vec3 headPosition = head.Position();
    // Below about 0.01 units per second the velocity gives no usable direction, so the piece is
    // taken to have come from straight ahead of the face.
    Vec3 dir = glm::dot(velocity, velocity) > 1e-4f ? glm::normalize(velocity) : -head.Forward();
    const Vec3 stuck = headPosition - dir * settings->faceSplatDistance;
    stuckFace = Ref<PlayerAvatarSync>(face);
    // Kept in the head's own frame, so that UpdateFaceStick can carry the piece along when the
    // head turns as well as when it moves.
    stuckFaceLocalOffset = Math::Inverse(head.Rotation()) * (stuck - headPosition);
    Transform& piece = meat->GetTransform();
    piece.SetPositionAndRotation(stuck, Math::FromToRotation(Math::Up, -dir));
    // Timer and phase are set before the effects, so an exception in those can't keep the piece
    // from sticking and later vanishing.
    phaseTime = 0;
    phase = Phase::FaceStick;
    Log(fmt::format("FaceStick seat={} bot={}", face.SeatIndex(), face.IsBot()));
    try {
        // Flattened along its height at once, then sprung back to the base scale. The handler
        // below restores that scale if something throws in between.
        piece.SetLocalScale({baseScale.x, baseScale.y * settings->splatSquashScale, baseScale.z});
        Tween::Scale(piece, baseScale, SquashPunchDuration, Ease::OutBack).Clock(TweenClock::Pausable);
        face.ServerNotifyFaceHit(meat->GetNetworkObject());
    } catch (const std::exception& error) {
        piece.SetLocalScale(baseScale);
        WarnWatchdog("face stick effects threw", error.what());
    }
}

void MeatThrowController::UpdateFaceStick(float dt) {
    phaseTime += dt;
    // If the avatar or its head is gone, the piece stays where it was last put; the timer runs on
    // regardless and still ends the phase.
    if (PlayerAvatarSync* face = stuckFace.Get())
        if (Transform* head = face->LogicalHeadAnchor())
            meat->GetTransform().SetPosition(head->Position() + head->Rotation() * stuckFaceLocalOffset);
    if (phaseTime >= settings->faceStickDuration) {
        Log("Vanish from face");
        BeginVanish();
    }
}

// ---- The victim's side: the splat over the eyes ----

VRFaceSplat& VRFaceSplat::Attach(Object& host) {
    return host.GetOrAddComponent<VRFaceSplat>();
}

void VRFaceSplat::OnEnabled() {
    subscription = PlayerAvatarSync::FaceHit.Subscribe(
        this, [this](PlayerAvatarSync& sync, net::NetworkObject* meat) { OnFaceHit(sync, meat); });
}

void VRFaceSplat::OnDisabled() {
    PlayerAvatarSync::FaceHit.Unsubscribe(subscription);
    subscription = 0;
    ClearAll();
}

void VRFaceSplat::OnFaceHit(PlayerAvatarSync& sync, net::NetworkObject* meatObject) {
    // The event is shared by all avatars, so hits on other players and on avatars in another scene
    // are dropped here.
    if (!sync.IsLocalPlayer() || sync.GetObject().GetScene() != GetObject().GetScene()) return;
    Show(meatObject ? meatObject->GetObject().GetComponent<Meat>() : nullptr);
}

bool VRFaceSplat::CanShow() const {
    const GameManager* manager = GameManager::Instance();
    // With no game manager there is nothing to forbid input, so splats are allowed.
    return !manager || manager->CanInput();
}

bool VRFaceSplat::ResolveHead() {
    // The head is cached once found. The rig's head is preferred, and the main camera stands in
    // without one.
    if (head) return true;
    if (xr::XrRig* rig = xr::XrRig::Current(); rig && rig->head) {
        head = rig->head;
        return true;
    }
    if (Camera* camera = Camera::Main()) {
        head = Ref<Transform>(camera->GetTransform());
        return true;
    }
    return false;
}

float VRFaceSplat::ComputeSplatScale(Vec2 size, float targetWidth, float minWidth) {
    const float m = std::max(size.x, size.y), n = std::min(size.x, size.y);
    if (m <= 1e-4f) return 1.0f;
    // Fits the longer side to the target, then enlarges if the shorter would fall below the
    // minimum. For 0.1 by 0.05, with 0.3 and 0.24, the factors are 3 and 4.8, so 4.8 wins and the
    // long side grows to 0.48. A size near zero keeps scale 1, avoiding the division.
    float s = targetWidth / m;
    if (n > 1e-4f) s = std::max(s, minWidth / n);
    return s;
}

std::tuple<float, float, bool> VRFaceSplat::Evaluate(float time, float hold, float slide) {
    // The punch shrinks from 1.35 to 1 and is checked first, so it plays even if hold is shorter.
    // Hold counts from the splat's birth, not from the end of the punch.
    if (time < PunchDuration) {
        const float k = time / PunchDuration;
        return {PunchScale - (PunchScale - 1.0f) * std::min(k * k, 1.0f), 0.0f, false};
    }
    if (time < hold) return {1.0f, 0.0f, false};
    if (slide > 0) {
        // The drop accelerates with the square of the time: with hold 2 and slide 1.2, at 2.6 s k
        // is 0.5 and the drop 0.0875. At 3.2 s the splat is finished; with no slide time it
        // finishes as soon as hold is over.
        const float k = (time - hold) / slide;
        if (k < 1) return {1.0f, SlideDistance * k * k, false};
    }
    return {1.0f, 0.0f, true};
}

bool VRFaceSplat::Apply(Splat& splat) {
    const float hold = settings ? settings->faceSplatHold : 2.0f;
    const float slide = settings ? settings->faceSplatSlide : 1.2f;
    const auto [factor, drop, finished] = Evaluate(splat.time, hold, slide);
    // False tells OnStep to destroy and remove the splat; nothing is moved in that case.
    if (finished) return false;
    if (Object* root = splat.root.Get()) {
        root->GetTransform().SetLocalPosition(splat.baseLocalPosition + Vec3(0.0f, -drop, 0.0f));
        root->GetTransform().SetLocalScale(splat.baseLocalScale * factor);
    }
    return true;
}

void VRFaceSplat::SendHapticToControllers(float amplitude, float duration) {
    if (!xr::XrSystem::IsActive()) return;
    xr::XrSystem::SendHaptic(xr::Hand::Left, amplitude, duration);
    xr::XrSystem::SendHaptic(xr::Hand::Right, amplitude, duration);
}

bool VRFaceSplat::Show(Meat* meat) {
    if (!meat || !CanShow() || !ResolveHead()) return false;
    if (!settings) settings = Ref<MeatThrowSettings>(MeatThrowSettings::FindOrDefault(this));
    // Makes room before adding: the oldest go first until at most two remain, so the new one
    // brings the count to no more than MaxSplats.
    while (splats.size() > static_cast<size_t>(MaxSplats - 1)) {
        if (Object* old = splats.front().root.Get()) old->Destroy();
        splats.erase(splats.begin());
    }
    Object& root = Object::Create("VRFaceSplat", &head->GetObject());
    root.GetTransform().SetLocalPositionAndRotation(Vec3(0.0f), Math::Identity);
    Vec2 footprint(0.0f);
    bool any = false;
    for (MeshRenderer* renderer : meat->GetObject().GetComponentsInChildren<MeshRenderer>(true)) {
        if (!renderer->mesh) continue;
        const Vec3 scale = renderer->GetTransform().LossyScale();
        const Bounds local = renderer->mesh->LocalBounds();
        Object& copy = Object::Create(renderer->GetObject().Name(), &root);
        copy.SetLayer(head->GetObject().Layer());
        // Offsets each copy by its scaled bounds centre, so the mesh is centred on the root even
        // if its pivot is elsewhere. Turning and scaling the root then happens about the middle of
        // the piece.
        copy.GetTransform().SetLocalPositionAndRotation(-(local.Center() * scale), Math::Identity);
        copy.GetTransform().SetLocalScale(scale);
        auto& drawn = copy.AddComponent<MeshRenderer>();
        drawn.mesh = renderer->mesh;
        drawn.materials = renderer->materials;
        drawn.castShadows = false;
        drawn.receiveShadows = false;
        drawn.Overrides() = renderer->Overrides();
        const Vec3 e = local.Extents();
        // Only x and z count, since y is the thickness that will point at the viewer. With several
        // meshes the largest extent on each axis is used.
        footprint = glm::max(footprint, Vec2(2 * e.x * std::abs(scale.x), 2 * e.z * std::abs(scale.z)));
        any = true;
    }
    if (!any) {
        root.Destroy();
        return false;
    }
    // Turns the piece's upper side toward the eyes. The random roll of up to 25 degrees is
    // multiplied on the left, so it turns the piece about the line of sight after that and doesn't
    // tilt it away.
    const Quat upToBack = Math::FromToRotation(Math::Up, -Math::Forward);
    root.GetTransform().SetLocalRotation(
        Math::AngleAxis(Random::Shared().Range(-25.0f, 25.0f), Math::Forward) * upToBack);
    const float s = ComputeSplatScale(footprint, TargetWidth, MinWidth);
    Splat splat;
    splat.root = Ref<Object>(root);
    splat.baseLocalPosition = {Random::Shared().Range(-0.02f, 0.02f), Random::Shared().Range(-0.01f, 0.03f),
                               ViewDistance};
    splat.baseLocalScale = Vec3(s);
    splats.push_back(splat);
    // Run at age 0 so that the splat already has its place and its enlarged punch scale before the
    // first OnStep.
    Apply(splats.back());
    SendHapticToControllers(HapticAmplitude, HapticDuration);
    if (settings->playHitSE)
        if (SoundManager* sound = SoundManager::Instance())
            sound->PlaySE(settings->hitSE, settings->RandomHitPitch(), 0, false);
    return true;
}

void VRFaceSplat::ClearAll() {
    for (Splat& splat : splats)
        if (Object* root = splat.root.Get()) root->Destroy();
    splats.clear();
}

void VRFaceSplat::OnStep() {
    if (splats.empty()) return;
    // Splats are removed at once when input is no longer allowed, without playing out their slide.
    if (!CanShow()) {
        ClearAll();
        return;
    }
    // Unscaled time, so a splat also runs its course while game time is slowed or stopped.
    const float dt = Time::UnscaledDeltaTime();
    // Backwards, so that erasing a finished splat leaves the indices still to come intact. A splat
    // whose root was destroyed elsewhere, for instance along with the head, is dropped here too.
    for (size_t i = splats.size(); i-- > 0;) {
        Splat& splat = splats[i];
        splat.time += dt;
        if (!splat.root || !Apply(splat)) {
            if (Object* root = splat.root.Get()) root->Destroy();
            splats.erase(splats.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

}  // namespace qz::vr
