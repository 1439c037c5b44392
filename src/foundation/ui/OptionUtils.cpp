/*
 * Connects the rows' buttons to their stored values and refreshes what the rows show. A gauge
 * click goes through one closure that clamps, redraws and then reports the value; a selection
 * click moves the index and then asks the callback for the label. The gauge and selection
 * listeners hold the row's raw address, so a row must neither move nor die while its buttons can
 * still be clicked.
 */
#include "foundation/ui/OptionUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qz::core {

void OptionUtils::OnOff::UpdateUI(bool isEnable) {
    if (objOn) objOn->SetActive(isEnable);
    if (objOff) objOff->SetActive(!isEnable);
}

void OptionUtils::OnOff::SetupButtons(std::function<void()> onClick) {
    for (auto& button : buttons)
        if (button) button->onClick.AddListener(onClick);
}

std::string OptionUtils::Percent(float value) {
    float percent = value * 100.0f;
    // nearbyint follows the current rounding mode, by default halves to even: 0.125 gives 12.5 and
    // "12%", 0.375 gives 37.5 and "38%".
    return std::to_string(static_cast<long long>(std::nearbyint(percent))) + "%";
}

void OptionUtils::Gauge::UpdateUI() {
    if (auto* label = textValue.Get()) label->SetText(Percent(value));
    // The fill is measured from zero, not from MIN: value 0.5 with MAX 2 fills a quarter while the
    // label reads "50%". A MAX of zero gives an empty fill instead of a division by zero.
    if (auto* fill = gauge.Get()) fill->fillAmount = MAX != 0 ? value / MAX : 0;
}

void OptionUtils::Gauge::Setup(float defValue, std::function<void(float)> onValueChagne,
                               std::function<float(engine::RectTransform&)> onClickGauge, float step,
                               float min, float max) {
    MIN = min;
    MAX = max;
    // The starting value is taken as it is: it is not clamped, and onValueChagne is not called for
    // it.
    value = defValue;
    STEP = step;
    UpdateUI();
    // The row lives in its screen's record; the buttons reach it through that record's address.
    Gauge* self = this;
    auto changed = [self, onValueChagne](float next) {
        // With MAX 1, a step of 0.1 up from 0.95 ends at 1. The callback gets the clamped value,
        // and is called even when clamping left the value as it was. MIN must not exceed MAX, as
        // std::clamp requires.
        self->value = std::clamp(next, self->MIN, self->MAX);
        self->UpdateUI();
        if (onValueChagne) onValueChagne(self->value);
    };
    if (auto* button = buttonGauge.Get())
        button->onClick.AddListener([self, changed, onClickGauge] {
            // Without a picking function or a rectangle, a click on the gauge changes nothing.
            if (onClickGauge && self->gaugeRect) changed(onClickGauge(*self->gaugeRect));
        });
    if (auto* button = buttonDown.Get())
        button->onClick.AddListener([self, changed] { changed(self->value - self->STEP); });
    if (auto* button = buttonUp.Get())
        button->onClick.AddListener([self, changed] { changed(self->value + self->STEP); });
}

void OptionUtils::Select::SetInteractive(bool isActive) {
    for (auto* button : {buttonDown.Get(), buttonUp.Get(), buttonCenter.Get()})
        if (button) button->SetInteractable(isActive);
}

void OptionUtils::Select::Setup(int defIndex, int min, int max, bool isLoop,
                                std::function<std::string(int)> onValueChange) {
    index = defIndex;
    MIN = min;
    MAX = max;
    // The callback already runs once here, with defIndex, so whatever it applies is applied during
    // setup.
    if (auto* label = text.Get()) label->SetText(onValueChange ? onValueChange(defIndex) : "");
    Select* self = this;
    if (auto* button = buttonDown.Get())
        button->onClick.AddListener([self, isLoop, onValueChange] { self->subIndex(isLoop, onValueChange); });
    // The centre button steps forward just as the up button does.
    for (auto* button : {buttonUp.Get(), buttonCenter.Get()})
        if (button)
            button->onClick.AddListener(
                [self, isLoop, onValueChange] { self->addIndex(isLoop, onValueChange); });
}

void OptionUtils::Select::addIndex(bool isLoop, const std::function<std::string(int)>& onValueChange) {
    // With MIN 0 and MAX 3, a step from 3 goes to 0 when looping and stays at 3 otherwise.
    index = isLoop ? (index + 1 > MAX ? MIN : index + 1) : std::clamp(index + 1, MIN, MAX);
    Show(onValueChange);
}

void OptionUtils::Select::subIndex(bool isLoop, const std::function<std::string(int)>& onValueChange) {
    index = isLoop ? (index - 1 < MIN ? MAX : index - 1) : std::clamp(index - 1, MIN, MAX);
    Show(onValueChange);
}

void OptionUtils::Select::Show(const std::function<std::string(int)>& onValueChange) {
    std::string label = onValueChange ? onValueChange(index) : "";
    // An empty label leaves the former text in place, though the index has already moved.
    if (!label.empty())
        if (auto* target = text.Get()) target->SetText(label);
}

}  // namespace qz::core
