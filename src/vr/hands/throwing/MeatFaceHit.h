// Meat thrown into a face. The host tests each flight step against the heads of the seated avatars; a
// piece that hits sticks in front of that face for a moment, following the head, then vanishes, and
// every peer hears of it. A headset player who was hit sees the piece splat over their own eyes: flat
// copies of it just in front of the headset punch in, hold, slide down out of view and go.
#pragma once

#include <tuple>
#include <vector>

#include "engine/replication/NetworkObject.h"
#include "engine/scene/Component.h"

namespace qz {
class Meat;
class PlayerAvatarSync;
}  // namespace qz

namespace qz::vr {

class MeatThrowSettings;

class MeatFaceHit {
public:
    // Whether a sphere moved from `from` to `to` touches `center`.
    static bool SweptSphereHitsPoint(engine::Vec3 from, engine::Vec3 to, engine::Vec3 center, float radius);
    // An avatar can be hit unless it is the thrower's own; bots always can.
    static bool IsCandidate(int avatarOwnerId, bool isBot, int throwerOwnerId);
};

class VRFaceSplat : public engine::Component {
public:
    static constexpr float ViewDistance = 0.16f;  // m in front of the eyes
    static constexpr float TargetWidth = 0.3f;
    static constexpr float PunchDuration = 0.15f;
    static constexpr float PunchScale = 1.35f;
    static constexpr float SlideDistance = 0.35f;
    static constexpr int MaxSplats = 3;
    static constexpr float MinWidth = 0.24f;
    static constexpr float HapticAmplitude = 0.7f;
    static constexpr float HapticDuration = 0.25f;

    struct Splat {
        engine::Ref<engine::Object> root;
        engine::Vec3 baseLocalPosition{0.0f};
        engine::Vec3 baseLocalScale{1.0f};
        float time = 0;
    };

    static VRFaceSplat& Attach(engine::Object& host);

    void OnFaceHit(PlayerAvatarSync& sync, engine::net::NetworkObject* meatObject);
    bool Show(Meat* meat);
    void ClearAll();
    // (scale factor, drop distance, finished) of a splat `time` seconds old.
    static std::tuple<float, float, bool> Evaluate(float time, float hold, float slide);
    bool Apply(Splat& splat);
    static float ComputeSplatScale(engine::Vec2 meatSize, float targetWidth, float minWidth);
    bool CanShow() const;
    bool ResolveHead();
    static void SendHapticToControllers(float amplitude, float duration);
    size_t SplatCount() const { return splats.size(); }
    const std::vector<Splat>& Splats() const { return splats; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;

private:
    std::vector<Splat> splats;
    engine::Ref<MeatThrowSettings> settings;
    engine::Ref<engine::Transform> head;
    int subscription = 0;
};

}  // namespace qz::vr
