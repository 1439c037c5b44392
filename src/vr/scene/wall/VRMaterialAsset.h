// A material registered by address, for the wall displays' shared materials that code builds.
#pragma once

#include <memory>

#include "engine/core/Assets.h"
#include "engine/render/Material.h"

namespace qz::vr {

class VRMaterialAsset : public engine::Asset {
public:
    std::shared_ptr<engine::Material> material;
};

}  // namespace qz::vr
