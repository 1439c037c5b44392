// Keeps a panel whole in a narrow window: it shrinks the panel, never grows it, so that it fits inside
// its parent with a margin. The panel's own layout stays as built; only its scale follows the window.
#pragma once

#include "engine/scene/Component.h"

namespace qz {

class PanelFit final : public engine::Component {
public:
    float margin = 24;  // canvas units kept free on every side

protected:
    void OnLateStep() override;
};

}  // namespace qz
