/*
 * Keeps the state of a control from pointer, selection and interactable flags, fades a graphic's
 * tint to match, and finds the neighbour a move leads to. Handlers change a flag and call
 * ApplyTint, which derives the state anew; OnStep catches changes that come without an event and
 * advances the fade. The enabled controls form a shared list that the neighbour search reads.
 * Buttons add the click and submit handling on top.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"

namespace qz::engine {
namespace {

// Holds raw pointers in the order the controls were enabled; OnEnabled adds and OnDisabled
// removes, so a disabled control is not found by the search.
std::vector<Selectable*>& Live() {
    static std::vector<Selectable*> live;
    return live;
}

}  // namespace

// Persistent listeners run first, then those added at run time. One removed during the call still
// runs this time, and one added waits for the next call.
void UiAction::Invoke() const {
    // Copies: a listener may change the listeners, or destroy the widget.
    auto fixed = persistent;
    std::vector<std::function<void()>> added;
    for (const auto& [id, listener] : runtime) added.push_back(listener);
    for (auto* list : {&fixed, &added})
        for (auto& listener : *list) {
            // Caught one by one, so a listener that throws a standard exception does not keep the
            // rest from running.
            try {
                listener();
            } catch (const std::exception& e) {
                Log::Error("a click listener failed: {}", e.what());
            }
        }
}

const std::vector<Selectable*>& Selectable::All() {
    return Live();
}

void Selectable::SetInteractable(bool on) {
    if (isInteractable == on) return;
    isInteractable = on;
    // Only this control's own flag gives up the selection here; a canvas group that turns off
    // changes just the state, which OnStep notices.
    if (!on && EventSystem::Current() && EventSystem::Current()->Selected() == &GetObject())
        EventSystem::Current()->SetSelected(nullptr);
    ApplyTint(false);
}

bool Selectable::IsInteractable() const {
    return isInteractable && CanvasGroup::InteractableAt(GetObject());
}

// The order is the priority. A press dragged off the control is no longer Pressed and shows
// Selected if the press selected it; the pointer coming back makes it Pressed again.
Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown && pointerInside) return State::Pressed;
    if (selected) return State::Selected;
    if (pointerInside) return State::Highlighted;
    return State::Normal;
}

void Selectable::Select() {
    if (EventSystem* events = EventSystem::Current()) events->SetSelected(&GetObject());
}

Selectable* Selectable::FindSelectable(MoveDirection direction) const {
    if (navigation.mode == Navigation::Mode::None || direction == MoveDirection::None) return nullptr;
    if (navigation.mode == Navigation::Mode::Explicit) {
        const Ref<Selectable>* link = direction == MoveDirection::Up     ? &navigation.up
                                      : direction == MoveDirection::Down ? &navigation.down
                                      : direction == MoveDirection::Left ? &navigation.left
                                                                         : &navigation.right;
        Selectable* target = link->Get();
        // An explicit link that is empty or cannot be used ends the search; no neighbour is looked
        // for in its place.
        return target && target->IsActiveAndEnabled() && target->IsInteractable() ? target : nullptr;
    }
    Vec3 dir = direction == MoveDirection::Up     ? Math::Up
               : direction == MoveDirection::Down ? -Math::Up
               : direction == MoveDirection::Left ? -Math::Right
                                                  : Math::Right;
    const Transform& t = GetTransform();
    // The direction follows the control's own rotation, so a turned control searches along its own
    // up and right.
    Vec3 worldDir = Math::Normalized(t.TransformDirection(dir));
    Vec3 from = t.Position();
    Selectable* best = nullptr;
    float bestScore = -std::numeric_limits<float>::infinity();
    for (Selectable* other : Live()) {
        if (other == this || !other->IsInteractable() || other->navigation.mode == Navigation::Mode::None)
            continue;
        Vec3 to = other->GetTransform().Position() - from;
        float along = glm::dot(worldDir, to);
        // Drops what lies behind or exactly beside. A control at the same position goes too, which
        // keeps the division below from being by zero.
        if (along <= 0) continue;
        // Prefer what lies straight ahead and near: the cosine over the distance.
        float score = along / glm::dot(to, to);
        // Equal scores keep the control that was enabled earlier.
        if (score > bestScore) bestScore = score, best = other;
    }
    return best;
}

void Selectable::OnCreated() {
    // A graphic that was already set is kept; otherwise the object's own is used, if it has one.
    if (!targetGraphic) targetGraphic = Ref<Graphic>(GetObject().GetComponent<Graphic>());
}

void Selectable::OnEnabled() {
    Live().push_back(this);
    ApplyTint(true);
}

void Selectable::OnDisabled() {
    std::erase(Live(), this);
    // Cleared so that the control does not come back highlighted or pressed when it is enabled
    // again.
    pointerInside = pointerDown = false;
    if (selected && EventSystem::Current() && EventSystem::Current()->Selected() == &GetObject())
        EventSystem::Current()->SetSelected(nullptr);
    selected = false;
    // Comes after all the flags are cleared, and at once, so the graphic is not left in a half
    // finished fade.
    ApplyTint(true);
}

void Selectable::OnStep() {
    // Interactability also depends on canvas groups, which do not call in here, so the state is
    // compared in each step.
    if (CurrentState() != shown) ApplyTint(false);
    if (fadeElapsed < tints.fadeSeconds) {
        fadeElapsed += Time::UnscaledDeltaTime();
        if (Graphic* g = targetGraphic.Get())
            g->tint =
                glm::mix(fadeFrom, fadeTo, Math::Clamp01(fadeElapsed / std::max(tints.fadeSeconds, 1e-4f)));
    }
}

// Each call starts the fade over, even for the same state, while OnStateChanged runs only when the
// state differs from the one last shown.
void Selectable::ApplyTint(bool instant) {
    State state = CurrentState();
    bool changed = state != shown;
    shown = state;
    Color target = state == State::Disabled      ? tints.disabled
                   : state == State::Pressed     ? tints.pressed
                   : state == State::Selected    ? tints.selected
                   : state == State::Highlighted ? tints.highlighted
                                                 : tints.normal;
    Graphic* g = targetGraphic.Get();
    // Starts from the tint on screen, not from the old state's colour, so a fade cut short by
    // another does not jump.
    fadeFrom = g ? g->tint : target;
    fadeTo = target;
    fadeElapsed = instant ? tints.fadeSeconds : 0.0f;
    // With no fade time OnStep has nothing to advance, so the colour must be set here.
    if (g && (instant || tints.fadeSeconds <= 0)) g->tint = target;
    if (changed) OnStateChanged(state);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside = true;
    ApplyTint(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside = false;
    ApplyTint(false);
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerEventData::Button::Left || !IsInteractable()) return;
    pointerDown = true;
    // Comes before the tint, so that the selection is already settled when the state is worked
    // out.
    if (navigation.mode != Navigation::Mode::None) Select();
    ApplyTint(false);
}

void Selectable::OnPointerUp(PointerEventData& data) {
    // Interactability is not asked for here, unlike on the press, so a control disabled while held
    // down still forgets the press.
    if (data.button != PointerEventData::Button::Left) return;
    pointerDown = false;
    ApplyTint(false);
}

void Selectable::OnSelect(BaseEventData&) {
    selected = true;
    ApplyTint(false);
}

void Selectable::OnDeselect(BaseEventData&) {
    selected = false;
    ApplyTint(false);
}

void Selectable::OnMove(BaseEventData& data) {
    if (Selectable* next = FindSelectable(data.move)) {
        // The event counts as used only when there was somewhere to go.
        next->Select();
        data.used = true;
    }
}

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerEventData::Button::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
    // Marked before Click, so nothing here touches the event or the button once the listeners have
    // run.
    data.used = true;
    Click();
}

void Button::OnSubmit(BaseEventData& data) {
    // Submit arrives through the selection, which may still rest on a button whose canvas group
    // has been switched off.
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    data.used = true;
    Click();
}

}  // namespace qz::engine
