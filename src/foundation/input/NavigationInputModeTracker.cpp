/*
 * Chooses the navigation mode on each step from the pointer's activity and the controller's
 * candidate, and hands it to the cursor manager. A touch, click or scroll outranks the candidate,
 * which decides when the pointer is idle or its movement is discounted. Two flags let a platform's
 * preference for the controller apply at most once, and only before the pointer has been used.
 */
#include "foundation/input/NavigationInputModeTracker.h"

#include <optional>
#include <utility>

#include "foundation/input/CursorManager.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/input/InputManager.h"
#include "foundation/input/NavigationInputPlatformHints.h"

namespace qz::input {

void NavigationInputModeTracker::OnCreated() {
    CursorManager* manager = GetObject().GetComponent<CursorManager>();
    if (!manager) manager = CursorManager::Instance();
    cursorManager = engine::Ref<CursorManager>(manager);
    // Taken as the baseline, so the first step doesn't read the distance from zero as a movement.
    lastMousePosition = InputDeviceState::MousePosition();
    hasMousePosition = true;
    if (manager) manager->SetNavigationInputMode(NavigationInputMode::Pointer);
}

NavigationInputModeTracker::PointerActivityKind NavigationInputModeTracker::ReadPointerActivity() {
    // Returns before the baseline is updated, so the position of a touch is never stored as the
    // mouse's.
    if (InputDeviceState::HasTouchActivity()) return PointerActivityKind::Touch;
    engine::Vec3 previous = lastMousePosition;
    engine::Vec3 current = InputDeviceState::MousePosition();
    lastMousePosition = current;
    bool hadPosition = std::exchange(hasMousePosition, true);
    engine::Vec2 scroll = InputDeviceState::MouseScrollDelta();
    // Tested before movement: a click made while moving must count as a click, since movement
    // alone may not leave controller mode.
    if (glm::dot(scroll, scroll) > 0) return PointerActivityKind::ClickOrScroll;
    for (int b = 0; b < 5; ++b)
        if (InputDeviceState::GetMouseButtonDown(b) || InputDeviceState::GetMouseButtonUp(b))
            return PointerActivityKind::ClickOrScroll;
    // Squared lengths: a move by (1, 0) gives 1 and is ignored, (1, 1) gives 2 and counts.
    engine::Vec3 moved = current - previous;
    if (hadPosition && glm::dot(moved, moved) > MouseMoveThresholdSqr) return PointerActivityKind::Move;
    return PointerActivityKind::None;
}

void NavigationInputModeTracker::OnStep() {
    if (!cursorManager) cursorManager = engine::Ref<CursorManager>(CursorManager::Instance());
    CursorManager* manager = cursorManager.Get();
    if (!manager) return;

    PointerActivityKind activity = ReadPointerActivity();
    std::optional<NavigationInputMode> candidate;
    if (!InputManager::IsEmpty()) {
        InputManager* input = InputManager::Instance();
        NavigationInputMode mode;
        if (!input->IsInputDisable() && input->TryGetNavigationInputModeCandidate(mode, 0)) candidate = mode;
    }
    bool prefersController = NavigationInputPlatformHints::ShouldPreferControllerModeOverPointerMovement();
    NavigationInputMode current = manager->CurrentNavigationMode();

    if (activity == PointerActivityKind::None && !candidate && prefersController &&
        !hasAppliedInitialControllerPreference && !hasAbandonedInitialControllerPreference) {
        hasAppliedInitialControllerPreference = true;
        manager->SetNavigationInputMode(NavigationInputMode::Controller);
        return;
    }
    // Pointer use before the preference was applied cancels it for good.
    if (activity != PointerActivityKind::None && !hasAppliedInitialControllerPreference)
        hasAbandonedInitialControllerPreference = true;

    NavigationInputMode next = current;
    auto afterNone = [&] { return candidate ? *candidate : current; };
    switch (activity) {
        case PointerActivityKind::Touch:
        case PointerActivityKind::ClickOrScroll: next = NavigationInputMode::Pointer; break;
        case PointerActivityKind::Move:
            // Where the controller is preferred, a nudged mouse doesn't end controller mode. In
            // all other cases movement means the pointer, even if there is a candidate for the
            // controller.
            next = prefersController && current == NavigationInputMode::Controller
                       ? afterNone()
                       : NavigationInputMode::Pointer;
            break;
        case PointerActivityKind::None: next = afterNone(); break;
    }
    manager->SetNavigationInputMode(next);
}

}  // namespace qz::input
