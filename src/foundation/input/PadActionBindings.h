// The default names of the pad's actions: one for each of twelve buttons and the two movement axes.
// Data only; the desktop controller reads the pads directly.
#pragma once

#include <string>

#include "foundation/input/InputTypes.h"

namespace qz::input {

struct PadButtonBinding {
    std::string ActionName;
    bool UsesNegativePole = false;
    bool IsBound() const { return !ActionName.empty(); }
};

class PadActionBindings {
public:
    static PadButtonBinding HorizontalAxis() { return {"Move H"}; }
    // Unbound for a button without an entry.
    static PadButtonBinding ForButton(ButtonID button);
};

}  // namespace qz::input
