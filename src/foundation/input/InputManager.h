// The application-wide front of the logical buttons: game code asks it whether a button went down, is
// held or came up this frame, and where a stick points, and it forwards each question to the input
// controller handed to Initialize. Until then every button reads as up and every stick as centred. It
// also offers each button and stick as a stream, fed once a frame.
#pragma once

#include <map>
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "foundation/core/SingletonComponent.h"
#include "foundation/input/IInputController.h"

namespace qz::input {

class InputManager : public core::SingletonComponent<InputManager> {
public:
    using ButtonStream = engine::Event<>;
    using StickStream = engine::Event<engine::Vec2>;

    // Takes the controller (the manager holds it from now on), enables input for good, and initialises it.
    void Initialize(std::shared_ptr<IInputController> controller);
    bool IsInputDisable() const { return inputDisabled; }

    bool GetButtonDown(ButtonID button, int id);
    bool GetButtonUp(ButtonID button, int id);
    bool GetButton(ButtonID button, int id);
    engine::Vec2 GetStickVector(HandType type, int id);
    bool TryGetNavigationInputModeCandidate(NavigationInputMode& mode, int id);
    // Note the order: length first, then the side.
    void Viburate(int len, HandType handType);
    engine::Vec3 GetMousePosition() const;
    int GetActivePadCount();
    InputType GetInputType(int id);
    // A logical button went down this frame, or a stick is pushed past half its travel.
    bool anyKeyDown();
    IInputController* GetController() const { return inputModule.get(); }

    // Streams of the first player's buttons and sticks; `id` is not consulted.
    ButtonStream& OnButtonDownAsObservable(ButtonID button, int id);
    ButtonStream& OnButtonUpAsObservable(ButtonID button, int id);
    ButtonStream& OnButtonAsObservable(ButtonID button, int id);
    StickStream& OnStickAsObservable(HandType type, int id);

    // Early, so that the streams run before the frame's other steps.
    int ExecutionOrder() const override { return -1000; }

protected:
    void OnStep() override;
    // Its own clean-up; the cached instance reads as empty once the object is gone.
    void OnDestroyed() override;

private:
    bool Ready() const { return !inputDisabled && inputModule; }
    template <typename Map>
    static typename Map::mapped_type::element_type& Stream(Map& map, typename Map::key_type key);

    std::map<ButtonID, std::unique_ptr<ButtonStream>> buttonDownSubjects;
    std::map<ButtonID, std::unique_ptr<ButtonStream>> buttonUpSubjects;
    std::map<ButtonID, std::unique_ptr<ButtonStream>> buttonSubjects;
    std::map<HandType, std::unique_ptr<StickStream>> stickSubjects;
    std::shared_ptr<IInputController> inputModule;
    bool inputDisabled = true;
};

}  // namespace qz::input
