/*
 * Ties the bone roles to names and names to objects. One table in enum order serves both the
 * lookup from text to role and the avatar with standard names. An avatar holds only strings and no
 * object pointers, so the same one can serve several figures, and Find searches the given root
 * anew on each call. Validity is judged from the names alone, without looking at a hierarchy.
 */
#include "engine/anim/Humanoid.h"

namespace qz::engine {
namespace {

// The position in this table is the enum value, so both must change together and in the same
// order. A swapped pair would still compile and quietly give bones the wrong role, while a name
// left out would shift those after it and leave an empty entry at the end.
constexpr std::array<std::string_view, HumanBoneCount> Names = {"Hips",
                                                                "LeftUpperLeg",
                                                                "RightUpperLeg",
                                                                "LeftLowerLeg",
                                                                "RightLowerLeg",
                                                                "LeftFoot",
                                                                "RightFoot",
                                                                "Spine",
                                                                "Chest",
                                                                "UpperChest",
                                                                "Neck",
                                                                "Head",
                                                                "LeftShoulder",
                                                                "RightShoulder",
                                                                "LeftUpperArm",
                                                                "RightUpperArm",
                                                                "LeftLowerArm",
                                                                "RightLowerArm",
                                                                "LeftHand",
                                                                "RightHand",
                                                                "LeftToes",
                                                                "RightToes",
                                                                "LeftEye",
                                                                "RightEye",
                                                                "Jaw",
                                                                "LeftThumbProximal",
                                                                "LeftThumbIntermediate",
                                                                "LeftThumbDistal",
                                                                "LeftIndexProximal",
                                                                "LeftIndexIntermediate",
                                                                "LeftIndexDistal",
                                                                "LeftMiddleProximal",
                                                                "LeftMiddleIntermediate",
                                                                "LeftMiddleDistal",
                                                                "LeftRingProximal",
                                                                "LeftRingIntermediate",
                                                                "LeftRingDistal",
                                                                "LeftLittleProximal",
                                                                "LeftLittleIntermediate",
                                                                "LeftLittleDistal",
                                                                "RightThumbProximal",
                                                                "RightThumbIntermediate",
                                                                "RightThumbDistal",
                                                                "RightIndexProximal",
                                                                "RightIndexIntermediate",
                                                                "RightIndexDistal",
                                                                "RightMiddleProximal",
                                                                "RightMiddleIntermediate",
                                                                "RightMiddleDistal",
                                                                "RightRingProximal",
                                                                "RightRingIntermediate",
                                                                "RightRingDistal",
                                                                "RightLittleProximal",
                                                                "RightLittleIntermediate",
                                                                "RightLittleDistal"};

}  // namespace

// Matches the whole name with its case: "Head" is found at index 11 and becomes HumanBone::Head,
// while "head" gives no value.
std::optional<HumanBone> HumanBoneFromName(std::string_view name) {
    for (size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == name) return static_cast<HumanBone>(i);
    return std::nullopt;
}

// Names every role, including ones a figure may not have, such as Jaw or the finger bones. For
// those, Find returns null because no object carries the name, not because the name is empty.
HumanoidAvatar HumanoidAvatar::WithStandardNames() {
    HumanoidAvatar avatar;
    // The table holds views, so each name is copied into a string that the avatar owns and a
    // caller may then replace for a single role.
    for (size_t i = 0; i < HumanBoneCount; ++i) avatar.boneNames[i] = std::string(Names[i]);
    return avatar;
}

// Requires 13 roles; feet, chest, neck, shoulders, toes, eyes and fingers may stay unnamed. A
// default-constructed avatar fails, as all its names are empty. Passing does not mean that the
// objects exist, so callers still have to check the result of Find for null.
bool HumanoidAvatar::IsValid() const {
    for (HumanBone required : {HumanBone::Hips, HumanBone::Spine, HumanBone::Head, HumanBone::LeftUpperArm,
                               HumanBone::LeftLowerArm, HumanBone::LeftHand, HumanBone::RightUpperArm,
                               HumanBone::RightLowerArm, HumanBone::RightHand, HumanBone::LeftUpperLeg,
                               HumanBone::LeftLowerLeg, HumanBone::RightUpperLeg, HumanBone::RightLowerLeg})
        if (boneNames[static_cast<size_t>(required)].empty()) return false;
    return true;
}

// `bone` must be a real role: HumanBone::Count is one past the last name. With several objects of
// the same name, the root wins over those below it.
Transform* HumanoidAvatar::Find(const Object& root, HumanBone bone) const {
    const std::string& name = boneNames[static_cast<size_t>(bone)];
    // An unnamed role ends here, so that it is never matched against objects by an empty name.
    if (name.empty()) return nullptr;
    // The root itself may be the bone, for instance when the animated object is the hips. The
    // const_cast is needed because the root comes in as const while callers get a transform they
    // can move.
    if (root.Name() == name) return const_cast<Transform*>(&root.GetTransform());
    Object* found = root.FindDeep(name);
    return found ? &found->GetTransform() : nullptr;
}

}  // namespace qz::engine
