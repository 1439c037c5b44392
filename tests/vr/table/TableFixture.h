// The solo headset table with its own props: the hands' table, a grill and table layout, the heat box
// on the near edge, the bin beside the table, the lemon dish and the stray-meat watchdog.
#pragma once

#include "match/table/HeatController.h"
#include "tests/vr/hands/HandsFixture.h"
#include "vr/table/VRHeatControlBox.h"
#include "vr/table/VRMeatOrphanWatch.h"
#include "vr/table/VRShichirinLayout.h"
#include "vr/table/VRTrashCan.h"

namespace qz::testing {

class TablePropsTest : public HandsTest {
protected:
    void SetUp() override;

    HeatController* heat = nullptr;
    vr::VRShichirinLayout* layout = nullptr;
    vr::VRHeatControlBox* box = nullptr;
    vr::VRTrashCan* bin = nullptr;
    vr::VRMeatOrphanWatch* watch = nullptr;
};

}  // namespace qz::testing
