// A dish of raw meat: a press on it makes a new piece from its templates, in rotation, which starts in
// the player's grip. Its decorative pieces on the plate can be hidden and shown one at a time by modes
// that count what the player takes.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Template.h"
#include "match/meat/Meat.h"

namespace qz {

class Dish : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::Template>> meatTemplates;
    std::vector<engine::Ref<engine::Object>> viewMeats;
    bool allow_return_to_dish = true;

    bool CanCreateMeat() const { return IsActiveAndEnabled() && canCreateMeat; }
    // A new piece at `dragPosition`, taken at `position` on the dish; none where this peer may not
    // create pieces or the dish gives none.
    Meat* CreateMeat(engine::Vec3 position, engine::Vec3 dragPosition, bool isEndress, bool alignToView);
    void SetMeatTemplates(std::vector<std::shared_ptr<engine::Template>> templates, bool allowReturnToDish);
    void SetEnable() { canCreateMeat = true; }
    void SetDisable() { canCreateMeat = false; }
    void HideViewOneMeat();
    void ShowViewOneMeat();
    engine::Object* FindViewMeat(const engine::Transform* part) const;
    // The turn of the decorative piece of the same cut nearest to `near`, so that a piece taken by hand
    // lies as the one it replaces.
    bool TryGetViewYaw(const engine::Template& meatTemplate, engine::Vec3 near, float& yaw);

private:
    engine::Ref<Meat> meat;
    int index = 0;
    bool canCreateMeat = true;
    engine::Ref<engine::Transform> lastAlignedView;
    std::vector<engine::Ref<engine::Object>> hiddenViews;
};

}  // namespace qz
