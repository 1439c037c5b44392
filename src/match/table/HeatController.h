// The grill's heat dial: a level from 1 to 5 (3 when the scene loads) that sets how fast every piece
// cooks, turned with a plus and a minus button. The level is not saved.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "engine/ui/Selectable.h"

namespace qz {

class HeatController : public engine::Component {
public:
    struct UIParam {
        // Shows the level; the label is the scene's.
        std::function<void(std::string_view)> textHeatLevel;
        engine::Ref<engine::Button> buttonPlus, buttonMinus;
    } uiParam;

    static constexpr int LEVEL_DEFAULT = 3, LEVEL_MIN = 1, LEVEL_MAX = 5;
    static constexpr int LevelMin = LEVEL_MIN, LevelMax = LEVEL_MAX;
    // The cook multiplier by level; level 0 is never selected.
    static constexpr std::array<float, 6> heat_multiplier{0.0f, 0.25f, 0.5f, 1.0f, 2.0f, 3.0f};

    int HeatLevel() const { return heatLevel; }
    float HeatMultiplier() const { return heatMultiplier; }
    void SetHeatLevel(int level);
    // As a click of plus (positive) or minus (negative); 0 does nothing.
    void Step(int direction);

    // The scene's dial, none until one is created.
    static HeatController* Instance() { return instance.Get(); }
    static bool IsEmpty() { return instance.Get() == nullptr; }

protected:
    void OnCreated() override;

private:
    void Plus();
    void Minus();

    int heatLevel = LEVEL_DEFAULT;
    float heatMultiplier = 1.0f;
    static inline engine::Ref<HeatController> instance;
};

}  // namespace qz
