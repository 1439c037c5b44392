// The texts of the throwing games' scoreboards, the guide and rules posters, the combo order card of the
// wall monitor and the online result heading: each read from the common table in the player's language
// when asked, with its own four literals for when the table is not there yet or its entry is empty.
#pragma once

#include <string>

namespace qz::vr {

class VRMiniGameTexts {
public:
    static constexpr int TextIdThrowCount = 2042;
    static constexpr int TextIdTotal = 2043;
    static constexpr int TextIdBest = 2044;
    static constexpr int TextIdHitToStart = 2045;
    static constexpr int TextIdHitToRestart = 2046;
    static constexpr int TextIdResult = 2050;
    static constexpr int TextIdPosterTitle = 2051;
    static constexpr int TextIdPosterEat = 2052;
    static constexpr int TextIdPachinkoRule = 2056;
    static constexpr int TextIdRulesTitle = 2058;
    static constexpr int TextIdRuleThrows = 2059;
    static constexpr int TextIdPachinkoRuleHoles = 2061;
    static constexpr int TextIdPosterEatBody = 2073;
    static constexpr int TextIdRulesPosterTitle = 2074;
    static constexpr int TextIdComboRuleOrder = 2075;
    static constexpr int TextIdComboRuleChain = 2076;
    static constexpr int TextIdComboRuleBreak = 2077;
    static constexpr int TextIdComboOrderCaption = 2078;
    static constexpr int TextIdDartsRuleGoal = 2099;
    static constexpr int TextIdComboModeName = 152;

    static std::string ThrowCount(int current, int max);
    static std::string Total();
    static std::string Best();
    static std::string HitToStart();
    static std::string HitToRestart();
    static std::string Result();
    static std::string PosterTitle();
    static std::string PosterEat();
    static std::string PosterEatBody();
    static std::string RulesPosterTitle();
    // `mode`, two blanks, then "Rules".
    static std::string RulesTitle(const std::string& mode);
    static std::string RuleThrows(int throws);
    static std::string DartsRuleGoal(int throws);
    static std::string PachinkoRule();
    static std::string PachinkoRuleHoles();
    static std::string ComboModeName();
    static std::string ComboRuleOrder();
    static std::string ComboRuleChain();
    static std::string ComboRuleBreak();
    static std::string ComboOrderCaption();

    // Puts `{0}` and `{1}` of `pattern` in place; other braces stay as they are.
    static std::string Format(std::string pattern, int first, int second = 0);
};

}  // namespace qz::vr
