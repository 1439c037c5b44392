#include "content/modes/HudFollower.h"

namespace qz::content::hud {

using namespace engine;

void HudFollower::OnLateStep() {
    Image* from = source.Get();
    if (!from) return;
    if (followPlace) AddRect(GetObject()).SetAnchoredPosition(from->GetRect().AnchoredPosition() + offset);
    if (followFill)
        if (auto* image = GetObject().GetComponent<Image>()) image->fillAmount = from->fillAmount;
}

}  // namespace qz::content::hud
