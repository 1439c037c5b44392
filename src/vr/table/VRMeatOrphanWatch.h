// A safety net of the solo headset table. Hands, throws, the bin and tweens move pieces outside the flat
// game's cursor, and a piece can be left in a state that nothing will end: marked as moving with nobody
// holding it, no longer controllable and not animating, or resting in the air above a surface. Four
// times a second every piece is looked at; one that stays in such a state long enough is finished, or
// lowered onto the surface below it.
#pragma once

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/scene/Component.h"

namespace qz {
class Meat;
}

namespace qz::vr {

class VRShichirinLayout;

class VRMeatOrphanWatch : public engine::Component {
public:
    static constexpr float OrphanSeconds = 2.0f;
    static constexpr float StuckSeconds = 4.0f;
    static constexpr float FloatingSeconds = 2.0f;
    static constexpr float FloatingGap = 0.03f;    // m between a piece's bottom and the surface below
    static constexpr float FloatingGapMax = 0.5f;  // m from which it is falling or far above instead
    static constexpr float FloatingProbeLift = 0.02f;
    static constexpr float ScanInterval = 0.25f;  // unscaled seconds

    enum class Reason { Orphan = 0, Stuck = 1, Floating = 2 };

    static VRMeatOrphanWatch& Attach(engine::Object& host);

    std::optional<Reason> Classify(Meat* meat);
    static std::optional<Reason> Solve(bool moveStart, bool held, bool thrown, bool consuming,
                                       bool controllable, bool tweening);
    bool TryFindFloatingDrop(Meat* meat, engine::Vec3& target) const;
    static bool IsFloating(float bottomY, float surfaceY);
    void SettleFloating(Meat* meat);
    void StopSettlingGrabbed();
    void CollectManaged();
    static float Limit(Reason reason);

protected:
    void OnStep() override;

private:
    struct Suspect {
        Reason reason;
        float seconds;
    };
    void Scan();
    bool IsSettled(const Meat* meat) const;

    std::unordered_map<const Meat*, std::pair<engine::Ref<Meat>, Suspect>> suspects;
    std::vector<Meat*> buffer;
    std::unordered_set<const Meat*> managed;
    std::unordered_map<const Meat*, engine::Ref<Meat>> settled;
    std::unordered_map<const Meat*, std::pair<engine::Ref<Meat>, int>> settling;
    engine::Ref<VRShichirinLayout> layout;
    double nextScan = 0;
};

}  // namespace qz::vr
