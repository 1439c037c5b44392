/*
 * Turns a humanoid model into a seated avatar whose head, arms and spine follow outside
 * transforms. Build poses, scales and lowers the model, hangs a constraint rig under it and hands
 * bones, targets and sources to Initialize, which measures arm lengths and rest rotations in the
 * pose of that moment. From then on Tick moves only targets, hints and arm weights, and leaves
 * bending the bones to the constraints. Scaling has to come before the seat is measured, and both
 * before Initialize, because the stored lengths are in world units. HandGripPoser stands apart: it
 * records the fingers' rest rotations once and then writes those bones directly.
 */
#include "online/avatars/SeatedAvatarRig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Object.h"

namespace qz {

using namespace engine;

namespace {

// Share of the remaining distance to cover in dt, so that easing does not depend on the frame
// rate: two steps of dt/2 end where one step of dt does. Rate 4 with dt 0.1 gives 1 - exp(-0.4),
// about 0.33; dt 0 gives 0.
float Exp01(float rate, float dt) {
    return Math::Clamp01(1.0f - std::exp(-rate * dt));
}

Object& Child(Object& parent, const char* name) {
    return Object::Create(name, &parent);
}

Transform* Bone(Animator& animator, HumanBone bone) {
    return animator.GetBoneTransform(bone);
}

RotationFollowConstraint& AddFollow(Object& rig, const char* name, Transform* constrained,
                                    Transform* source) {
    auto& c = Child(rig, name).AddComponent<RotationFollowConstraint>();
    c.constrained = constrained;
    c.sources.push_back({source, 1.0f});
    c.weight = 1;
    return c;
}

// Any of the three bones may come back null on an incomplete skeleton; Initialize and Tick
// therefore check root, mid and tip before using them.
TwoBoneIKConstraint& AddArm(Object& rig, const char* name, Animator& animator, HumanBone upper,
                            HumanBone lower, HumanBone hand, Transform* target, Transform* hint) {
    auto& c = Child(rig, name).AddComponent<TwoBoneIKConstraint>();
    c.root = Bone(animator, upper);
    c.mid = Bone(animator, lower);
    c.tip = Bone(animator, hand);
    c.target = target;
    c.hint = hint;
    c.targetPositionWeight = c.targetRotationWeight = c.hintWeight = c.weight = 1;
    return c;
}

}  // namespace

// ---- Builder ----

SeatedAvatarRig* AvatarIKRigBuilder::Build(Object& root,
                                           const std::shared_ptr<AnimatorController>& controller,
                                           float targetHeadHeight, Transform* headSource,
                                           Transform* leftHandSource, Transform* rightHandSource) {
    Animator* animator = root.GetComponentInChildren<Animator>(true);
    // The head is required because scaling and the seat search are both based on its height. A
    // refusal here leaves the model unchanged.
    if (!animator || !animator->IsHuman() || !Bone(*animator, HumanBone::Head)) {
        Log::Error("[AvatarIKRigBuilder] Humanoidではないため着席IKを構築できません ({})", root.Name());
        return nullptr;
    }
    Transform& rootT = root.GetTransform();
    animator->controller = controller;
    // A step of zero time puts the bones into the controller's pose now, since the heights below
    // are read from the bones.
    animator->Rebind();
    animator->Update(0);

    // Scale to the common head height; implausible heights count as the nearest plausible one.
    Transform* head = Bone(*animator, HumanBone::Head);
    float h = head->Position().y - rootT.Position().y;
    // A head level with or below the root gives no usable ratio, so the model keeps its own scale.
    if (h > 0.001f) {
        // With a target of 1.2, a head at 1.5 is scaled by 0.8 and lands on 1.2. A head at 0.5
        // counts as 1.0 and is scaled by 1.2, so it ends at 0.6: the limits cap the scale instead
        // of forcing the height.
        h = std::clamp(h, MinHeadHeight, MaxHeadHeight);
        rootT.SetLocalScale(rootT.LocalScale() * (targetHeadHeight / h));
        // The seat is measured next, so the pose has to be evaluated at the new scale first.
        animator->Update(0);
    }

    // Sink onto the seat: the root is the seat's surface.
    if (Transform* hips = Bone(*animator, HumanBone::Hips)) {
        const float r = rootT.Position().y;
        // Measured again after scaling, because the search radius and drop are fractions of the
        // final height.
        const float headHeight = head->Position().y - r;
        const ButtMeasure measure = TryMeasureButtBottomY(root, *animator, *hips, headHeight);
        float delta;
        if (measure.found) {
            // Brings the lowest point to SeatSinkDepth below the root's height. A bottom 0.30
            // above the root gives -0.01 - 0.30 = -0.31. The clamp limits a bad measurement to 1.5
            // down or 0.35 up.
            delta = std::clamp(r - SeatSinkDepth - measure.bottomY, -1.5f, 0.35f);
            Log::Info("[AvatarIKRigBuilder] 接地(mesh/{}): butt={:.3f} delta={:.3f}", measure.mode,
                      measure.bottomY - r, delta);
        } else {
            // Without a usable mesh the hips bone is placed HipsSeatOffset above the root's old
            // height: hips 0.45 above it give a delta of -0.40.
            delta = -(hips->Position().y - r - HipsSeatOffset);
            Log::Info("[AvatarIKRigBuilder] 接地(bone-fallback): delta={:.3f}", delta);
        }
        rootT.SetPosition(rootT.Position() + Vec3(0.0f, delta, 0.0f));
    }

    animator->Update(0);
    SeatedAvatarRig::Parts parts;
    parts.animator = animator;
    parts.headBone = head;
    // World rotations of the hands before the rig exists, so no constraint has touched them yet; a
    // missing hand bone leaves the identity.
    parts.leftHandRest = Bone(*animator, HumanBone::LeftHand)
                             ? Bone(*animator, HumanBone::LeftHand)->Rotation()
                             : Math::Identity;
    parts.rightHandRest = Bone(*animator, HumanBone::RightHand)
                              ? Bone(*animator, HumanBone::RightHand)->Rotation()
                              : Math::Identity;

    // The rig hangs under the avatar's root, so targets that have no source still travel with the
    // avatar.
    Object& rigObject = Child(root, "SeatIKRig");
    auto& rig = rigObject.AddComponent<Rig>();
    parts.headTarget = &Child(rigObject, "HeadTarget").GetTransform();
    parts.handLTarget = &Child(rigObject, "HandLTarget").GetTransform();
    parts.handRTarget = &Child(rigObject, "HandRTarget").GetTransform();
    parts.handLHint = &Child(rigObject, "HandLHint").GetTransform();
    parts.handRHint = &Child(rigObject, "HandRHint").GetTransform();
    // Without a spine bone spineTarget stays null, and Tick then skips both the lean and the
    // breathing.
    if (Transform* spine = Bone(*animator, HumanBone::Spine)) {
        parts.spineBone = spine;
        parts.spineTarget = &Child(rigObject, "SpineTarget").GetTransform();
        AddFollow(rigObject, "SpineBend", spine, parts.spineTarget);
    }
    AddFollow(rigObject, "HeadRotation", head, parts.headTarget);
    parts.leftArmIK =
        &AddArm(rigObject, "LeftArmIK", *animator, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm,
                HumanBone::LeftHand, parts.handLTarget, parts.handLHint);
    parts.rightArmIK =
        &AddArm(rigObject, "RightArmIK", *animator, HumanBone::RightUpperArm, HumanBone::RightLowerArm,
                HumanBone::RightHand, parts.handRTarget, parts.handRHint);

    auto& builder = root.GetOrAddComponent<RigBuilder>();
    builder.layers.push_back(Ref<Rig>(&rig));
    // The rig layer was added after the first binding, so the animator is bound again before
    // Initialize measures the bones.
    animator->Rebind();
    animator->Update(0);

    parts.headSource = headSource;
    parts.handLSource = leftHandSource;
    parts.handRSource = rightHandSource;
    auto& seated = root.AddComponent<SeatedAvatarRig>();
    seated.Initialize(parts);

    auto& poser = root.AddComponent<HandGripPoser>();
    // A model without usable finger bones loses only the poser; the seated rig is still returned.
    if (!poser.TryInitialize(animator)) Object::DestroyImmediate(poser);
    return &seated;
}

// Looks for the lowest skinned vertex inside an upright cylinder round the hips, below the hips
// bone. Meshes skinned to the hips or upper legs are judged by bone weight, others by how far the
// vertex lies below the hips. All renderers share one minimum and one count, and the caller may
// use bottomY only when found is true.
AvatarIKRigBuilder::ButtMeasure AvatarIKRigBuilder::TryMeasureButtBottomY(Object& root, Animator& animator,
                                                                          Transform& hips, float headHeight) {
    ButtMeasure result;
    std::vector<Transform*> collected;
    for (HumanBone b : {HumanBone::Hips, HumanBone::LeftUpperLeg, HumanBone::RightUpperLeg})
        if (Transform* t = animator.GetBoneTransform(b)) collected.push_back(t);
    const Vec3 p = hips.Position();
    // The floor of 0.5 keeps the search usable when the head is barely above the root: the radius
    // is then at least 0.075. A head height of 1.2 gives a radius of 0.18.
    const float H = std::max(headHeight, 0.5f);
    const float radius = ButtSearchRadiusRatio * H;
    const float lower = p.y - ButtMaxDropRatio * H;
    bool anyByWeight = false;
    float lowest = 0;
    int counted = 0;

    for (SkinnedMeshRenderer* renderer : root.GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        if (!renderer->mesh) continue;
        const MeshData& data = renderer->mesh->Data();
        // The current (seated) pose of every vertex, as the renderer would draw it.
        std::vector<Mat4> toWorld(data.inverseBindPoses.size(), renderer->GetTransform().LocalToWorld());
        std::vector<bool> isCollected(data.inverseBindPoses.size(), false);
        // Slots without a bone keep the renderer's own matrix from the initialisation above, and
        // bones beyond the number of bind poses are ignored.
        for (size_t i = 0; i < toWorld.size() && i < renderer->bones.size(); ++i)
            if (Transform* bone = renderer->bones[i].Get()) {
                // The inverse bind pose takes a vertex from mesh space into the bone's space, and
                // the bone's current matrix takes it on to the world.
                toWorld[i] = bone->LocalToWorld() * data.inverseBindPoses[i];
                isCollected[i] = std::find(collected.begin(), collected.end(), bone) != collected.end();
            }
        const bool anySlot = std::find(isCollected.begin(), isCollected.end(), true) != isCollected.end();
        // Weights can decide only if this mesh uses one of the collected bones and has one skin
        // entry per vertex; otherwise the height test further down applies.
        const bool weighted = anySlot && data.skin.size() == data.positions.size();
        for (size_t v = 0; v < data.positions.size(); ++v) {
            Vec3 world;
            if (data.skin.size() == data.positions.size() && !toWorld.empty()) {
                Vec4 sum(0.0f);
                const SkinWeights& s = data.skin[v];
                for (int k = 0; k < 4; ++k) {
                    const size_t slot = s.bones[static_cast<size_t>(k)];
                    if (s.weights[k] <= 0 || slot >= toWorld.size()) continue;
                    sum += s.weights[k] * (toWorld[slot] * Vec4(data.positions[v], 1.0f));
                }
                world = Vec3(sum);
            } else {
                world = Vec3(renderer->GetTransform().LocalToWorld() * Vec4(data.positions[v], 1.0f));
            }
            // Comparisons with NaN are false, so a broken vertex would pass the two rejections
            // below and could spoil the minimum.
            if (!std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z)) continue;
            if (world.y > p.y) continue;
            const float dx = world.x - p.x, dz = world.z - p.z;
            // Horizontal distance only, compared squared to save the root. It keeps the far ends
            // of the thighs, and whatever hangs from them, out of the minimum.
            if (dx * dx + dz * dz > radius * radius) continue;
            bool counts;
            if (weighted) {
                // Weights of the collected bones add up: 0.25 on the hips and 0.20 on an upper leg
                // make 0.45, which passes the threshold of 0.4 although neither does alone.
                float w = 0;
                const SkinWeights& s = data.skin[v];
                for (int k = 0; k < 4; ++k) {
                    const size_t slot = s.bones[static_cast<size_t>(k)];
                    if (slot < isCollected.size() && isCollected[slot]) w += s.weights[k];
                }
                counts = w >= BoneWeightThreshold;
                if (counts) anyByWeight = true;
            } else {
                // With the hips at 0.9 and H at 1.2 the limit is 0.9 - 0.18 = 0.72, so lower
                // vertices, such as those of hanging legs, do not count.
                counts = world.y >= lower;
            }
            if (!counts) continue;
            // The first vertex replaces the starting 0, which would otherwise win over every
            // positive height.
            lowest = counted == 0 ? world.y : std::min(lowest, world.y);
            ++counted;
        }
    }
    result.counted = counted;
    // A few stray vertices are not taken for a seat: below MinCandidateVertices found stays false
    // and Build falls back to the hips bone.
    if (counted >= MinCandidateVertices) {
        result.found = true;
        result.bottomY = lowest;
        result.mode = anyByWeight ? "weights" : "geom";
    } else if (anyByWeight) {
        result.mode = "weights";
    }
    return result;
}

