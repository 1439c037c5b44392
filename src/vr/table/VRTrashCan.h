// The bin on the floor beside the headset table. A piece dropped over its mouth, thrown into it or
// thrown against it close to the mouth is sucked in and finished. The can answers where its mouth is and
// whether a release or a flight step enters it; the disposal is guarded by a real-time deadline so that
// it ends even while the game is paused.
#pragma once

#include <vector>

#include "engine/core/Bounds.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

namespace qz {
class Meat;
}

namespace qz::vr {

class MeatThrowSettings;

class VRTrashCan : public engine::Component {
public:
    static constexpr float RimHeight = 0.58f;  // m above the can's base
    static constexpr float CaptureRadius = 0.19f;
    static constexpr float CaptureDepth = 0.35f;
    static constexpr float ConsumeMoveDuration = 0.18f;
    static constexpr float ConsumeShrinkDuration = 0.22f;
    static constexpr float MouthBand = 0.22f;
    static constexpr float MouthMargin = 0.04f;
    static constexpr float ConsumeGrace = 0.5f;
    static constexpr float DropBelowRim = 0.05f;
    static constexpr float DropAboveRim = 0.45f;
    static constexpr float SinkDepth = 0.15f;

    // Finishes a piece under disposal exactly once, by the animation's end or by its deadline.
    class ConsumeGuard : public engine::Component {
    public:
        engine::Ref<Meat> meat;
        double deadline = 0;  // unscaled seconds
        bool finished = false;

        void Begin(Meat* target, float timeout);
        void Finish();

    protected:
        void OnStep() override;
    };

    static void ResetRegistry() { active.clear(); }
    engine::Vec3 RimCenter() const;

    static bool TryFindDropAbove(engine::Vec3 position, VRTrashCan*& can);
    static bool TryCapture(engine::Vec3 from, engine::Vec3 to, VRTrashCan*& can);
    static bool SolveCapture(engine::Vec3 from, engine::Vec3 to, engine::Vec3 baseCenter, float rimHeight,
                             float radius, float depth);
    static VRTrashCan* FromCollider(const engine::Collider* collider);
    static bool IsNearMouth(engine::Vec3 meatCenter, engine::Vec3 baseCenter, float castRadius);
    static engine::Vec3 PushOutside(engine::Vec3 meatCenter, engine::Vec3 baseCenter, float castRadius);
    static engine::Vec3 SolvePlacement(const engine::Bounds& tabletopBounds, float floorY,
                                       float gapFromTableEdge, float forwardOffset);
    static const std::vector<VRTrashCan*>& Registered() { return active; }
    // A copy of the bin's template beside the table's +x edge, standing on the floor found below (else at
    // `floorY`).
    static VRTrashCan* PlaceBesideTable(const engine::Template& bin, const engine::Bounds& tabletopBounds,
                                        float floorY, float gapFromTableEdge, float forwardOffset);

    void Consume(Meat* meat, const MeatThrowSettings* settings);

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    static inline std::vector<VRTrashCan*> active;
};

}  // namespace qz::vr
