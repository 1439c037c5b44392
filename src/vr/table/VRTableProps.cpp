/*
 * Adds the extra objects around the table: a heat control on request, and for offline play the
 * lemon dish, an optional trash can and the orphan watch. A step that lacks what it needs leaves
 * its object out and lets the rest go on.
 */
#include "vr/table/VRTableProps.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "match/table/HeatController.h"
#include "vr/scene/VRNetBootstrap.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/table/VRHeatControlBox.h"
#include "vr/table/VRHeaterFixedPanel.h"
#include "vr/table/VRLemonDish.h"
#include "vr/table/VRMeatOrphanWatch.h"
#include "vr/table/VRTrashCan.h"

namespace qz::vr {

using namespace engine;

bool VRTableProps::AddHeatControl() {
    HeatController* heat = World::FindFirst<HeatController>(true);
    if (!heat) return false;
    // The fixed panel is tried only when the control box could not be created; true means that one
    // of the two succeeded.
    return VRHeatControlBox::TryCreate(heat) || VRHeaterFixedPanel::TryAttach(&heat->GetObject());
}

void VRTableProps::AddTrashCan(Object& host) {
    // A scene without a bin of its own has none; one whose table cannot be found says so.
    VRSceneBootstrap* bootstrap = VRSceneBootstrap::Find();
    std::shared_ptr<Template> bin = bootstrap ? bootstrap->TrashCanTemplate() : nullptr;
    if (!bin) return;
    const VRNetBootstrap* adapter = host.GetComponent<VRNetBootstrap>();
    Bounds table;
    // The bounds come from the VRNetBootstrap on `host`, so a host without one ends here too.
    if (!adapter || !adapter->TryResolveTabletopBounds(table)) {
        Log::Warning("[VRNetBootstrap] 卓の位置が分からないためゴミ箱を置きません");
        return;
    }
    VRTrashCan::PlaceBesideTable(*bin, table, FallbackFloorY, TrashCanGapFromTable, TrashCanForwardOffset);
}

void VRTableProps::AddSoloProps(Object& host, bool withTrashCan) {
    if (VRNetBootstrap::IsOnline()) return;
    VRLemonDish::Setup();
    // A bin that cannot be placed does not keep the orphan watch from being attached.
    if (withTrashCan) AddTrashCan(host);
    VRMeatOrphanWatch::Attach(host);
}

}  // namespace qz::vr
