// What the title needs of its avatar choice: a panel controller it can tell that the panel has opened.
// The controller itself lives with the avatars, above the title.
#pragma once

#include "engine/scene/Component.h"

namespace qz {

class AvatarMenuHook : public engine::Component {
public:
    virtual void Open() = 0;
};

}  // namespace qz
