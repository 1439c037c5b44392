// The texts of the throwing games' scoreboards, the guide and rules posters, the combo order card and the
// online result heading, in the player's language, each with built-in texts for when the tables are not
// there. Asked afresh on every call, so a change of language reaches the next one.
#pragma once

#include <string>

namespace qz::vr {

class VRMiniGameTexts {
public:
    static constexpr int TextIdThrowCount = 2042, TextIdTotal = 2043, TextIdBest = 2044,
                         TextIdHitToStart = 2045, TextIdHitToRestart = 2046, TextIdResult = 2050,
                         TextIdPosterTitle = 2051, TextIdPosterEat = 2052, TextIdPachinkoRule = 2056,
                         TextIdRulesTitle = 2058, TextIdRuleThrows = 2059, TextIdPachinkoRuleHoles = 2061,
                         TextIdPosterEatBody = 2073, TextIdRulesPosterTitle = 2074,
                         TextIdComboRuleOrder = 2075, TextIdComboRuleChain = 2076,
                         TextIdComboRuleBreak = 2077, TextIdComboOrderCaption = 2078,
                         TextIdDartsRuleGoal = 2099, TextIdComboModeName = 152;

    static std::string ThrowCount(int current, int max);
    static std::string Total();
    static std::string Best();
    static std::string HitToStart();
    static std::string HitToRestart();
    static std::string RulesTitle(const std::string& mode);
    static std::string RuleThrows(int throws);
    static std::string DartsRuleGoal(int throws);
    static std::string PachinkoRule();
    static std::string PachinkoRuleHoles();
    static std::string Result();
    static std::string PosterTitle();
    static std::string PosterEat();
    static std::string PosterEatBody();
    static std::string RulesPosterTitle();
    static std::string ComboModeName();
    static std::string ComboRuleOrder();
    static std::string ComboRuleChain();
    static std::string ComboRuleBreak();
    static std::string ComboOrderCaption();
};

}  // namespace qz::vr
