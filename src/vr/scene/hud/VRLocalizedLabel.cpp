/*
 * Keeps the text function in a component on the label's own object, so attaching again replaces
 * the function.
 */
#include "vr/scene/hud/VRLocalizedLabel.h"

#include "shell/app/SystemManager.h"

namespace qz::vr {

using namespace engine;

void VRLocalizedLabel::Attach(Label* text, std::function<std::string()> label) {
    if (!text || !label) return;
    auto& component = text->GetObject().GetOrAddComponent<VRLocalizedLabel>();
    component.text = Ref<Label>(text);
    component.label = std::move(label);
    // An inactive label is left alone here, as OnEnabled asks the function when it is shown.
    if (component.IsActiveAndEnabled()) component.Refresh();
}

void VRLocalizedLabel::Refresh() {
    Label* target = text.Get();
    if (!target || !label || !SystemManager::IsInitialized()) return;
    target->SetText(label());
}

}  // namespace qz::vr
