/*
 * Each method looks up one text id and hands over built-in texts in the fixed order Japanese,
 * English, Simplified Chinese, Traditional Chinese. All four are strings, so a swapped pair would
 * compile and show the wrong language. Texts with numbers pass through Format, which fills
 * numbered placeholders; the rest are returned as looked up. Nothing is stored between calls, so a
 * caller that keeps a string keeps its language too.
 */
#include "vr/scene/hud/VRMiniGameTexts.h"

#include <fmt/format.h>

#include "shell/text/TextUtils.h"

namespace qz::vr {

namespace {

// A table text with placeholders: a broken entry shows as it stands rather than failing.
template <typename... Args>
std::string Format(const std::string& pattern, Args... args) {
    // The pattern is known only at run time, so fmt cannot check it while compiling and throws
    // instead. An unclosed "{0} / {1" or a "{2}" with two arguments ends in the catch and comes
    // back with its braces showing.
    try {
        return fmt::format(fmt::runtime(pattern), args...);
    } catch (const fmt::format_error&) {
        return pattern;
    }
}

}  // namespace

// ThrowCount(3, 10) gives "Throw 3 / 10" from the built-in English text. The placeholders are
// numbered, so a translation may put the maximum first without a change here.
std::string VRMiniGameTexts::ThrowCount(int current, int max) {
    return Format(TextUtils::GetTextOrFallback(TextIdThrowCount, "{0} / {1} 投目", "Throw {0} / {1}",
                                               "第 {0} / {1} 投", "第 {0} / {1} 投"),
                  current, max);
}

std::string VRMiniGameTexts::Total() {
    return TextUtils::GetTextOrFallback(TextIdTotal, "合計", "Total", "合计", "合計");
}

std::string VRMiniGameTexts::Best() {
    return TextUtils::GetTextOrFallback(TextIdBest, "ベスト", "Best", "最高", "最高");
}

std::string VRMiniGameTexts::HitToStart() {
    return TextUtils::GetTextOrFallback(TextIdHitToStart, "肉を当てるとスタート", "Hit it with meat to start",
                                        "用肉击中即可开始", "用肉擊中即可開始");
}

// Has an id of its own, apart from HitToStart, so the wording before the first game and after a
// finished one can differ.
std::string VRMiniGameTexts::HitToRestart() {
    return TextUtils::GetTextOrFallback(TextIdHitToRestart, "もう一度当てると次のゲーム",
                                        "Hit it again for a new game", "再次击中开始新一局",
                                        "再次擊中開始新一局");
}

// The mode name is joined on with two spaces and does not go through Format, so braces in it do no
// harm. The name comes first in every language.
std::string VRMiniGameTexts::RulesTitle(const std::string& mode) {
    return mode + "  " + TextUtils::GetTextOrFallback(TextIdRulesTitle, "ルール", "Rules", "规则", "規則");
}

// RuleThrows(10) gives "Score as much as you can in 10 throws". The same number fills every
// language's text, so a new translation has to use {0}.
std::string VRMiniGameTexts::RuleThrows(int throws) {
    return Format(TextUtils::GetTextOrFallback(TextIdRuleThrows, "{0}投の合計点を競う",
                                               "Score as much as you can in {0} throws", "{0}投的总分决胜负",
                                               "{0}投的總分決勝負"),
                  throws);
}

// The nobr tags hold a phrase together on one line and stay in the returned string, so the label
// that shows it has to read rich text. They contain no braces and pass through Format untouched.
std::string VRMiniGameTexts::DartsRuleGoal(int throws) {
    return Format(TextUtils::GetTextOrFallback(
                      TextIdDartsRuleGoal, "肉を{0}回投げて<nobr>ハイスコアを目指せ！</nobr>",
                      "Throw meat {0} times and go for a high score!",
                      "投掷{0}次肉，<nobr>挑战最高分！</nobr>", "投擲{0}次肉，<nobr>挑戰最高分！</nobr>"),
                  throws);
}

// Has no placeholder and skips Format, so a brace in the table entry would show as it is.
std::string VRMiniGameTexts::PachinkoRule() {
    return TextUtils::GetTextOrFallback(TextIdPachinkoRule, "盤に当たった所から落ちる。外側の穴ほど高得点",
                                        "Meat drops from where it hits the board. Outer pockets score more",
                                        "从打中盘面的位置落下，越外侧的洞得分越高",
                                        "從打中盤面的位置落下，越外側的洞得分越高");
}

// The 1000 points are written into the wording of each language. If that score changes, all four
// texts and the table entry have to change with it.
std::string VRMiniGameTexts::PachinkoRuleHoles() {
    return TextUtils::GetTextOrFallback(
        TextIdPachinkoRuleHoles,
        "盤の途中の穴に落ちると入賞。チューリップは入ると開く、端の穴はJACKPOT 1000点",
        "Drop into a hole on the way to score. Tulips open when hit; corner holes are JACKPOT 1000",
        "途中落入洞里即得分。郁金香被击中会打开，角落的洞是JACKPOT 1000分",
        "途中落入洞裡即得分。鬱金香被擊中會打開，角落的洞是JACKPOT 1000分");
}

std::string VRMiniGameTexts::Result() {
    return TextUtils::GetTextOrFallback(TextIdResult, "結果", "Result", "结果", "結果");
}

std::string VRMiniGameTexts::PosterTitle() {
    return TextUtils::GetTextOrFallback(TextIdPosterTitle, "操作説明", "Controls", "操作说明", "操作說明");
}

std::string VRMiniGameTexts::PosterEat() {
    return TextUtils::GetTextOrFallback(TextIdPosterEat, "たべる", "Eat", "吃", "吃");
}

std::string VRMiniGameTexts::PosterEatBody() {
    return TextUtils::GetTextOrFallback(TextIdPosterEatBody, "口へ運ぶ", "Bring to mouth", "送到嘴边",
                                        "送到嘴邊");
}

// A heading with no mode name, unlike RulesTitle, and under a separate id.
std::string VRMiniGameTexts::RulesPosterTitle() {
    return TextUtils::GetTextOrFallback(TextIdRulesPosterTitle, "あそびかた", "How to play", "玩法", "玩法");
}

// Its id, 152, lies well apart from the others, which run from 2042 to 2099.
std::string VRMiniGameTexts::ComboModeName() {
    return TextUtils::GetTextOrFallback(TextIdComboModeName, "大食いコンボモード", "COMBO RUSH",
                                        "大胃王连击模式", "大食王連擊模式");
}

// The wording promises an order from left to right, as does ComboOrderCaption, so the cards have
// to be laid out that way.
std::string VRMiniGameTexts::ComboRuleOrder() {
    return TextUtils::GetTextOrFallback(
        TextIdComboRuleOrder, "モニターの肉カードの左から順に、同じ肉を食べる",
        "Eat the meat shown on the monitor cards, leftmost first", "按显示器上肉卡从左到右的顺序，吃同样的肉",
        "按螢幕上肉卡從左到右的順序，吃同樣的肉");
}

std::string VRMiniGameTexts::ComboRuleChain() {
    return TextUtils::GetTextOrFallback(
        TextIdComboRuleChain, "ちょうど良く焼けた肉ならコンボ。続くほど得点アップ",
        "Well-cooked meat builds a combo; longer combos score more", "烤得刚好的肉会连击，连得越多分越高",
        "烤得剛好的肉會連擊，連得越多分越高");
}

// Names three ways to lose a combo: the wrong meat, undercooked meat and burnt meat. The rule
// shown to the player has to stay in step with how combos are judged.
std::string VRMiniGameTexts::ComboRuleBreak() {
    return TextUtils::GetTextOrFallback(TextIdComboRuleBreak, "違う肉・生焼け・焦げはコンボが途切れる",
                                        "Wrong meat, undercooked or burnt meat breaks the combo",
                                        "吃错肉、没烤熟或烤焦会中断连击", "吃錯肉、沒烤熟或烤焦會中斷連擊");
}

std::string VRMiniGameTexts::ComboOrderCaption() {
    return TextUtils::GetTextOrFallback(TextIdComboOrderCaption, "食べる順番(左から)",
                                        "EAT IN THIS ORDER (FROM LEFT)", "吃的顺序(从左起)",
                                        "吃的順序(從左起)");
}

}  // namespace qz::vr
