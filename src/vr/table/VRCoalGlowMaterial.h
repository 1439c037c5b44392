// The headset's charcoal glow: the same additive copy of the lumps that the flat table draws, its shader
// reading the coals' shared heat and going-out values, so that the glow follows the heat dial as the coal
// driver eases it and dies away when a result covers the grill. The table's own glow driver is switched
// off; this one keeps the glow's breathing at full strength and leaves the heat to the shader.
#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace qz::vr {

class VRCoalGlowMaterial : public engine::Component {
public:
    static constexpr const char* Keyword = "COAL_GLOW";

    // Takes over the table's charcoal glow under `table`; none when the table has no glow.
    static VRCoalGlowMaterial* Attach(engine::Object& table);

    std::shared_ptr<engine::Material> material;
    engine::Vec4 hottest{1.0f};

protected:
    void OnStep() override;
};

}  // namespace qz::vr
