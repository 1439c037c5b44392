// Puts the headset table's own props into a grilling scene: the heat control when the scene is made,
// and on its first frame the lemon dish, the bin beside the table and the stray-meat watchdog (solo
// tables only; online the host's game owns the meat).
#pragma once

#include "engine/scene/Object.h"

namespace qz::vr {

class VRTableProps {
public:
    static constexpr float TrashCanGapFromTable = 0.45f;   // m beyond the table's +x edge
    static constexpr float TrashCanForwardOffset = 0.25f;  // m
    static constexpr float FallbackFloorY = -0.72f;

    // The heat box, else the flat dial on a panel by the table; false when both failed (the dial then
    // stays where the scene hung it).
    static bool AddHeatControl();
    // The props of a solo table; `host` carries the watchdog. The bin only `withTrashCan`.
    static void AddSoloProps(engine::Object& host, bool withTrashCan = true);
    // The bin from the scene's template, beside the table that the adapter on `host` finds, standing on
    // the floor below.
    static void AddTrashCan(engine::Object& host);
};

}  // namespace qz::vr
