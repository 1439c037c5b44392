#include "vr/table/VRTableProps.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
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
    return VRHeatControlBox::TryCreate(heat) || VRHeaterFixedPanel::TryAttach(&heat->GetObject());
}

void VRTableProps::AddSoloProps(Object& host, bool withTrashCan) {
    if (VRNetBootstrap::IsOnline()) return;
    VRLemonDish::Setup();
    if (withTrashCan) {
        VRSceneBootstrap* bootstrap = VRSceneBootstrap::Find();
        Collider* table = VRHeaterFixedPanel::ResolveTable();
        if (auto bin = bootstrap ? bootstrap->TrashCanTemplate() : nullptr; bin && table)
            VRTrashCan::PlaceBesideTable(*bin, table->WorldBounds(), FallbackFloorY, TrashCanGapFromTable,
                                         TrashCanForwardOffset);
        else
            Log::Warning("[VRNetBootstrap] ゴミ箱を置けません(テンプレートかテーブルがありません)");
    }
    VRMeatOrphanWatch::Attach(host);
}

}  // namespace qz::vr
