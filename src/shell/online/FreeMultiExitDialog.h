// The yes/no question that lets a player at a free table shared online leave for the title. Built in
// code over the table's canvas and hidden until Plus, Minus or Escape opens it; while it is open the
// table takes no play input. It always opens on No, so that a hurried second press stays at the table.
#pragma once

#include <array>

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace qz {

class FreeMultiExitDialog : public engine::Component {
public:
    static constexpr int TextIdMessage = 2010;
    static constexpr int TextIdYes = 2011;
    static constexpr int TextIdNo = 2012;
    static inline const engine::Color SelectedColor{0.85f, 0.55f, 0.2f, 1.0f};
    static inline const engine::Color UnselectedColor{0.25f, 0.25f, 0.25f, 1.0f};

    // Builds the hidden dialog on the canvas that holds the scene's cursors; null, with a warning, when
    // the scene has none.
    static FreeMultiExitDialog* Create();
    static bool IsOpen() { return isOpen; }

    void Toggle();
    // 0 leaves for the title, 1 stays; either closes the dialog. Nothing while it is closed.
    void Confirm(int index);
    void Close();
    // A pointer over a button chooses it.
    void Select(int index);
    void ApplySelectionVisual();
    int SelectedIndex() const { return selectedIndex; }
    engine::Object* Panel() const { return panel.Get(); }

    // Plus or Minus, or the Escape key, pressed this frame.
    static bool IsTogglePressed();
    static bool IsLeftMouseButtonPressedThisFrame();

protected:
    void OnStep() override;
    void OnDestroyed() override;

private:
    void Build(const engine::Object& canvas);
    bool Applies() const;

    engine::Ref<engine::Object> panel;
    std::array<engine::Ref<engine::Image>, 2> buttonImages;
    int selectedIndex = 1;

    static inline bool isOpen = false;
};

}  // namespace qz
