// What the input manager asks of the thing that reads the devices. `id` is the player's pad index; the
// game passes 0 everywhere.
#pragma once

#include "engine/core/Math.h"
#include "foundation/input/InputTypes.h"

namespace qz::input {

class IInputController {
public:
    virtual ~IInputController() = default;

    virtual void Initialize() = 0;
    // Once a frame, before the manager feeds its streams.
    virtual void Update() = 0;
    virtual void Vibrate(HandType handType, int len) = 0;
    virtual bool GetButtonDown(ButtonID button, int id) = 0;
    virtual bool GetButtonUp(ButtonID button, int id) = 0;
    virtual bool GetButton(ButtonID button, int id) = 0;
    virtual engine::Vec2 GetStickVector(HandType type, int id) = 0;
    virtual InputType GetInputType(int id) = 0;
    // A vote for pointer or controller navigation from this frame's input; false when there is none.
    virtual bool TryGetNavigationInputModeCandidate(NavigationInputMode& mode, int id) = 0;
    virtual int GetActivePadCount() = 0;
};

}  // namespace qz::input