// ---- Rig ----

Quat SeatedAvatarRig::BodyRotation() const {
    return animator ? animator->GetTransform().Rotation() : GetTransform().Rotation();
}

// Takes over the builder's parts and measures the avatar as it stands at this call, so scale,
// position and pose must be final by now.
void SeatedAvatarRig::Initialize(const Parts& p) {
    animator = p.animator;
    headBone = p.headBone;
    headTarget = p.headTarget;
    handLTarget = p.handLTarget;
    handRTarget = p.handRTarget;
    handLHint = p.handLHint;
    handRHint = p.handRHint;
    leftHandRest = p.leftHandRest;
    rightHandRest = p.rightHandRest;
    leftArmIK = p.leftArmIK;
    rightArmIK = p.rightArmIK;
    headSource = p.headSource;
    handLSource = p.handLSource;
    handRSource = p.handRSource;
    spineBone = p.spineBone;
    spineTarget = p.spineTarget;

    // Upper arm plus forearm. An incomplete arm gives 0, which the reach limit and the lean test
    // for before using the length.
    const auto length = [](TwoBoneIKConstraint* ik) {
        if (!ik || !ik->root || !ik->mid || !ik->tip) return 0.0f;
        return glm::length(ik->root->Position() - ik->mid->Position()) +
               glm::length(ik->mid->Position() - ik->tip->Position());
    };
    if (leftArmIK) leftShoulder = leftArmIK->root;
    if (rightArmIK) rightShoulder = rightArmIK->root;
    leftArmLength = length(leftArmIK.Get());
    rightArmLength = length(rightArmIK.Get());

    const Quat body = BodyRotation();
    // The head's rotation relative to the body. A source turned exactly like the body thus gives
    // the head the rotation it has now, however the model's head bone is oriented.
    if (headBone) headNeutralOffset = Math::Inverse(body) * headBone->Rotation();
    if (spineBone) spineRestDelta = Math::Inverse(body) * spineBone->Rotation();

    // How the hand turns against the forearm's line, so that a source pointing along the forearm keeps it.
    const auto gripOffset = [](TwoBoneIKConstraint* ik) {
        if (!ik || !ik->root || !ik->mid || !ik->tip) return Math::Identity;
        Vec3 d = ik->tip->Position() - ik->mid->Position();
        // Wrist and elbow at the same point give no direction to normalise.
        if (glm::dot(d, d) < 1e-8f) return Math::Identity;
        d = Math::Normalized(d);
        Vec3 up = Math::Up;
        // LookRotation needs an up vector that is not parallel to the direction. Within about 18
        // degrees of vertical (cosine 0.95) the upper arm's forward takes its place.
        if (std::abs(glm::dot(d, up)) > 0.95f) up = ik->root->Forward();
        return Math::Inverse(Math::LookRotation(d, up)) * ik->tip->Rotation();
    };
    leftHandGripOffset = gripOffset(leftArmIK.Get());
    rightHandGripOffset = gripOffset(rightArmIK.Get());
    // Kept in the animator's space so that Tick can measure reach from a shoulder that does not
    // move with the spine. The live shoulder comes closer as the body leans, which would shorten
    // the reach and cancel the lean that caused it.
    if (rightShoulder && animator)
        rightShoulderRestLocal = animator->GetTransform().InverseTransformPoint(rightShoulder->Position());

    // Each avatar breathes at its own pace.
    const auto k = static_cast<uint32_t>(std::hash<const void*>()(animator.Identity()) & 0x7FFFFFFFu);
    // The last three digits choose the starting point in the cycle: k = 1234567 gives 0.567 of a
    // turn, about 3.56 radians.
    breathPhase = static_cast<float>(k % 1000u) / 1000.0f * 2.0f * std::numbers::pi_v<float>;
    // The next digits vary the period between 0.9 and 1.099 times BreathPeriod. For the same k,
    // 1234 % 200 is 34, so 0.934 * 4 is about 3.74 seconds.
    breathPeriod = (static_cast<float>((k / 1000u) % 200u) / 1000.0f + 0.9f) * BreathPeriod;

    // Targets start on their bones, so a head or hand without a source is not pulled to the rig's
    // origin.
    if (headBone && headTarget)
        headTarget->SetPositionAndRotation(headBone->Position(), headBone->Rotation());
    if (leftArmIK && leftArmIK->tip && handLTarget)
        handLTarget->SetPositionAndRotation(leftArmIK->tip->Position(), leftArmIK->tip->Rotation());
    if (rightArmIK && rightArmIK->tip && handRTarget)
        handRTarget->SetPositionAndRotation(rightArmIK->tip->Position(), rightArmIK->tip->Rotation());
}

