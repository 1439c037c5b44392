// How the two clients read what the service sends them. The service is at the other end of a network,
// so every reader here takes any bytes and never throws: whatever is missing, of the wrong kind or out
// of range becomes the reader's own refusal or a plain default, and a damaged answer fails that one
// request and nothing else.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/BackendClient.h"
#include "services/OnlineClient.h"

namespace qz::services::answers {

using nlohmann::json;

// A text field of an object, or `fallback` when there is none or it holds something else.
std::string Text(const json& object, std::string_view key, std::string fallback = {});
// An integer field of an object that fits in 32 bits, or none.
std::optional<int32_t> Int32(const json& object, std::string_view key);

// ---- The HTTPS side ----

// One answer: the JSON object of a good answer, or the error that it is.
struct HttpsAnswer {
    std::optional<json> value;
    BackendError error;        // when there is no value
    bool sessionLost = false;  // the error says that the session is no longer valid
};
// `where` names the service in the messages.
HttpsAnswer ReadHttpsAnswer(long status, std::string_view body, std::string_view where);

// The rows of a leaderboard answer; none when a row is not whole.
std::optional<std::vector<LeaderboardEntry>> ReadRows(const json& answer);

struct SessionAnswer {
    std::string session;
    std::string playerId;
};
std::optional<SessionAnswer> ReadLogin(const json& answer);
std::optional<OnlineLoginAnswer> ReadOnlineLogin(const json& answer);
// The result code of the online side's registration steps.
std::optional<int32_t> ReadResultCode(const json& answer);
// The name as the service stored it, or `asked` when it does not say.
std::string ReadDisplayName(const json& answer, std::string asked);
FunctionOutcome ReadFunctionOutcome(const json& answer);

// ---- The UDP side ----

// A lobby as a reply or a notice describes it; what is not there stays empty.
LobbyDetails ReadLobby(const json& value);
// The lobby of a reply, under "lobby", and the lobbies of a search's reply, under "lobbies".
LobbyDetails ReadReplyLobby(const json& reply);
std::vector<LobbyDetails> ReadLobbies(const json& reply);

struct OnlineReply {
    OnlineResult result = OnlineResult::InvalidState;
    std::string message;
};
OnlineReply ReadOnlineReply(const json& reply);

// A control message: a JSON object after the control kind byte; none when it is not one.
std::optional<json> ReadControl(std::string_view bytes);

// The fields of a control message that the client acts on, with their defaults.
struct ControlFields {
    std::string type;
    int32_t result = 0;  // hello: InvalidUser when absent
    int32_t id = 0;      // reply: the request it answers
    int32_t status = 0;  // memberStatus
    std::string userId, message, socket, peer, lobbyId;
};
ControlFields ReadControlFields(const json& message);

// A relayed packet after the data kind byte: socket and sender, each with its length in one byte,
// then the payload. None when it is cut short.
std::optional<ReceivedPacket> ReadDataPacket(std::string_view bytes, uint8_t channel);

}  // namespace qz::services::answers
