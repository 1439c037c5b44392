// A slot through which a platform layer can lean menu navigation towards the controller. Nothing installs
// one on the desktop, so both hints read false.
#pragma once

#include <memory>

namespace qz::input {

class INavigationInputPlatformHints {
public:
    virtual ~INavigationInputPlatformHints() = default;
    virtual bool HasVirtualControllerNavigationSource() = 0;
    virtual bool ShouldPreferControllerModeOverPointerMovement() = 0;
};

class NavigationInputPlatformHints {
public:
    static inline std::shared_ptr<INavigationInputPlatformHints> Provider;

    static void Reset() { Provider.reset(); }
    static bool HasVirtualControllerNavigationSource() {
        return Provider && Provider->HasVirtualControllerNavigationSource();
    }
    static bool ShouldPreferControllerModeOverPointerMovement() {
        return Provider && Provider->ShouldPreferControllerModeOverPointerMovement();
    }
};

}  // namespace qz::input
