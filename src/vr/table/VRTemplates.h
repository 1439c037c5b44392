// The headset layer's models, loaded by their "VR/" addresses: none (and nothing logged) when the
// address was never registered, so that a caller can warn in its own words and go on without it.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Template.h"

namespace qz::vr {

inline std::shared_ptr<engine::Template> LoadVRTemplate(const std::string& address) {
    if (!engine::Assets::IsRegistered(address)) return nullptr;
    return engine::Assets::LoadNow(address).Result<engine::Template>();
}

}  // namespace qz::vr
