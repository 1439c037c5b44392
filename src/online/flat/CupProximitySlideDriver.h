// Keeps each seat's cup docked near its table edge, out of the fixed camera's way, and slides it back to
// its place when a pointer holding meat, a held piece or the player's own pointer comes near, and right
// after a piece is eaten there. The cup's eat area and eat position move the other way, so that they stay
// where they are in the world; a docked cup never leaves the area it eats in. Purely local and visual.
#pragma once

#include <limits>
#include <vector>

#include "engine/scene/Component.h"
#include "match/cursor/Cursor.h"

namespace qz {

class CupProximitySlideDriver final : public engine::Component {
public:
    struct CupEntry {
        int id = 0;
        engine::Ref<engine::Transform> root, eatArea, eatPos;
        engine::Vec3 rootHomeLocal{0.0f}, eatAreaHomeLocal{0.0f}, eatPosHomeLocal{0.0f};
        engine::Vec3 dockLocal{0.0f};
        float meshRadiusZ = 0.08f;
        engine::Vec3 probeCenter{0.0f};
        float halfX = 0.1f, halfZ = 0.1f;
        float slideT = 1;  // 1 docked, 0 home
        float slideVel = 0;
        bool isOut = false;
        bool wasActive = false;
        double lastNearTime = -std::numeric_limits<double>::infinity();
        double forceOutUntil = -std::numeric_limits<double>::infinity();
    };
    struct Probe {
        engine::Vec3 Position{0.0f};
        bool IsHoldingMeat = false;
        bool IsLocal = false;
    };

    float dockDistance = 0.06f;
    bool alignDockToSeatX = true;
    float maxSeatAlignX = 0.22f;
    float fallbackTableEdgeZ = 0.44f;
    float enterMarginX = 0.08f, enterMarginZ = 0.12f;
    float exitMarginX = 0.16f, exitMarginZ = 0.2f;
    float lingerSeconds = 0.15f;
    float slideOutSmooth = 0.1f, slideInSmooth = 0.12f;
    float tableHeight = 0.1f;
    int ownSeatIndex = -1;

    void Initialize(float tableHeight, int ownSeatIndex);
    const std::vector<CupEntry>& Entries() const { return entries; }
    // The frame's work on the given probes (tests hand them in; the frame step collects the cursors').
    void Tick(const std::vector<Probe>& probes, double now, float dt);
    void OnMeatEaten(Meat* meat, int eatPosId);

protected:
    void OnLateStep() override;
    void OnDestroyed() override;

private:
    bool CreateEntry(class EatAreaCollider& area, engine::Vec3 stageOrigin, CupEntry& entry) const;
    void Apply(CupEntry& entry) const;
    void RestoreHome(CupEntry& entry) const;
    bool UpdateDesire(CupEntry& entry, const std::vector<Probe>& probes, double now) const;

    float tableEdgeMinZ = -0.44f, tableEdgeMaxZ = 0.44f;
    std::vector<CupEntry> entries;
    std::vector<Probe> probes;
    std::vector<engine::Ref<Cursor>> cursors;
    double nextCursorRefreshTime = -std::numeric_limits<double>::infinity();
    bool isSubscribed = false;
    int eatenHandler = 0;
};

}  // namespace qz
