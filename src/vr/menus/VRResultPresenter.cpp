#include "vr/menus/VRResultPresenter.h"

#include <string_view>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrRig.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/wall/VRWorldPanel.h"
#include "vr/table/VRHeaterFixedPanel.h"

namespace qz::vr {

using namespace engine;

VRResultBoardLayout::Input VRResultPresenter::CollectLayoutInput(Vec2 boardSize,
                                                                 std::optional<Vec3> forwardOverride) {
    VRResultBoardLayout::Input input;
    VRSceneBootstrap* seat = VRSceneBootstrap::Find();
    Camera* camera = Camera::Main();
    Vec3 forward = forwardOverride ? *forwardOverride
                   : seat          ? seat->SeatForward()
                   : camera        ? camera->GetTransform().Forward()
                                   : Math::Forward;
    input.Forward = VRResultBoardLayout::HorizontalDirection(forward);
    Collider* table = VRHeaterFixedPanel::ResolveTable();
    input.TableTopY = table ? table->WorldBounds().max.y : 0.0f;
    input.Eye = camera ? camera->GetTransform().Position()
                       : (seat ? seat->SeatPosition() : Vec3(0.0f)) + Math::Up * (input.TableTopY + 0.5f);
    float ceiling = INFINITY;
    for (MeshRenderer* renderer : World::FindAll<MeshRenderer>()) {
        const std::string_view name = renderer->GetObject().Name();
        const Bounds b = renderer->WorldBounds();
        if (name == "Ceiling")
            ceiling = std::min(ceiling, b.min.y);
        else if (name.starts_with("Duct_") || name.starts_with("Lantern_")) {
            input.SightBlockers.push_back(b);
            input.ColumnBlockers.push_back(b);
        } else if (name.starts_with("OtherTable_"))
            input.ColumnBlockers.push_back(b);
    }
    if (std::isinf(ceiling)) {
        ceiling = FallbackCeilingY;
        if (auto hit =
                Physics::Raycast({input.Eye, Math::Up}, 10.0f, Physics::AllLayers, TriggerQuery::Ignore))
            if (Collider* c = hit->collider.Get(); c && !c->GetObject().GetComponentInParent<xr::XrRig>(true))
                ceiling = hit->point.y;
    }
    input.CeilingY = ceiling;
    float wall = 0;
    input.WallDistance = VRWorldPanel::TryFindWall(input.Eye, input.Forward, 0.3f, wall) ? wall : INFINITY;
    input.BoardSize = boardSize;
    return input;
}

}  // namespace qz::vr
