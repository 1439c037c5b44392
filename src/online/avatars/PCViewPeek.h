// The overview peek of a flat PC player at an online table: a camera behind and above the player's seat
// that shows every diner, the player's own avatar included.
#pragma once

#include "engine/scene/Component.h"

namespace qz {

class PCViewPeekController : public engine::Component {
public:
    // Whether a peek is showing now.
    static inline bool IsPeekActive = false;
};

}  // namespace qz
