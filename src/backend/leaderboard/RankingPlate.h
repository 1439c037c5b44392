// One row of a leaderboard on screen: rank, name and score. The player's own row is drawn in gold and
// breathes between full and half strength; the others are white. Names come from other players, so the
// name label shows them literally, never as markup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"

namespace qz {

class RankingPlate : public engine::Component {
public:
    struct UIParam {
        engine::Ref<engine::Label> textRank, textName, textScore;
        engine::Ref<engine::CanvasGroup> canvasGroup;  // optional: blinks the own row
    };
    static inline const engine::Color MineColor{0.9058824f, 0.7098039f, 0.1843137f, 1.0f};
    // The longest name the service keeps, in UTF-16 units.
    static constexpr size_t MaxNameUnits = 25;

    UIParam uiParam;
    int tweenId = -1;

    // Seconds as the timed modes show them: "9.500", "1:23.500", "1:02:03.250"; the time is rounded to
    // the millisecond first.
    static std::string TimeToString(float seconds);
    // A score as every board shows it; for time boards -1 is "--:--:--.---".
    static std::string FormatScore(int32_t score, bool isTime);

    void UpdateUI(int32_t rank, const std::string& name, int32_t score, bool isMine, bool isTime);
    void ClearUI();
    void StopBlink();

    void RemapReferences(const engine::CloneMap& map) override {
        map.Remap(uiParam.textRank);
        map.Remap(uiParam.textName);
        map.Remap(uiParam.textScore);
        map.Remap(uiParam.canvasGroup);
    }
    std::shared_ptr<engine::Component> Clone() const override {
        auto copy = std::make_shared<RankingPlate>(*this);
        copy->tweenId = -1;
        return copy;
    }

protected:
    void OnDestroyed() override { StopBlink(); }

private:
    void SetTexts(const std::string& rank, const std::string& name, const std::string& score,
                  std::optional<engine::Color> color);
};

}  // namespace qz
