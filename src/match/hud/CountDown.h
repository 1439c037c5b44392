// The 3-2-1 before a match. The game manager awaits it and holds play input while it shows.
#pragma once

#include "engine/core/Task.h"
#include "engine/scene/Component.h"
#include "engine/ui/Label.h"

namespace qz {

class CountDown : public engine::Component {
public:
    engine::Ref<engine::Label> text;

    bool IsActive() const { return GetObject().ActiveSelf(); }
    // Half a second of blank, then each number for a second: 3.5 s in all.
    engine::Task<> ShowAsync();
};

}  // namespace qz
