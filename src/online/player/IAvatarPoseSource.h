// Where a player avatar's head and hands are this frame, in world space: a headset's tracking, a mouse-look
// camera, or poses made up from the player's pointer. The owner's peer gives its avatar one source.
#pragma once

#include "engine/core/Math.h"

namespace qz {

struct AvatarPose {
    engine::Vec3 position{0.0f};
    engine::Quat rotation = engine::Math::Identity;
};

class IAvatarPoseSource {
public:
    virtual ~IAvatarPoseSource() = default;
    virtual bool TryGetPose(AvatarPose& head, AvatarPose& leftHand, AvatarPose& rightHand) = 0;
    // Whether every peer poses this player's avatar alike from what it already receives, so that the
    // owner need not send the poses.
    virtual bool DerivedAlikeByEveryPeer() const { return false; }
};

}  // namespace qz
