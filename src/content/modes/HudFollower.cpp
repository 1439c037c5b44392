/*
 * Two components that, late in each frame, bring a decoration into line with another interface
 * piece: one copies place and fill, the other only visibility.
 */
#include "content/modes/HudFollower.h"

namespace qz::content::hud {

using namespace engine;

void HudFollower::OnLateStep() {
    Image* from = source.Get();
    if (!from) return;
    // The anchored position is copied as a number, so the two pieces line up only if their anchors
    // and parents' frames match.
    if (followPlace) AddRect(GetObject()).SetAnchoredPosition(from->GetRect().AnchoredPosition() + offset);
    if (followFill)
        if (auto* image = GetObject().GetComponent<Image>()) image->fillAmount = from->fillAmount;
}

bool HudShadow::PanelShown() const {
    const Object* own = panel.Get();
    if (!own || !own->ActiveInHierarchy() || own->Parent() != GetObject().Parent()) return false;
    const auto* image = own->GetComponent<Image>();
    if (image && !image->Enabled()) return false;
    return CanvasGroup::AlphaAt(*own) > 0.001f;
}

void HudShadow::OnLateStep() {
    if (auto* image = GetObject().GetComponent<Image>()) {
        const bool shown = PanelShown();
        if (image->Enabled() != shown) image->SetEnabled(shown);
    }
}

}  // namespace qz::content::hud
