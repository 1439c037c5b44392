// The board that ends an online battle on every peer: one plate a seat with rank, name and score, the
// own row in gold and blinking, Replay and Title for the host alone, and the eaten-meat texts. Its rows
// and a version number are kept for another presenter to mirror.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace qz {

class Result_Net_Plate final : public engine::Component {
public:
    static inline const engine::Color MineColor{0.9058824f, 0.7098039f, 0.1843137f, 1.0f};
    struct UIParam {
        engine::Ref<engine::Label> textRank, textName, textScore;
        engine::Ref<engine::CanvasGroup> canvasGroup;
    } uiParam;
    int tweenId = -1;

    void UpdateUI(int rank, const std::string& name, int score, bool isMine);
    void StopBlink();

protected:
    void OnDestroyed() override { StopBlink(); }
};

class Result_Net final : public engine::Component {
public:
    struct ResultData {
        int rank = 0;
        std::string name;
        int score = 0;
        bool isMine = false;
        ResultData(int rank, std::string name, int score, bool isMine)
            : rank(rank), name(std::move(name)), score(score), isMine(isMine) {}
        bool operator==(const ResultData&) const = default;
    };
    struct UIParam {
        engine::Ref<engine::Button> buttonReplay, buttonTitle, buttonReward;
        std::vector<engine::Ref<Result_Net_Plate>> plates;
        engine::Ref<engine::Label> textWorldMeat, textMyMeat;
    } uiParam;

    bool IsActive() const { return GetObject().ActiveSelf(); }
    const std::vector<ResultData>& LastResults() const { return lastResults; }
    bool ShowsHostButtons() const { return showsHostButtons; }
    int32_t DataVersion() const { return dataVersion; }
    engine::Button* ReplayButton() const { return uiParam.buttonReplay.Get(); }
    engine::Button* TitleButton() const { return uiParam.buttonTitle.Get(); }

    void Show(const std::vector<ResultData>& results);
    void UpdateMeatTexts();
    engine::Task<> SyncMeatTotalsAsync(engine::CancellationToken token);
    // Replay reloads the scene for every connection; Title leaves after the interstitial; the bonus, when
    // the board has one, plays a rewarded ad. Called once by the scene's builder when the buttons are set.
    void BindButtons();

private:
    std::vector<ResultData> lastResults;
    bool showsHostButtons = false;
    int32_t dataVersion = 0;
};

}  // namespace qz
