/*
 * Turns button clicks and directional steps into a heat level, its label and its cook multiplier.
 * Step goes through the buttons where they exist, so both routes end in Plus or Minus, which move
 * the level by one and leave the rest to SetHeatLevel.
 */
#include "match/table/HeatController.h"

#include <algorithm>
#include <string>

#include "match/MatchServices.h"

namespace qz {

void HeatController::OnCreated() {
    instance = engine::Ref<HeatController>(this);
    heatMultiplier = 1.0f;
    SetHeatLevel(LEVEL_DEFAULT);
    if (uiParam.buttonPlus) uiParam.buttonPlus->onClick.AddListener([this] { Plus(); });
    if (uiParam.buttonMinus) uiParam.buttonMinus->onClick.AddListener([this] { Minus(); });
}

void HeatController::SetHeatLevel(int level) {
    heatLevel = level;
    if (uiParam.textHeatLevel) uiParam.textHeatLevel(std::to_string(level));
    // The clamp keeps the index inside the six-entry table; level 4 reads 2.0.
    heatMultiplier = heat_multiplier[static_cast<size_t>(std::clamp(level, 0, LEVEL_MAX))];
}

void HeatController::Step(int direction) {
    if (direction > 0) {
        if (uiParam.buttonPlus)
            uiParam.buttonPlus->Click();
        else
            Plus();
    } else if (direction < 0) {
        if (uiParam.buttonMinus)
            uiParam.buttonMinus->Click();
        else
            Minus();
    }
}

void HeatController::Plus() {
    MatchServices::PlaySE(SE_ID::Click);
    // At the top level the click still sounds, but nothing changes.
    if (heatLevel < LEVEL_MAX) SetHeatLevel(heatLevel + 1);
}

void HeatController::Minus() {
    MatchServices::PlaySE(SE_ID::Click);
    if (heatLevel > LEVEL_MIN) SetHeatLevel(heatLevel - 1);
}

}  // namespace qz