// Stores goals only; Tick eases toward them. The lean competes with the reach lean by maximum, so
// a negative lean has no effect.
void SeatedAvatarRig::SetReaction(float leanDegrees, float headPitchDegrees) {
    externalLeanGoal = leanDegrees;
    externalHeadPitchGoal = headPitchDegrees;
}

// Acts on the renderers present at the call; one added later keeps its own state until the next
// call.
void SeatedAvatarRig::SetFirstPerson(bool firstPerson) {
    for (Renderer* r : GetObject().GetComponentsInChildren<Renderer>(true)) r->SetEnabled(!firstPerson);
}

void SeatedAvatarRig::OnLateStep() {
    Tick(Time::DeltaTime(), Time::SinceStart());
}

void SeatedAvatarRig::UpdateArm(TwoBoneIKConstraint* ik, Transform* hint, Transform* target, float length,
                                float dt) {
    if (!ik || !target) return;
    Transform* shoulder = ik->root.Get();
    if (!shoulder) return;
    const Quat body = BodyRotation();
    // For an arm of 0.6 the hint lies 0.18 behind and 0.12 below the midpoint. It uses the target
    // as the source left it, before the limit below moves it.
    const Vec3 forward = body * Math::Forward;
    // The elbow points back and down from the middle of the arm's line.
    if (hint)
        hint->SetPosition((shoulder->Position() + target->Position()) * 0.5f - forward * (0.3f * length) -
                          Math::Up * (0.2f * length));
    // A hand never reaches farther than the arm allows.
    const Vec3 fromShoulder = target->Position() - shoulder->Position();
    // The limit is slightly more than the straight arm: a length of 0.6 allows 0.672.
    const float maxReach = AvatarIKRigBuilder::MaxArmReachScale * length;
    // An unmeasured arm has length 0, and limiting it would drop the target onto the shoulder.
    if (glm::length(fromShoulder) > maxReach && length > 0)
        target->SetPosition(shoulder->Position() + Math::Normalized(fromShoulder) * maxReach);
    (void)dt;
}

