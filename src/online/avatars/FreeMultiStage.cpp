/*
 * Keeps a list of the enabled stages, so that ForScene can find a scene's seats without searching
 * its objects.
 */
#include "online/avatars/FreeMultiStage.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Object.h"

namespace qz {

using namespace engine;

namespace {
std::vector<Ref<FreeMultiStage>>& Live() {
    static std::vector<Ref<FreeMultiStage>> live;
    return live;
}
}  // namespace

Transform* FreeMultiStage::GetSeatAnchor(int seatIndex) const {
    if (seatIndex < 0 || static_cast<size_t>(seatIndex) >= seatAnchors.size()) return nullptr;
    return seatAnchors[static_cast<size_t>(seatIndex)].Get();
}

Quat FreeMultiStage::SeatYaw(const Quat& rotation) {
    // fmod keeps the sign of its input: a yaw of -90 stays -90 here and becomes 270 on the next
    // line.
    float yaw = std::fmod(Math::EulerAngles(rotation).y, 360.0f);
    if (yaw < 0) yaw += 360.0f;
    return Math::AngleAxis(yaw, Math::Up);
}

FreeMultiStage* FreeMultiStage::ForScene(const Scene* scene) {
    for (const auto& stage : Live())
        if (stage && stage->GetObject().GetScene() == scene) return stage.Get();
    return nullptr;
}

void FreeMultiStage::OnEnabled() {
    Live().push_back(Ref<FreeMultiStage>(this));
}

void FreeMultiStage::OnDisabled() {
    auto& live = Live();
    // Entries whose stage is already gone are dropped in the same pass.
    std::erase_if(live, [this](const Ref<FreeMultiStage>& s) { return !s || s.Get() == this; });
}

}  // namespace qz
