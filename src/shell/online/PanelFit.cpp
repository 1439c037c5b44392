#include "shell/online/PanelFit.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace qz {

using namespace engine;

void PanelFit::OnLateStep() {
    RectTransform* own = RectOf(GetObject());
    Object* parent = GetObject().Parent();
    RectTransform* room = parent ? RectOf(*parent) : nullptr;
    if (!own || !room) return;
    // Half of what the panel needs against the room its parent leaves on each side of where it stands.
    const Vec2 half = own->GetRect().Size() * 0.5f;
    const Vec2 space = room->GetRect().Size() * 0.5f - glm::abs(own->AnchoredPosition()) - Vec2(margin);
    if (half.x <= 0 || half.y <= 0) return;
    const float scale = std::clamp(std::min(space.x / half.x, space.y / half.y), 0.1f, 1.0f);
    if (GetTransform().LocalScale().x != scale) GetTransform().SetLocalScale(Vec3(scale, scale, 1));
}

}  // namespace qz
