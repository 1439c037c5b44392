/*
 * Turns what the service sends, JSON text or binary data packets, into plain structs that own
 * copies of their data. The small helpers at the top treat a missing value and one of the wrong
 * type alike, so a malformed answer leads to a fallback or an empty optional instead of an
 * exception. Readers whose result is useless without a certain field return nullopt; the others
 * fill in defaults. No state is kept between calls.
 */
#include "services/ServiceAnswers.h"

#include <fmt/format.h>

#include <limits>

#include "services/protocol/BackendProtocol.h"

namespace qz::services::answers {
namespace {

namespace protocol = services::protocol;

// Null stands for both a missing key and a value that is no object. The pointer leads into
// `object` and must not outlive it.
const json* Field(const json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// An integer of any JSON integer kind within [low, high].
std::optional<int64_t> IntegerIn(const json* value, int64_t low, int64_t high) {
    if (!value || !value->is_number_integer()) return std::nullopt;
    // nlohmann::json stores parsed non-negative integers as unsigned. The comparison comes before
    // the cast, so 18446744073709551615 is refused rather than wrapped to -1. A negative `high` is
    // ruled out first, because as uint64_t it would become huge.
    if (value->is_number_unsigned()) {
        uint64_t number = value->get<uint64_t>();
        if (high < 0 || number > uint64_t(high)) return std::nullopt;
        return int64_t(number);
    }
    int64_t number = value->get<int64_t>();
    if (number < low || number > high) return std::nullopt;
    return number;
}

// The text form of a function's return value.
std::optional<std::string> TextForm(const json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    // Compact form, so an object prints as {"a":1}. Invalid UTF-8 is replaced, where dump's
    // default handler would throw.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string Text(const json& object, std::string_view key, std::string fallback) {
    const json* value = Field(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::move(fallback);
}

// Out of range counts as missing, not clipped: 2147483648 gives nullopt. So does 3.0, which JSON
// parsing stores as a float.
std::optional<int32_t> Int32(const json& object, std::string_view key) {
    std::optional<int64_t> value = IntegerIn(Field(object, key), std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max());
    if (!value) return std::nullopt;
    return int32_t(*value);
}

HttpsAnswer ReadHttpsAnswer(long status, std::string_view body, std::string_view where) {
    HttpsAnswer answer;
    // With exceptions off, a parse failure gives a discarded value, which is no object, so one
    // test covers broken JSON and other JSON types.
    json value = json::parse(body, nullptr, false);
    if (!value.is_object()) {
        answer.error = {0, "BadAnswer", fmt::format("the service at {} gave an unreadable answer", where)};
        return answer;
    }
    // Looked at before the status, so that an error body sent with status 400, say, keeps the
    // service's own code and name.
    if (const json* error = Field(value, "error"); error && error->is_object()) {
        answer.error = {Int32(*error, "code").value_or(0), Text(*error, "name"), Text(*error, "message")};
        if (answer.error.name.empty()) answer.error.name = "BadAnswer";
        answer.sessionLost = answer.error.code == int(protocol::ErrorCode::NotAuthenticated) ||
                             answer.error.code == int(protocol::ErrorCode::NotAuthorized);
        return answer;
    }
    if (status != 200) {
        answer.error = {0, "BadAnswer",
                        fmt::format("the service at {} answered with status {}", where, status)};
        return answer;
    }
    answer.value = std::move(value);
    return answer;
}

// All or nothing: one row without a valid position or value discards the whole list. An empty
// array is valid and gives an empty list, unlike a missing one.
std::optional<std::vector<LeaderboardEntry>> ReadRows(const json& answer) {
    const json* rows = Field(answer, "rows");
    if (!rows || !rows->is_array()) return std::nullopt;
    std::vector<LeaderboardEntry> entries;
    for (const json& row : *rows) {
        std::optional<int64_t> position =
            IntegerIn(Field(row, "position"), 0, std::numeric_limits<int64_t>::max());
        std::optional<int32_t> value = Int32(row, "value");
        if (!position || !value) return std::nullopt;
        entries.push_back({*position, Text(row, "playerId"), Text(row, "name"), *value});
    }
    return entries;
}

std::optional<SessionAnswer> ReadLogin(const json& answer) {
    const json* session = Field(answer, "session");
    const json* playerId = Field(answer, "playerId");
    if (!session || !session->is_string() || !playerId || !playerId->is_string()) return std::nullopt;
    SessionAnswer login{session->get<std::string>(), playerId->get<std::string>()};
    if (login.session.empty()) return std::nullopt;  // an empty session would read as logged out
    return login;
}

// Only `result` is required; which of the texts are present depends on it.
std::optional<OnlineLoginAnswer> ReadOnlineLogin(const json& answer) {
    std::optional<int32_t> result = Int32(answer, "result");
    if (!result) return std::nullopt;
    return OnlineLoginAnswer{*result, Text(answer, "userId"), Text(answer, "ticket"),
                             Text(answer, "continuanceToken")};
}

std::optional<int32_t> ReadResultCode(const json& answer) {
    return Int32(answer, "result");
}

std::string ReadDisplayName(const json& answer, std::string asked) {
    return Text(answer, "displayName", std::move(asked));
}

// An error object takes precedence over a result. With "functionError": null the result is still
// read, and a null result leaves both members empty.
FunctionOutcome ReadFunctionOutcome(const json& answer) {
    FunctionOutcome outcome;
    if (const json* failed = Field(answer, "functionError"); failed && failed->is_object()) {
        outcome.functionError = BackendError{0, Text(*failed, "name"), Text(*failed, "message")};
    } else if (const json* result = Field(answer, "result")) {
        outcome.result = TextForm(*result);
    }
    return outcome;
}

// Entries of the wrong type are skipped one by one: members ["a", 5, "b"] give "a" and "b".
LobbyDetails ReadLobby(const json& value) {
    LobbyDetails lobby;
    if (!value.is_object()) return lobby;
    lobby.lobbyId = Text(value, "lobbyId");
    lobby.bucket = Text(value, "bucket");
    lobby.owner = Text(value, "owner");
    lobby.maxMembers = Int32(value, "maxMembers").value_or(0);
    if (const json* members = Field(value, "members"); members && members->is_array()) {
        for (const json& member : *members) {
            if (member.is_string()) lobby.members.push_back(member.get<std::string>());
        }
    }
    if (const json* attributes = Field(value, "attributes"); attributes && attributes->is_object()) {
        for (auto& [key, item] : attributes->items()) {
            if (item.is_string()) lobby.attributes[key] = item.get<std::string>();
        }
    }
    return lobby;
}

LobbyDetails ReadReplyLobby(const json& reply) {
    const json* lobby = Field(reply, "lobby");
    return lobby ? ReadLobby(*lobby) : LobbyDetails{};
}

std::vector<LobbyDetails> ReadLobbies(const json& reply) {
    std::vector<LobbyDetails> lobbies;
    if (const json* list = Field(reply, "lobbies"); list && list->is_array()) {
        for (const json& item : *list) lobbies.push_back(ReadLobby(item));
    }
    return lobbies;
}

// A reply without a usable code becomes InvalidState, so it does not pass for a success.
OnlineReply ReadOnlineReply(const json& reply) {
    return {OnlineResult(Int32(reply, "result").value_or(int32_t(OnlineResult::InvalidState))),
            Text(reply, "message")};
}

std::optional<json> ReadControl(std::string_view bytes) {
    json message = json::parse(bytes, nullptr, false);
    if (!message.is_object()) return std::nullopt;
    return message;
}

ControlFields ReadControlFields(const json& message) {
    ControlFields fields;
    fields.type = Text(message, "t");
    // A "hello" without a result must not admit the client, hence this fallback.
    fields.result = Int32(message, "result").value_or(int32_t(OnlineResult::InvalidUser));
    fields.id = Int32(message, "id").value_or(0);
    fields.status = Int32(message, "status").value_or(0);
    fields.userId = Text(message, "userId");
    fields.message = Text(message, "message");
    fields.socket = Text(message, "socket");
    fields.peer = Text(message, "peer");
    fields.lobbyId = Text(message, "lobbyId");
    return fields;
}

// `bytes` begins after the kind byte. For socket "ab", sender "xyz" and 4 payload bytes, the
// sender length is at bytes[4] and the payload starts at 3 + 2 + 3 = 8. The channel comes from
// ENet; the byte inside the packet is not read.
std::optional<ReceivedPacket> ReadDataPacket(std::string_view bytes, uint8_t channel) {
    // channel, socket length, socket, sender length, sender, payload
    if (bytes.size() < 2) return std::nullopt;
    // The cast matters where char is signed: a length of 200 would read as -56 and turn into a
    // huge size_t.
    size_t socketLength = uint8_t(bytes[1]);
    // The 3 counts the channel and both length bytes, so the sender length read next is within
    // bounds.
    if (bytes.size() < 3 + socketLength) return std::nullopt;
    size_t senderLength = uint8_t(bytes[2 + socketLength]);
    if (bytes.size() < 3 + socketLength + senderLength) return std::nullopt;
    ReceivedPacket packet;
    packet.channel = channel;
    packet.socket = std::string(bytes.substr(2, socketLength));
    packet.sender = std::string(bytes.substr(3 + socketLength, senderLength));
    std::string_view payload = bytes.substr(3 + socketLength + senderLength);
    packet.bytes.assign(payload.begin(), payload.end());
    return packet;
}

}  // namespace qz::services::answers
