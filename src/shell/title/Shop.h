// The title's shop: a meat-point bonus for watching a rewarded poster, with a cooldown counted from the
// last bonus, and a page of tips.
#pragma once

#include <vector>

#include "engine/core/Task.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace qz {

class Shop : public engine::Component {
public:
    struct UIParam {
        engine::Ref<engine::Button> buttonReward;
        engine::Ref<engine::Label> textRewardValue, textRewardRemainTime;
        std::vector<engine::Ref<engine::Object>> objRewardUpdateIcons;
        engine::Ref<engine::Button> buttonTips, buttonTipsExit;
        engine::Ref<engine::Object> objTips;
    };
    static constexpr int TextIdNoAd = 643;

    UIParam uiParam;
    static Shop* Instance() { return instance.Get(); }

    void SetEnableReward(bool isEnable);
    void UpdateUI();
    engine::Task<> UpdateAsync(engine::CancellationToken token);
    // The countdown's text for a time left, in 100 ns ticks: the minutes (0 to 59) and the seconds.
    static std::string RemainText(int64_t ticks);

protected:
    void OnCreated() override;

private:
    engine::Task<> SetupAsync();
    void OnReward();
    static inline engine::Ref<Shop> instance;
};

}  // namespace qz
