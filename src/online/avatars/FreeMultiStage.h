// The seats of an online table: one anchor a seat, on the seat's surface, facing the table. Player avatars
// are always placed upright on them.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace qz {

class FreeMultiStage final : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> seatAnchors;  // by seat index, 0 to 3

    engine::Transform* GetSeatAnchor(int seatIndex) const;
    // The rotation's yaw alone, in 0 to 360 degrees, about the vertical.
    static engine::Quat SeatYaw(const engine::Quat& rotation);
    // The first live stage of the scene, or null.
    static FreeMultiStage* ForScene(const engine::Scene* scene);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace qz