// The order matters: sources are copied to the targets first, then UpdateArm limits the hand
// targets, while the lean and the fade work from unlimited source positions.
void SeatedAvatarRig::Tick(float dt, double time) {
    const Quat body = BodyRotation();
    const Vec3 right = body * Math::Right;

    externalHeadPitch += (externalHeadPitchGoal - externalHeadPitch) * Exp01(ReactionLerpSpeed, dt);

    if (headSource && headTarget) {
        Quat rotation = headSource->Rotation() * headNeutralOffset;
        // The nod is multiplied on the left, so it turns about the body's right axis in world
        // space and stays a forward nod even when the head looks sideways.
        if (std::abs(externalHeadPitch) > 0.01f)
            rotation = Math::AngleAxis(externalHeadPitch, right) * rotation;
        headTarget->SetPositionAndRotation(headSource->Position(), rotation);
    }
    if (handLSource && handLTarget)
        handLTarget->SetPositionAndRotation(handLSource->Position(),
                                            handLSource->Rotation() * leftHandGripOffset);
    if (handRSource && handRTarget) {
        handRTarget->SetPositionAndRotation(handRSource->Position(),
                                            handRSource->Rotation() * rightHandGripOffset);
        // Kept apart from the target, which UpdateArm may pull in.
        rawRightHandPosition = handRSource->Position();
        hasRawRightHand = true;
    }

    UpdateArm(leftArmIK.Get(), handLHint.Get(), handLTarget.Get(), leftArmLength, dt);
    UpdateArm(rightArmIK.Get(), handRHint.Get(), handRTarget.Get(), rightArmLength, dt);

    // Gap between the hand bone as it stands now and its source, not the target just set; zero
    // when either is missing.
    const auto reachOffset = [](TwoBoneIKConstraint* ik, Transform* source) {
        if (!ik || !source || !ik->tip) return Vec3(0.0f);
        return ik->tip->Position() - source->Position();
    };
    handLVisualReachOffset = reachOffset(leftArmIK.Get(), handLSource.Get());
    handRVisualReachOffset = reachOffset(rightArmIK.Get(), handRSource.Get());

    if (spineTarget && spineBone && animator) {
        float reachLean = 0;
        if (hasRawRightHand && rightArmLength > 1e-4f) {
            const Vec3 shoulderRest = animator->GetTransform().TransformPoint(rightShoulderRestLocal);
            // Reach is in arm lengths. A hand 0.48 from the resting shoulder with an arm of 0.6
            // gives 0.8, halfway between LeanStartReach and LeanFullReach, so the lean goal is 12
            // degrees.
            const float reach = glm::length(shoulderRest - rawRightHandPosition) / rightArmLength;
            reachLean = Math::Clamp01(Math::InverseLerp(LeanStartReach, LeanFullReach, reach)) * MaxLeanAngle;
        }
        // The stronger of reach and reaction wins; they are not added, so the two together cannot
        // bend the spine further than either alone.
        const float goal = std::max(reachLean, externalLeanGoal);
        // Leaning in is quicker than coming back: in 0.1 seconds it covers about 33 percent of the
        // gap against 20 percent on the way out.
        leanAngle += (goal - leanAngle) * Exp01(leanAngle < goal ? LeanInSpeed : LeanOutSpeed, dt);
        const float c = std::sin(breathPhase +
                                 static_cast<float>(time) / breathPeriod * 2.0f * std::numbers::pi_v<float>);
        // Breathing is added to the output only, so it never builds up in leanAngle. With both
        // angles at zero the product is the spine's rotation recorded in Initialize.
        spineTarget->SetRotation(Math::AngleAxis(leanAngle + BreathAngle * c, right) * body * spineRestDelta);
    }

    // An arm whose hand is held far from the head goes back to the animated pose. The distance is the
    // source's: the target has been pulled within reach above, so it is never that far.
    const auto fade = [&](TwoBoneIKConstraint* ik, Transform* source) {
        if (!ik || !source || !headBone) return;
        const float goal =
            glm::length(source->Position() - headBone->Position()) > AvatarIKRigBuilder::MaxHeadHandDistance
                ? 0.0f
                : 1.0f;
        // Covers a share of the gap per step: dt 0.05 gives 0.2. The clamp stops a long frame,
        // 0.25 seconds or more, from overshooting the goal.
        ik->weight += (goal - ik->weight) * Math::Clamp01(ArmFadeSpeed * dt);
    };
    // Without a source the target's own distance from the head decides.
    fade(leftArmIK.Get(), handLSource ? handLSource.Get() : handLTarget.Get());
    fade(rightArmIK.Get(), handRSource ? handRSource.Get() : handRTarget.Get());
}

