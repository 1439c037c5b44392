// The bones of a human figure by their role, so that code can find "the right hand" in any avatar. A
// humanoid avatar maps each role to the name of the bone object below the animated root.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/Object.h"

namespace qz::engine {

enum class HumanBone {
    Hips,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftToes,
    RightToes,
    LeftEye,
    RightEye,
    Jaw,
    LeftThumbProximal,
    LeftThumbIntermediate,
    LeftThumbDistal,
    LeftIndexProximal,
    LeftIndexIntermediate,
    LeftIndexDistal,
    LeftMiddleProximal,
    LeftMiddleIntermediate,
    LeftMiddleDistal,
    LeftRingProximal,
    LeftRingIntermediate,
    LeftRingDistal,
    LeftLittleProximal,
    LeftLittleIntermediate,
    LeftLittleDistal,
    RightThumbProximal,
    RightThumbIntermediate,
    RightThumbDistal,
    RightIndexProximal,
    RightIndexIntermediate,
    RightIndexDistal,
    RightMiddleProximal,
    RightMiddleIntermediate,
    RightMiddleDistal,
    RightRingProximal,
    RightRingIntermediate,
    RightRingDistal,
    RightLittleProximal,
    RightLittleIntermediate,
    RightLittleDistal,
    Count
};
inline constexpr size_t HumanBoneCount = static_cast<size_t>(HumanBone::Count);

std::optional<HumanBone> HumanBoneFromName(std::string_view name);

class HumanoidAvatar {
public:
    // Bone object names by role; empty where the figure has no such bone.
    std::array<std::string, HumanBoneCount> boneNames;

    // An avatar whose bones carry the roles' own names.
    static HumanoidAvatar WithStandardNames();
    bool IsValid() const;  // hips, spine, head, arms and legs are named
    // The bone below `root` (searched depth first by name), or null.
    Transform* Find(const Object& root, HumanBone bone) const;
};

}  // namespace qz::engine
