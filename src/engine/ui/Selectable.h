// A widget that can be pointed at, pressed and selected: its target graphic takes one of five tints, and
// the selection moves between selectables by direction (automatically, or along explicit links).
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvents.h"

namespace qz::engine {

class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler,
                   public MoveHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };
    struct Tints {
        Color normal = Colors::White;
        Color highlighted = Colors::Hex(0xF5F5F5);
        Color pressed = Colors::Hex(0xC8C8C8);
        Color selected = Colors::Hex(0xF5F5F5);
        Color disabled = Colors::Hex(0xC8C8C8, 0.5f);
        float fadeSeconds = 0.1f;
    };
    struct Navigation {
        enum class Mode { None, Automatic, Explicit };
        Mode mode = Mode::Automatic;
        Ref<Selectable> up, down, left, right;  // for Explicit
    };

    Ref<Graphic> targetGraphic;
    Tints tints;
    Navigation navigation;

    bool interactable() const { return isInteractable; }
    void SetInteractable(bool on);
    // Its own flag, and every group above it allows interaction.
    bool IsInteractable() const;
    State CurrentState() const;
    void Select();
    // The selectable the selection moves to in a direction, or null.
    Selectable* FindSelectable(MoveDirection direction) const;
    // Every active, enabled selectable.
    static const std::vector<Selectable*>& All();

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;
    void OnMove(BaseEventData& data) override;

    void RemapReferences(const CloneMap& map) override {
        map.Remap(targetGraphic);
        map.Remap(navigation.up);
        map.Remap(navigation.down);
        map.Remap(navigation.left);
        map.Remap(navigation.right);
    }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;
    // Called when the tint state changes; widgets with their own looks override it.
    virtual void OnStateChanged(State) {}

private:
    void ApplyTint(bool instant);
    bool isInteractable = true;
    bool pointerInside = false, pointerDown = false, selected = false;
    State shown = State::Normal;
    Color fadeFrom = Colors::White, fadeTo = Colors::White;
    float fadeElapsed = 0;
};

class Button : public Selectable, public PointerClickHandler, public SubmitHandler {
public:
    UiAction onClick;

    // Clicks it from code: the listeners run even when it is hidden or not interactable.
    void Click() { onClick.Invoke(); }

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(BaseEventData& data) override;

    std::shared_ptr<Component> Clone() const override { return std::make_shared<Button>(*this); }
};

}  // namespace qz::engine
