// What others see of a headset player, and the coals under the grill. The avatar driver hands the local
// player's networked avatar the headset's and the hands' poses, mapped back from the lowered table to
// the logical one. The coal glow lives for the whole process and drives two global shader values: the
// glow of the charcoal, which follows the heat dial, rising faster than it falls, and how far the coals
// have gone out after a result covers the grill.
#pragma once

#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/xr/XrRig.h"
#include "online/player/IAvatarPoseSource.h"

namespace qz {
class PlayerAvatarSync;
}

namespace qz::vr {

class VRAvatarDriver : public engine::Component, public IAvatarPoseSource {
public:
    engine::Ref<engine::xr::XrRig> xrOrigin;
    engine::Ref<engine::Transform> leftHandAttach, rightHandAttach;

    bool TryGetPose(AvatarPose& head, AvatarPose& leftHand, AvatarPose& rightHand) override;
    engine::Camera* HeadCamera() const;
    PlayerAvatarSync* ConnectedSync() const { return connectedSync.Get(); }
    static engine::Transform* FindChildByName(engine::Transform* root, std::string_view name);

protected:
    void OnCreated() override;
    void OnStep() override;
    void OnDestroyed() override;

private:
    engine::Ref<PlayerAvatarSync> connectedSync;
};

class VRCoalGlow : public engine::Component {
public:
    static constexpr const char* CoalHeatName = "_CoalHeat";
    static constexpr const char* CoalOutName = "_CoalOut";
    static constexpr float RiseSeconds = 0.8f;
    static constexpr float FallSeconds = 2.5f;
    static constexpr float OutSeconds = 0.9f;
    static constexpr int DefaultLevel = 3;

    static void Boot();
    static void Extinguish() { extinguished = true; }
    static bool IsExtinguished() { return extinguished; }
    static float TargetHeat();
    float Current() const { return current; }
    float OutAmount() const { return outAmount; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;

private:
    void Relight();

    static inline bool extinguished = false;
    static inline engine::Ref<VRCoalGlow> instance;
    float current = 0;
    float outAmount = 0;
    int sceneSubscription = -1;
};

}  // namespace qz::vr
