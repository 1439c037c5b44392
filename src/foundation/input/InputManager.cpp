/*
 * Passes each question about buttons, sticks and vibration to the held controller, with a neutral
 * answer while Ready() is false. Streams are made on first request and kept in one map per kind.
 * OnStep updates the controller and then feeds those maps, so the streams carry the state that
 * follows the update.
 */
#include "foundation/input/InputManager.h"

#include <vector>

#include "foundation/input/InputDeviceState.h"

namespace qz::input {

void InputManager::Initialize(std::shared_ptr<IInputController> controller) {
    inputModule = std::move(controller);
    inputDisabled = false;
    // A null controller is accepted: the flag is cleared all the same, but Ready() still fails on
    // the empty pointer.
    if (inputModule) inputModule->Initialize();
}

bool InputManager::GetButtonDown(ButtonID button, int id) {
    return Ready() && inputModule->GetButtonDown(button, id);
}
bool InputManager::GetButtonUp(ButtonID button, int id) {
    return Ready() && inputModule->GetButtonUp(button, id);
}
bool InputManager::GetButton(ButtonID button, int id) {
    return Ready() && inputModule->GetButton(button, id);
}

engine::Vec2 InputManager::GetStickVector(HandType type, int id) {
    return Ready() ? inputModule->GetStickVector(type, id) : engine::Vec2{0, 0};
}

bool InputManager::TryGetNavigationInputModeCandidate(NavigationInputMode& mode, int id) {
    // Written before the check, so the caller holds a valid mode even when the result is false.
    mode = NavigationInputMode::Pointer;
    return Ready() && inputModule->TryGetNavigationInputModeCandidate(mode, id);
}

void InputManager::Viburate(int len, HandType handType) {
    if (Ready()) inputModule->Vibrate(handType, len);
}

engine::Vec3 InputManager::GetMousePosition() const {
    return InputDeviceState::MousePosition();
}

int InputManager::GetActivePadCount() {
    return inputModule ? inputModule->GetActivePadCount() : 0;
}

InputType InputManager::GetInputType(int id) {
    return inputModule ? inputModule->GetInputType(id) : InputType::Switch;
}

bool InputManager::anyKeyDown() {
    if (!Ready()) return false;
    for (ButtonID b : AllButtonIDs)
        if (GetButtonDown(b, 0)) return true;
    // The length counts, not the single axis: (0.4, 0.4) is about 0.57 long and passes, though
    // neither axis reaches 0.5.
    for (HandType hand : {HandType::Left, HandType::Right})
        if (glm::length(GetStickVector(hand, 0)) > 0.5f) return true;
    return false;
}

// Finds or makes the stream for a key. No entry is ever removed here, so the returned reference
// holds as long as the manager does.
template <typename Map>
typename Map::mapped_type::element_type& InputManager::Stream(Map& map, typename Map::key_type key) {
    auto& slot = map[key];
    if (!slot) slot = std::make_unique<typename Map::mapped_type::element_type>();
    return *slot;
}

InputManager::ButtonStream& InputManager::OnButtonDownAsObservable(ButtonID button, int) {
    return Stream(buttonDownSubjects, button);
}
InputManager::ButtonStream& InputManager::OnButtonUpAsObservable(ButtonID button, int) {
    return Stream(buttonUpSubjects, button);
}
InputManager::ButtonStream& InputManager::OnButtonAsObservable(ButtonID button, int) {
    return Stream(buttonSubjects, button);
}
InputManager::StickStream& InputManager::OnStickAsObservable(HandType type, int) {
    return Stream(stickSubjects, type);
}

void InputManager::OnStep() {
    if (inputDisabled) return;
    if (inputModule) inputModule->Update();
    // Each map over the keys it has now: a subscriber may ask for new streams.
    auto feed = [](auto& map, auto read) {
        // A stream added to the map being fed waits for the next step; one added to a later map,
        // say a held stream asked for by a button-down subscriber, is fed in this same step.
        std::vector<typename std::remove_reference_t<decltype(map)>::key_type> keys;
        for (const auto& entry : map) keys.push_back(entry.first);
        for (auto key : keys) read(key, *map[key]);
    };
    feed(buttonDownSubjects, [this](ButtonID b, ButtonStream& s) {
        if (GetButtonDown(b, 0)) s.Raise();
    });
    feed(buttonUpSubjects, [this](ButtonID b, ButtonStream& s) {
        if (GetButtonUp(b, 0)) s.Raise();
    });
    feed(buttonSubjects, [this](ButtonID b, ButtonStream& s) {
        if (GetButton(b, 0)) s.Raise();
    });
    // Sticks raise on each step, centred or not, whereas buttons raise only when their query is
    // true.
    feed(stickSubjects, [this](HandType h, StickStream& s) { s.Raise(GetStickVector(h, 0)); });
}

// Empties the streams but keeps the map entries, so references handed out earlier still point at
// live objects during the clean-up.
void InputManager::OnDestroyed() {
    for (auto* map : {&buttonDownSubjects, &buttonUpSubjects, &buttonSubjects})
        for (auto& [button, stream] : *map) stream->Clear();
    for (auto& [hand, stream] : stickSubjects) stream->Clear();
}

}  // namespace qz::input
