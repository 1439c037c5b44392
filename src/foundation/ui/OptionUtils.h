// Rows of a settings screen, each a group of scene references with the logic that keeps its display and
// value in step: a switch, a 0-to-1 gauge stepped by buttons or set by pointing at it, and a choice among
// consecutive indices shown as text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace qz::core {

class OptionUtils {
public:
    struct OnOff {
        std::vector<engine::Ref<engine::Button>> buttons;
        engine::Ref<engine::Object> objOn;
        engine::Ref<engine::Object> objOff;

        // A screen without this row leaves objOn unset.
        bool IsEmpty() const { return !objOn; }
        void UpdateUI(bool isEnable);
        // What a click does to the option is the caller's; it then calls UpdateUI.
        void SetupButtons(std::function<void()> onClick);
    };

    struct Gauge {
        engine::Ref<engine::Image> gauge;  // filled to the value
        engine::Ref<engine::Label> textValue;
        engine::Ref<engine::RectTransform> gaugeRect;
        engine::Ref<engine::Button> buttonGauge, buttonDown, buttonUp;
        float value = 0;
        float STEP = 0.1f;
        float MIN = 0;
        float MAX = 1;

        bool IsEmpty() const { return !gauge; }
        // `onClickGauge` gives the value the pointer picked on the gauge's rectangle.
        void Setup(float defValue, std::function<void(float)> onValueChagne,
                   std::function<float(engine::RectTransform&)> onClickGauge, float step, float min,
                   float max);
        // "70%", and the fill.
        void UpdateUI();
    };

    struct Select {
        engine::Ref<engine::Label> text;
        engine::Ref<engine::Button> buttonDown, buttonUp, buttonCenter;
        int index = 0;
        int MIN = 0;
        int MAX = 0;

        bool IsEmpty() const { return !text; }
        void SetInteractive(bool isActive);
        // `onValueChange` applies an index and gives its label.
        void Setup(int defIndex, int min, int max, bool isLoop,
                   std::function<std::string(int)> onValueChange);
        void addIndex(bool isLoop, const std::function<std::string(int)>& onValueChange);
        void subIndex(bool isLoop, const std::function<std::string(int)>& onValueChange);

    private:
        void Show(const std::function<std::string(int)>& onValueChange);
    };

    // The gauge's percentage: value x 100 in single precision, halves to even.
    static std::string Percent(float value);
};

}  // namespace qz::core
