// The input controller of the desktop: logical buttons read from the current game pad, with the left and
// right mouse buttons standing in for A and B of the first player. It keeps no state of its own: the
// engine decides each frame's edges, dead zones and trigger press points.
#pragma once

#include "foundation/input/IInputController.h"

namespace qz::input {

class InputController_Devices : public IInputController {
public:
    // A left stick pushed further than this (squared length) is a vote for controller navigation.
    static constexpr float NavigationStickThresholdSqr = 0.0625f;

    void Initialize() override {}
    void Update() override {}
    void Vibrate(HandType, int) override {}
    bool GetButtonDown(ButtonID button, int id) override;
    bool GetButtonUp(ButtonID button, int id) override;
    bool GetButton(ButtonID button, int id) override;
    engine::Vec2 GetStickVector(HandType type, int id) override;
    InputType GetInputType(int id) override;
    bool TryGetNavigationInputModeCandidate(NavigationInputMode& mode, int id) override;
    int GetActivePadCount() override;
};

class InputController_Win : public InputController_Devices {};

}  // namespace qz::input
