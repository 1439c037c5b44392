/*
 * Binds itself as the input source of the local player's spawned cursor, then on each poll carries
 * the mouse through the first-person camera to the table plane and on to virtual-screen pixels.
 */
#include "match/cursor/PCNetCursorDriver.h"

#include <cmath>

#include "engine/scene/Scene.h"
#include "foundation/input/InputDeviceState.h"
#include "match/cursor/NetProjection.h"

namespace qz {

using namespace engine;

void PCNetCursorDriver::OnStep() {
    if (cursor) return;
    for (Cursor* candidate : World::FindAll<Cursor>())
        if (candidate->IsSpawned() && candidate->IsOwner()) {
            cursor = Ref<Cursor>(candidate);
            candidate->SetInputSource(this);
            return;
        }
}

void PCNetCursorDriver::Poll(Cursor::PollData& data) {
    Camera* camera = firstPersonCamera.Get();
    // With no override, WorldToFakeScreen would answer zero, so the press is let go and the last
    // position stays.
    if (!camera || !NetProjection::HasOverride()) {
        data.isPress = false;
        return;
    }
    const Ray ray = camera->ScreenPointToRay(Vec2(qz::input::InputDeviceState::MousePosition()));
    // The table plane faces up; a ray along it, or meeting it behind the camera, keeps the last position.
    const float along = ray.direction.y;
    if (std::fabs(along) > 1e-6f) {
        // From a camera at height 1.1, a plane at 0.1 and a direction y of -0.5 give a distance of
        // 2.
        const float distance = (tableHeight - ray.origin.y) / along;
        if (distance > 0) data.mousePosition = NetProjection::WorldToFakeScreen(ray.At(distance));
    }
    data.isPress = qz::input::InputDeviceState::GetMouseButton(0);
}

}  // namespace qz