// ---- Hand poser ----

const HandGripPoser::Curl& HandGripPoser::CurlFor(Grip grip) {
    // The outer fingers close further than the inner ones in every grip, as a real hand does.
    static const Curl empty{{{{22, 30, 12}, {26, 34, 14}, {30, 40, 16}, {34, 44, 18}, {30, 28, 14}}}, 30};
    static const Curl tongs{{{{45, 55, 20}, {48, 58, 22}, {57, 67, 24}, {62, 70, 26}, {40, 34, 18}}}, 35};
    static const Curl chopsticks{{{{24, 30, 12}, {36, 34, 14}, {62, 68, 26}, {66, 72, 28}, {30, 28, 14}}},
                                 45};
    switch (grip) {
        case Grip::Tongs: return tongs;
        case Grip::Chopsticks: return chopsticks;
        case Grip::Empty: break;
    }
    return empty;
}

// Records each finger joint's rest rotation and bend axes from the current pose. Call it before
// Apply has curled the fingers, or the curled pose becomes the rest. Returns false if no finger
// joint could be recorded.
bool HandGripPoser::TryInitialize(Animator* animator) {
    poses.clear();
    if (!animator || !animator->IsHuman()) return false;
    using B = HumanBone;
    struct Hand {
        Side side;
        B hand;
        std::array<std::array<B, 3>, 5> fingers;  // index, middle, ring, little, thumb
        // The hands mirror each other, so the sign undoes the flip. With along at +Z, a left hand
        // with across at +X and a right hand with across at -X both get finger axis +X and palm
        // direction -Y.
        float sign;
    };
    const Hand hands[] = {
        {Side::Left,
         B::LeftHand,
         {{{B::LeftIndexProximal, B::LeftIndexIntermediate, B::LeftIndexDistal},
           {B::LeftMiddleProximal, B::LeftMiddleIntermediate, B::LeftMiddleDistal},
           {B::LeftRingProximal, B::LeftRingIntermediate, B::LeftRingDistal},
           {B::LeftLittleProximal, B::LeftLittleIntermediate, B::LeftLittleDistal},
           {B::LeftThumbProximal, B::LeftThumbIntermediate, B::LeftThumbDistal}}},
         1.0f},
        {Side::Right,
         B::RightHand,
         {{{B::RightIndexProximal, B::RightIndexIntermediate, B::RightIndexDistal},
           {B::RightMiddleProximal, B::RightMiddleIntermediate, B::RightMiddleDistal},
           {B::RightRingProximal, B::RightRingIntermediate, B::RightRingDistal},
           {B::RightLittleProximal, B::RightLittleIntermediate, B::RightLittleDistal},
           {B::RightThumbProximal, B::RightThumbIntermediate, B::RightThumbDistal}}},
         -1.0f},
    };
    for (const Hand& hand : hands) {
        Transform* wrist = animator->GetBoneTransform(hand.hand);
        Transform* index = animator->GetBoneTransform(hand.fingers[0][0]);
        Transform* middle = animator->GetBoneTransform(hand.fingers[1][0]);
        Transform* little = animator->GetBoneTransform(hand.fingers[3][0]);
        // These four bones define the hand's axes. A hand lacking one is left alone while the
        // other is still set up.
        if (!wrist || !index || !middle || !little) continue;
        const Vec3 across = index->Position() - little->Position();
        const Vec3 along = middle->Position() - wrist->Position();
        if (glm::length(across) < 1e-4f || glm::length(along) < 1e-4f) continue;
        // Fingers bend about the line across the knuckles, toward the palm.
        const Vec3 fingerAxis = Math::Normalized(across) * hand.sign;
        const Vec3 palm = Math::Normalized(glm::cross(along, across)) * -hand.sign;
        // The thumb bends about its own line across, toward the palm as well: about the knuckle line
        // it would only turn on itself.
        Vec3 thumbAxis = fingerAxis, acrossAxis(0.0f);
        // If either thumb bone is missing, thumbAxis stays the knuckle line and acrossAxis stays
        // zero, which Apply reads as no turn across.
        Transform* thumbBase = animator->GetBoneTransform(hand.fingers[4][0]);
        Transform* thumbNext = animator->GetBoneTransform(hand.fingers[4][1]);
        if (thumbBase && thumbNext) {
            const Vec3 thumb = thumbNext->Position() - thumbBase->Position();
            if (const Vec3 axis = glm::cross(thumb, palm); glm::length(axis) > 1e-6f)
                thumbAxis = Math::Normalized(axis);
            // Turning toward the fingers' direction lays the thumb along the tool, opposite the fingers.
            if (const Vec3 axis = glm::cross(thumb, along); glm::length(axis) > 1e-6f)
                acrossAxis = Math::Normalized(axis);
        }
        for (int f = 0; f < 5; ++f)
            for (int j = 0; j < 3; ++j) {
                Transform* bone =
                    animator->GetBoneTransform(hand.fingers[static_cast<size_t>(f)][static_cast<size_t>(j)]);
                if (!bone) continue;
                const Vec3 axis = f == 4 ? thumbAxis : fingerAxis;
                // Axes are stored in the bone's own space, so they stay right wherever the arm
                // later carries the hand.
                const Quat toLocal = Math::Inverse(bone->Rotation());
                const Vec3 across = f == 4 && j == 0 ? toLocal * acrossAxis : Vec3(0.0f);
                poses.push_back(
                    {Ref<Transform>(bone), bone->LocalRotation(), toLocal * axis, across, hand.side, f, j});
            }
    }
    return !poses.empty();
}

// Starts from the recorded rest rotation on each call, so curls do not pile up from frame to frame
// and the animation's own finger rotation is replaced. A grip change shows at the next call,
// without easing.
void HandGripPoser::Apply() {
    for (const BonePose& pose : poses)
        if (Transform* bone = pose.Bone.Get()) {
            const Curl& curl = CurlFor(grips[static_cast<size_t>(pose.HandSide)]);
            // Tongs, finger 0, joint 1 reads 55 degrees; chopsticks, finger 2, joint 0 reads 62.
            const float angle =
                curl.joints[static_cast<size_t>(pose.Finger)][static_cast<size_t>(pose.Joint)];
            Quat rotation = pose.RestLocalRotation * Math::AngleAxis(angle, pose.LocalAxis);
            // A stored across axis has squared length 1 and an absent one 0, so 0.5 tells them
            // apart despite rounding.
            if (glm::dot(pose.LocalAcrossAxis, pose.LocalAcrossAxis) > 0.5f)
                rotation = rotation * Math::AngleAxis(curl.thumbAcross, pose.LocalAcrossAxis);
            bone->SetLocalRotation(rotation);
        }
}

}  // namespace qz
