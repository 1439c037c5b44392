// What a headset hand touched at the start of a grab, in the touched thing's own frame, so that the host
// can find the same piece or dish in its scene and test the contact again. Empty (kind None) when the
// hand touched nothing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/replication/NetworkObject.h"

namespace qz {

class Meat;

enum class VRGrabTargetKind : uint8_t { None = 0, Meat = 1, Dish = 2 };

struct VRGrabRequest {
    VRGrabTargetKind kind = VRGrabTargetKind::None;
    engine::Ref<qz::Meat> meat;  // travels as the piece's networked object
    std::string dishPath;        // names from a scene root down to the dish, joined by "/"
    engine::Vec3 localGrabPoint{0.0f};
    engine::Vec3 localGrabForward{0.0f};

    // The piece the request names, when it is here.
    Meat* MeatTarget() const { return meat.Get(); }
};

// In field order: the kind as a byte, the piece's networked object (none in single play), the dish's
// path (absent text unless a dish was grabbed), the two vectors.
void NetWrite(engine::net::Writer& w, const VRGrabRequest& request);
VRGrabRequest NetRead(engine::net::Reader& r, std::type_identity<VRGrabRequest>);

}  // namespace qz
