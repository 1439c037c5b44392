/*
 * Builds the table's status line, shows it and ends failed connections. A text id is looked up in
 * the text table with built-in lines behind it, numbers are put in place of $1 and $2, and Write
 * sends the result to the screen and the log. HostText and FailureText work from their arguments
 * alone, while the UpdateNetStats methods fetch the values from OnlineTableState.
 * ConnectFailedAsync shows the failure text, waits and leaves for the title, with
 * isConnectFailureHandling as its guard against a second run.
 */
#include "online/table/NetStatusLine.h"

#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "online/table/OnlineStartButton.h"
#include "online/table/OnlineTableState.h"
#include "shell/text/TextUtils.h"

namespace qz {

using namespace engine;
using network::ConnectionRejectReason;

namespace {

// The Japanese line for the status ids, when the text table has none.
const std::map<int, std::string>& NetworkStatusFallbackTexts() {
    static const std::map<int, std::string> texts{
        {2000, "ゲームを検索中 ..."},  {2001, "ゲームをホスティング中... 接続$1人"},
        {2002, "ゲーム開始待機中..."}, {2003, "ゲーム開始まで$2秒"},
        {2004, " パスワード[$1] "},    {2005, "ゲームが見つかりませんでした。タイトルに戻ります。"},
    };
    return texts;
}

// Replaces every occurrence of the key. The search goes on behind the inserted value, so a value
// that itself contains the key is not replaced again. The key must not be empty: it would be found
// at every position and the loop would not end.
std::string Replace(std::string text, std::string_view key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

// A count as a number: "2" for 2.0, "2.5" for 2.5.
std::string Number(float value) {
    // Whole values go through an integer because std::to_string of the float 2 would give
    // "2.000000".
    if (std::floor(value) == value) return std::to_string(static_cast<long long>(value));
    std::string text = fmt::format("{}", value);
    return text;
}

}  // namespace

std::string NetStatusLine::GetNetworkStatusText(int id) {
    switch (id) {
        case 2006: return TextUtils::GetTextOrFallback(2006, "$1/4人", "$1/4 Players", "$1/4人", "$1/4人");
        case 2007:
            return TextUtils::GetTextOrFallback(2007, "$1/4人 ルーム番号[$2]", "$1/4 Players Room No.[$2]",
                                                "$1/4人 房间号[$2]", "$1/4人 房間號[$2]");
        case 2008:
            return TextUtils::GetTextOrFallback(2008, "接続拒否: $1", "Connection refused: $1",
                                                "连接被拒绝: $1", "連線被拒絕: $1");
        default: break;
    }
    // The remaining ids try the text table first and the Japanese lines second; an id that neither
    // knows gives an empty string.
    std::string text = TextUtils::GetText(id);
    if (!text.empty()) return text;
    const auto& fallbacks = NetworkStatusFallbackTexts();
    const auto found = fallbacks.find(id);
    return found == fallbacks.end() ? std::string() : found->second;
}

std::string NetStatusLine::GetConnectionRejectReasonText(ConnectionRejectReason reason) {
    switch (reason) {
        case ConnectionRejectReason::VersionMismatch:
            return TextUtils::GetTextOrFallback(2020, "ゲームのバージョンが一致しません",
                                                "Game version does not match", "游戏版本不一致",
                                                "遊戲版本不一致");
        case ConnectionRejectReason::GameModeMismatch:
            return TextUtils::GetTextOrFallback(2021, "ゲームモードが一致しません",
                                                "Game mode does not match", "游戏模式不一致",
                                                "遊戲模式不一致");
        // The text speaks of the room number because a host uses its session id as the password.
        case ConnectionRejectReason::PasswordMismatch:
            return TextUtils::GetTextOrFallback(2018, "ルーム番号が一致しません",
                                                "Room number does not match", "房间号不一致", "房間號不一致");
        case ConnectionRejectReason::ServerFull:
            return TextUtils::GetTextOrFallback(2019, "ルームが満員です", "The room is full", "房间已满",
                                                "房間已滿");
        case ConnectionRejectReason::SessionNotAccepting:
            return TextUtils::GetTextOrFallback(2022, "現在は参加を受け付けていません",
                                                "Not accepting players right now", "当前不接受加入",
                                                "目前不接受加入");
        case ConnectionRejectReason::TickRateMismatch:
            return TextUtils::GetTextOrFallback(2023, "通信設定が一致しません",
                                                "Network settings do not match", "通信设置不一致",
                                                "通信設定不一致");
        case ConnectionRejectReason::None: break;
    }
    if (reason == ConnectionRejectReason::None) return "None";
    return std::to_string(static_cast<int>(reason));
}

std::string NetStatusLine::HostText(OnlineMode mode, float memberCount, const std::string& sessionID,
                                    std::optional<float> timer) {
    // A free table has a line of its own and ignores the timer: 3 members and id 04217 give "3/4
    // Players Room No.[04217]" in English, and an empty id shows as five dashes.
    if (OnlineModeExtensions::IsFreeMulti(mode)) {
        std::string text = GetNetworkStatusText(2007);
        text = Replace(text, "$1", std::to_string(static_cast<int>(memberCount)));
        return Replace(text, "$2", sessionID.empty() ? "-----" : sessionID);
    }
    std::string text = Replace(GetNetworkStatusText(2001), "$1", Number(memberCount));
    if (mode == OnlineMode::Friend_Host || mode == OnlineMode::FreeMulti_Host)
        text += Replace(GetNetworkStatusText(2004), "$1", sessionID);
    // An empty optional hides the countdown, not a zero: a timer of 0 is still shown. The seconds
    // fill $2 in this text, not $1.
    if (timer) text += Replace(GetNetworkStatusText(2003), "$2", Number(*timer));
    return text;
}

std::string NetStatusLine::FailureText(std::optional<ConnectionRejectReason> reason) {
    std::string text = GetNetworkStatusText(2005);
    if (reason && *reason != ConnectionRejectReason::None)
        text += "\n" + Replace(GetNetworkStatusText(2008), "$1", GetConnectionRejectReasonText(*reason));
    return text;
}

OnlineTableState& NetStatusLine::S() {
    return *GetComponent<OnlineTableState>();
}

void NetStatusLine::Write(const std::string& text) {
    OnlineTableState& s = S();
    if (s.parts && s.parts->textNetStats) s.parts->textNetStats->SetText(text);
    // The line is logged even when the scene has no text object for it.
    Log::Info("[NetworkStatus] {}", text);
}

void NetStatusLine::ConfigureFreeMultiHud() {
    OnlineTableState& s = S();
    if (!s.parts || !s.parts->textNetStats) return;
    s.parts->textNetStats->SetAutoSize(false, 32, 32);
    s.parts->textNetStats->SetFontSize(32);
}

void NetStatusLine::UpdateNetStats_Host(bool withTimer) {
    OnlineTableState& s = S();
    const OnlineMode mode = OnlineTableState::Mode();
    if (OnlineModeExtensions::IsFreeMulti(mode)) ConfigureFreeMultiHud();
    // Without the timer the line carries no countdown, whatever host_MatchWaitTimer still holds.
    Write(HostText(mode, s.host_MemberCount, s.sessionID,
                   withTimer ? std::optional<float>(s.host_MatchWaitTimer) : std::nullopt));
    if (!OnlineModeExtensions::IsFreeMulti(mode) && s.parts && s.parts->buttonOnlineStart)
        s.parts->buttonOnlineStart->UpdateMemberNum(static_cast<int>(s.host_MemberCount));
}

void NetStatusLine::UpdateNetStats_FreeMultiClient() {
    OnlineTableState& s = S();
    ConfigureFreeMultiHud();
    // A client takes the head count from the size of the player list, not from host_MemberCount as
    // the host's line does.
    Write(Replace(GetNetworkStatusText(2006), "$1", std::to_string(s.host_connectDatas.size())));
}

Task<> NetStatusLine::ConnectFailedAsync(std::optional<ConnectionRejectReason> rejectReason) {
    OnlineTableState& s = S();
    // The flag goes up before the wait, so a second failure within the five seconds returns at
    // once and the first reason stays on screen. An exit already under way needs no notice either.
    if (s.isConnectFailureHandling || s.IsExitingToTitle()) co_return;
    s.isConnectFailureHandling = true;
    Write(FailureText(rejectReason));
    const CancellationToken token = DestroyToken();
    try {
        co_await Delay(FailureNoticeSeconds, Clock::Scaled, token);
    } catch (const OperationCancelled&) {
        co_return;
    }
    // Checked again because five seconds have passed: a new attempt to host clears the flag, and
    // this old wait must not throw that table back to the title.
    if (s.isConnectFailureHandling && !s.IsExitingToTitle() && s.manager) s.manager->ExitToTitle();
}

}  // namespace qz
