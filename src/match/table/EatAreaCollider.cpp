/*
 * Casts one ray from a probe and turns the first area it meets into an eat area's id, or -1.
 */
#include "match/table/EatAreaCollider.h"

#include "engine/physics/Physics.h"
#include "engine/scene/Object.h"

namespace qz {

using namespace engine;

int EatAreaCollider::ProbeAreaId(const Transform* probe) {
    if (!probe) return -1;
    // Down follows the probe's own tilt, not the world's, so a tilted probe looks sideways.
    const Vec3 down = -probe->Up();
    const Ray ray(probe->Position() - down, down);
    auto hit = Physics::Raycast(ray, 100.0f, Physics::LayerBit(TableLayers::Area), TriggerQuery::Include);
    if (!hit || !hit->collider || !hit->collider->CompareTag("eat_area")) return -1;
    auto* area = hit->collider->GetComponent<EatAreaCollider>();
    return area ? area->id : -1;
}

}  // namespace qz
