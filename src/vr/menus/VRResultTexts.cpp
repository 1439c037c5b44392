/*
 * Supplies the result board's and button stand's wording in the player's language. Pick looks a
 * text up by id and carries built-in wording to fall back on; Caption adds clean-up for labels,
 * and Formatted fills in numbers and button names. The public methods are thin choices of id,
 * fallback and helper, and keep no state between calls.
 */
#include "vr/menus/VRResultTexts.h"

#include <fmt/format.h>

#include "shell/text/TextUtils.h"
#include "vr/menus/VRMenuKit.h"

namespace qz::vr {

namespace {

// The fallbacks go in the order Japanese, English, simplified, traditional Chinese; swapping two
// would still compile, as all are plain strings.
std::string Pick(int id, std::string_view ja, std::string_view en, std::string_view chs,
                 std::string_view cht) {
    return TextUtils::GetTextOrFallback(id, ja, en, chs, cht);
}

// `b` may be left out: fmt ignores arguments the format does not use, so "#{0}" with "3" gives
// "#3". The format is only known at run time, so a stray brace or an index such as {2} throws here
// instead of failing the build.
std::string Formatted(const std::string& format, const std::string& a, const std::string& b = {}) {
    try {
        return fmt::format(fmt::runtime(format), a, b);
    } catch (const fmt::format_error&) {
        return format;  // a table text that is no format shows as it stands
    }
}

}  // namespace

// There is no separate Chinese wording here, so the Japanese text serves as fallback for both
// Chinese variants.
std::string VRResultTexts::Caption(int id, std::string_view ja, std::string_view en) {
    std::string text = Pick(id, ja, en, ja, ja);
    // Repeats until no colon is left at the end, since removing one can expose a blank or another
    // colon. " Score : " becomes "Score :", then "Score ", and the next pass trims it to "Score".
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        text = TrimBlanks(text);
        if (text.ends_with(":")) {
            text.pop_back();
            trimmed = true;
        } else if (text.ends_with("：")) {
            // The full-width colon takes several bytes in UTF-8, so its whole length is cut;
            // pop_back would leave a broken character.
            text.resize(text.size() - std::string_view("：").size());
            trimmed = true;
        }
    }
    return text;
}

// `isTime` swaps both id and fallback; HighScore takes the same flag, and the two should be given
// the same value so their labels match.
std::string VRResultTexts::Score(bool isTime) {
    return isTime ? Caption(TextIdTime, "タイム", "Time") : Caption(TextIdScore, "スコア", "Score");
}
std::string VRResultTexts::HighScore(bool isTime) {
    return isTime ? Caption(TextIdBestTime, "ベストタイム", "Best Time")
                  : Caption(TextIdHighScore, "ハイスコア", "High Score");
}
std::string VRResultTexts::Replay() {
    return Caption(TextIdReplay, "もっと食べる！", "RETRY");
}
std::string VRResultTexts::Daily() {
    return Caption(TextIdDaily, "本日", "Daily");
}
std::string VRResultTexts::Monthly() {
    return Caption(TextIdMonthly, "月間", "Monthly");
}
std::string VRResultTexts::Total() {
    return Caption(TextIdTotal, "総合", "Total");
}
std::string VRResultTexts::ConnectionFailed() {
    return Caption(TextIdConnectionFailed, "接続に失敗しました。次回に再試行してください。",
                   "Failed to connect. please try again next time.");
}
std::string VRResultTexts::NewRecord() {
    return Pick(TextIdNewRecord, "記録更新！", "NEW RECORD!", "新纪录！", "新紀錄！");
}
std::string VRResultTexts::Title() {
    return Pick(TextIdTitle, "タイトルへ", "Title", "返回标题", "返回標題");
}
// The button names come in as arguments, so the hint repeats the wording on the stand: "RETRY" and
// "Title" give "A: RETRY   B: Title". A translation may reorder {0} and {1}.
std::string VRResultTexts::Shortcut(const std::string& replay, const std::string& title) {
    return Formatted(Pick(TextIdShortcut, "A：{0}\u3000B：{1}", "A: {0}   B: {1}", "A：{0}\u3000B：{1}",
                          "A：{0}\u3000B：{1}"),
                     replay, title);
}
std::string VRResultTexts::TableButtons() {
    return Pick(TextIdTableButtons, "手元のボタンを箸で押す・手を近づけて握っても選べます",
                "Or press the buttons on the table (poke them, or reach and grip)",
                "也可以用筷子按桌上的按钮，或把手靠近后握住", "也可以用筷子按桌上的按鈕，或把手靠近後握住");
}
std::string VRResultTexts::WaitingHost() {
    return Pick(TextIdWaitingHost, "ホストの操作を待っています…", "Waiting for the host…",
                "正在等待房主操作…", "正在等待房主操作…");
}
std::string VRResultTexts::Loading() {
    return Pick(TextIdLoading, "読み込み中…", "Loading…", "加载中…", "載入中…");
}
// The rank is inserted as given, with no range check, so a caller without a placing has to leave
// this text out.
std::string VRResultTexts::YourRank(int rank) {
    return Formatted(Pick(TextIdYourRank, "あなたは {0}位", "You placed #{0}", "你是第{0}名", "你是第{0}名"),
                     std::to_string(rank));
}
std::string VRResultTexts::Rank(int rank) {
    return Formatted(Pick(TextIdRank, "{0}位", "#{0}", "第{0}名", "第{0}名"), std::to_string(rank));
}
std::string VRResultTexts::Receiving() {
    return Pick(TextIdReceiving, "ランキング受信中", "Loading ranking", "正在接收排行", "正在接收排行");
}
std::string VRResultTexts::Offline() {
    return Pick(TextIdOffline, "通信エラー", "Offline", "通信错误", "通信錯誤");
}
std::string VRResultTexts::HideBoard() {
    return Pick(TextIdHideBoard, "X：結果をかくす", "X: Hide results", "X：隐藏结果", "X：隱藏結果");
}

}  // namespace qz::vr
