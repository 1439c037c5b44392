// The glow in the charcoal's cracks: brighter as the heat dial goes up, breathing a little as embers do.
// It tints an additive copy of the charcoal drawn over the lumps.
#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace qz {

class HeatController;

class CharcoalGlow final : public engine::Component {
public:
    std::shared_ptr<engine::Material> material;  // additive, its colour is the glow
    // The glow at the hottest setting; lower settings scale it down.
    engine::Vec4 hottest{2.6f, 1.45f, 0.75f, 1.0f};

    // The glow for a heat level (1 to 5) at a moment (seconds), before any dial exists too.
    static engine::Vec4 GlowFor(int heatLevel, float seconds, const engine::Vec4& hottest);

protected:
    void OnStep() override;

private:
    engine::Ref<HeatController> heat;
};

}  // namespace qz
