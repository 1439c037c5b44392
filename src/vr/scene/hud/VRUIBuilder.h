// Builds headset menu pieces from the scene's own interface: copies of a template button with a new
// label, stretched empty rectangles and section headings in the template's style.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace qz::vr {

class VRUIBuilder {
public:
    static inline const engine::Color SectionLabelColor{1.0f, 0.82f, 0.35f, 1.0f};
    using LabelFunction = std::function<std::string()>;

    // An empty rectangle named `name` that fills `parent`.
    static engine::RectTransform& CreateStretchedRect(const std::string& name, engine::Object& parent);
    // A copy of `template_` under `parent` (or the template's own parent) named "Btn_" + label, showing
    // `label`, with none of the listeners added in code to the template.
    static engine::Button* CloneButton(engine::Button* template_, const std::string& label,
                                       engine::Object* parent = nullptr);
    // The same with a label that follows the language each time the button is shown.
    static engine::Button* CloneButton(engine::Button* template_, const LabelFunction& label,
                                       engine::Object* parent = nullptr);
    // A heading in the style of the template button's label, `size` canvas units at `position`; null
    // when the template has no label.
    static engine::Label* CreateSectionLabel(engine::Button* template_, const std::string& label,
                                             engine::Object& parent, engine::Vec2 position, engine::Vec2 size,
                                             const engine::Object* fontContext);
    static engine::Label* CreateSectionLabel(engine::Button* template_, const LabelFunction& label,
                                             engine::Object& parent, engine::Vec2 position, engine::Vec2 size,
                                             const engine::Object* fontContext);
};

}  // namespace qz::vr
