// Every text of the headset's result screens and leaderboards, from the "Common" table with built-in
// words for each language when the table lacks one.
#pragma once

#include <string>
#include <string_view>

namespace qz::vr {

class VRResultTexts {
public:
    static constexpr int TextIdScore = 401, TextIdHighScore = 402, TextIdReplay = 403, TextIdTime = 406,
                         TextIdBestTime = 407, TextIdDaily = 410, TextIdMonthly = 411, TextIdTotal = 412,
                         TextIdNewRecord = 2082, TextIdTitle = 2083, TextIdShortcut = 2084,
                         TextIdTableButtons = 2085, TextIdWaitingHost = 2086, TextIdLoading = 2087,
                         TextIdYourRank = 2088, TextIdRank = 2089, TextIdReceiving = 2090,
                         TextIdOffline = 2091, TextIdConnectionFailed = 2101, TextIdHideBoard = 2110;

    static std::string Score(bool isTime);
    static std::string HighScore(bool isTime);
    static std::string Replay();
    static std::string Daily();
    static std::string Monthly();
    static std::string Total();
    static std::string ConnectionFailed();
    static std::string NewRecord();
    static std::string Title();
    static std::string Shortcut(const std::string& replay, const std::string& title);
    static std::string TableButtons();
    static std::string WaitingHost();
    static std::string Loading();
    static std::string YourRank(int rank);
    static std::string Rank(int rank);
    static std::string Receiving();
    static std::string Offline();
    static std::string HideBoard();

    // A caption: the Japanese words serve both Chinese languages too; a trailing colon and blanks go.
    static std::string Caption(int id, std::string_view ja, std::string_view en);
};

}  // namespace qz::vr
