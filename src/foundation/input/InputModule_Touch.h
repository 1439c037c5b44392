// The interface's pointer module of the menus: the engine's default module (first touch or mouse, held
// directions that repeat, submit and cancel, multiple clicks, and onClick on every release), under the
// names and settings the menus' scene data uses.
#pragma once

#include <string>

#include "engine/ui/PointerInputModule.h"

namespace qz::input {

class InputModule_Touch : public engine::PointerInputModule {
public:
    enum class InputMode { Mouse = 0, Buttons = 1 };

    // The names of the axes and buttons it reads, as scene data gives them.
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    std::string submitButton = "Submit";
    std::string cancelButton = "Cancel";
    bool& allowActivationOnMobileDevice() { return forceModuleActive; }
    InputMode inputMode() const { return InputMode::Mouse; }
};

// The pad's module: the same as the pointer module.
class InputModule_Pad : public InputModule_Touch {};

}  // namespace qz::input
