/*
 * Turns one request into one status and one JSON answer. Handle checks method, size and path,
 * parses the body, serves the paths that need no session, and only then looks up the session for
 * the rest. Helpers refuse by throwing: a RequestError becomes an error answer with its own HTTP
 * status, while a FunctionError becomes a 200 answer holding functionError. A caller can thus tell
 * a refused request from a server function that disliked its arguments.
 */
#include "server/Api.h"

#include <nlohmann/json.hpp>

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "services/protocol/BackendProtocol.h"
#include "services/protocol/OnlineProtocol.h"

namespace qz::server {
namespace {

using nlohmann::json;
using services::protocol::ErrorCode;
namespace protocol = services::protocol;
namespace Log = engine::Log;

// Arrays and objects count together: sixteen may be open at once, and the seventeenth is refused.
constexpr int MaxJsonDepth = 16;

// A request that is refused as a whole.
struct RequestError {
    // The code gives both the HTTP status, through StatusOf, and the number and name in the
    // answer's body.
    ErrorCode code;
    std::string message;
};

// A server function that could not run on its arguments.
struct FunctionError {
    // Sent to the client as it stands, for example InvalidArguments or UnknownBoard.
    std::string name;
    std::string message;
};

// Several codes share a status, such as UnknownFunction and NotFound with 404, so the exact reason
// is in the body's code.
int StatusOf(ErrorCode code) {
    switch (code) {
        case ErrorCode::InvalidParams: return 400;
        case ErrorCode::NotAuthenticated: return 401;
        case ErrorCode::NotAuthorized: return 403;
        case ErrorCode::UnknownBoard: return 400;
        case ErrorCode::UnknownFunction: return 404;
        case ErrorCode::NotFound: return 404;
        case ErrorCode::NotSupported: return 501;
        case ErrorCode::TooManyRequests: return 429;
        case ErrorCode::RequestTooLarge: return 413;
        case ErrorCode::InternalError: return 500;
    }
    // Reached when Api::Error casts an integer that matches none of the cases.
    return 500;
}

ApiAnswer ErrorAnswer(ErrorCode code, std::string_view message) {
    json body = {{"error", {{"code", int(code)}, {"name", protocol::ErrorName(code)}, {"message", message}}}};
    return {StatusOf(code), body.dump()};
}

ApiAnswer Ok(const json& body) {
    return {200, body.dump()};
}

// Nesting deeper than any request needs is refused before parsing.
bool TooDeep(std::string_view text) {
    // Brackets inside strings do not count: {"a":"[["} reaches depth 1, not 3. Unbalanced brackets
    // are no concern here, since the parser rejects them.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and expose its brackets to the count.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

json ParseBody(std::string_view body) {
    // An empty body stands for an empty object, so a request without fields can send nothing. If a
    // field was needed, its reader reports it as missing.
    if (body.empty()) return json::object();
    if (TooDeep(body)) throw RequestError{ErrorCode::InvalidParams, "the body nests too deeply"};
    // The last argument turns parser exceptions off. Bad text comes back as a discarded value and
    // gets InvalidParams; a thrown parse error would end in Handle as an internal error.
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded()) throw RequestError{ErrorCode::InvalidParams, "the body is not valid JSON"};
    // Fields are looked up by name from here on, so an array or a bare number is refused although
    // it is valid JSON.
    if (!value.is_object()) throw RequestError{ErrorCode::InvalidParams, "the body must be a JSON object"};
    return value;
}

// Field readers for request bodies: a missing or mistyped field is a request error.
const json& Field(const json& object, const char* name) {
    // The returned reference points into the given object, which must outlive it. An explicit null
    // counts as present here and fails the reader's type test instead.
    auto found = object.find(name);
    if (found == object.end())
        throw RequestError{ErrorCode::InvalidParams, fmt::format("\"{}\" is missing", name)};
    return *found;
}

std::string StringField(const json& object, const char* name) {
    const json& value = Field(object, name);
    if (!value.is_string()) {
        throw RequestError{ErrorCode::InvalidParams, fmt::format("\"{}\" must be a string", name)};
    }
    return value.get<std::string>();
}

int64_t IntField(const json& object, const char* name, int64_t low, int64_t high) {
    const json& value = Field(object, name);
    // The parser stores large positive numbers as unsigned, and reading 18446744073709551615 as
    // int64_t would give -1. The unsigned comparison refuses it first. A negative high is replaced
    // by 0, since casting it to unsigned would make a huge limit.
    bool whole = value.is_number_integer() &&
                 !(value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(high < 0 ? 0 : high));
    // The type test must stay first, because get throws on a value that is not a number. A float
    // such as 5.0 is refused too, unlike in Args::Int.
    if (!whole || value.get<int64_t>() < low || value.get<int64_t>() > high) {
        throw RequestError{ErrorCode::InvalidParams,
                           fmt::format("\"{}\" must be an integer from {} to {}", name, low, high)};
    }
    return value.get<int64_t>();
}

// The same for a server function's arguments, whose faults are the function's errors.
struct Args {
    // Only a reference is held, so the arguments must outlive this reader.
    const json& object;

    const json* Find(const char* name) const {
        auto found = object.find(name);
        // An explicit null counts as absent, so an optional argument may be sent as null.
        return found == object.end() || found->is_null() ? nullptr : &*found;
    }
    const json& Need(const char* name) const {
        const json* value = Find(name);
        if (!value) throw FunctionError{"InvalidArguments", fmt::format("\"{}\" is missing", name)};
        return *value;
    }
    int64_t Int(const char* name) const {
        const json& value = Need(name);
        // A number beyond int64_t is held at the maximum, where a plain conversion would wrap to a
        // negative. Later range checks still see it as too large: Int32 throws on it and
        // add_world_meat refuses it.
        if (value.is_number_unsigned() &&
            value.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) {
            return std::numeric_limits<int64_t>::max();
        }
        if (value.is_number_integer()) return value.get<int64_t>();
        if (value.is_number_float()) {
            double d = value.get<double>();
            // Whole floats are accepted, so 3.0 reads as 3 while 3.5 falls through to the error.
            // The bound lies just under 2^53 (about 9.007e15), below which a double holds every
            // integer exactly.
            if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9e15) return int64_t(d);
        }
        throw FunctionError{"InvalidArguments", fmt::format("\"{}\" must be an integer", name)};
    }
    int32_t Int32(const char* name) const {
        // The range is tested on the 64-bit value, before the cast could cut off its upper bits.
        int64_t value = Int(name);
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
            throw FunctionError{"InvalidArguments", fmt::format("\"{}\" must be a 32-bit integer", name)};
        }
        return int32_t(value);
    }
    std::string String(const char* name) const {
        const json& value = Need(name);
        if (!value.is_string())
            throw FunctionError{"InvalidArguments", fmt::format("\"{}\" must be a string", name)};
        return value.get<std::string>();
    }
    bool Bool(const char* name) const {
        const json& value = Need(name);
        if (!value.is_boolean()) {
            throw FunctionError{"InvalidArguments", fmt::format("\"{}\" must be true or false", name)};
        }
        return value.get<bool>();
    }
};

// The result for a call that the store or a range check turned down. It travels as an ordinary 200
// result, not as a functionError.
const json Refused = 1000;

// "TimeAttack, Combo", "Combo", "0" or a number: the whole set of unlocked modes.
int32_t ParseModeFlags(const json& value) {
    // A number outside 0 to the int32_t maximum gives -1, which goes on to the store as it is;
    // only a wrong type or an unknown name throws.
    if (value.is_number_integer()) {
        int64_t flags = value.get<int64_t>();
        if (flags < 0 || flags > std::numeric_limits<int32_t>::max()) return -1;
        return int32_t(flags);
    }
    if (!value.is_string())
        throw FunctionError{"InvalidArguments", "\"flag\" must be mode names or a number"};
    static constexpr std::pair<std::string_view, int32_t> Names[] = {
        {"TimeAttack", 1}, {"Combo", 2}, {"GrillMaster", 4}, {"BestFriend", 8}};
    std::string_view text = value.get_ref<const std::string&>();
    int32_t flags = 0;
    // Each round takes the text up to the next comma and adds its bits: "TimeAttack, Combo" gives
    // 1 | 2 = 3, and "TimeAttack,4" gives 5. Empty text gives 0. A trailing comma is harmless
    // because nothing is left to read, but an empty part between two commas throws.
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view part = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        bool known = false;
        // Names must match whole and in the same letter case.
        for (auto [name, bit] : Names) {
            if (part == name) {
                flags |= bit;
                known = true;
            }
        }
        // Nine digits at most give 999999999, which fits an int32_t, so stoi cannot overflow. A
        // sign is not a digit and makes the part unknown.
        if (!known && !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos &&
            part.size() < 10) {
            flags |= std::stoi(std::string(part));
            known = true;
        }
        if (!known) throw FunctionError{"InvalidArguments", fmt::format("\"{}\" is not a mode", part)};
    }
    return flags;
}

// Runs one named function for the session's player. The result's shape depends on the function: an
// array, an object, a number or a word. Faulty arguments throw FunctionError; a foreign uuid or an
// unknown name throws RequestError and so fails the whole request.
json RunFunction(Store& store, const SessionInfo& session, std::string_view name, const json& argsValue) {
    if (!argsValue.is_object())
        throw FunctionError{"InvalidArguments", "the arguments must be a JSON object"};
    Args args{argsValue};
    // The player is the session's; a uuid argument may only name that same player.
    if (const json* uuid = args.Find("uuid")) {
        if (!uuid->is_string() || !store.DeviceMatches(session.player, uuid->get_ref<const std::string&>())) {
            throw RequestError{ErrorCode::NotAuthorized, "the uuid does not belong to this session's player"};
        }
    }
    int64_t player = session.player;

    if (name == "check_in") {
        PlayerData data = store.CheckIn(player);
        // The values are told apart by position alone, so their order must not change.
        return json::array({data.balance, data.flags, data.inventory});
    }
    if (name == "add_gem" || name == "sub_gem") {
        int64_t value = args.Int("value");
        // An empty result from the store means that the change was not made, and it becomes
        // Refused.
        auto result = name == "add_gem" ? store.AddGem(player, value) : store.SubGem(player, value);
        if (!result) return Refused;
        return {{"Balance", result->balance}, {"BalanceChange", result->change}};
    }
    if (name == "unlock_mode") {
        // A price is tested for its type alone; the store is given just the player and the flags.
        if (const json* price = args.Find("price"); price && !price->is_number()) {
            throw FunctionError{"InvalidArguments", "\"price\" must be a number"};
        }
        auto balance = store.UnlockMode(player, ParseModeFlags(args.Need("flag")));
        if (!balance) return Refused;
        return {{"Balance", *balance}};
    }
    if (name == "update_inventory") {
        std::string text = args.String("inventory");
        // Leaving buy out, or sending null, means false; any other value that is not a boolean
        // throws.
        bool buy = args.Find("buy") ? args.Bool("buy") : false;
        std::string error;
        std::optional<Inventory> inventory = ParseInventory(text, error);
        // Text that cannot be parsed is reported to the client with its reason. A refusal by the
        // store below puts its reason in the log and answers only Refused.
        if (!inventory) throw FunctionError{"InvalidArguments", error};
        auto balance = store.UpdateInventory(player, *inventory, buy, error);
        if (!balance) {
            Log::Info("update_inventory refused: {}", error);
            return Refused;
        }
        // The balance is reported for a purchase only; a plain update answers 1.
        if (buy) return {{"Balance", *balance}};
        return 1;
    }
    if (name == "delete_player") {
        store.DeletePlayer(player);
        return "deleted";
    }
    if (name == "update_ranking") {
        std::string type = args.String("type");
        int32_t score = args.Int32("score");
        // Details are optional and checked only for shape, at most 32 integers; the store receives
        // the type and the score.
        if (const json* details = args.Find("details")) {
            if (!details->is_array() || details->size() > 32 ||
                std::any_of(details->begin(), details->end(),
                            [](const json& d) { return !d.is_number_integer(); })) {
                throw FunctionError{"InvalidArguments", "\"details\" must be a short array of integers"};
            }
        }
        // An unknown board is a function error here, whereas BoardField makes it a request error
        // with status 400.
        if (!FindBoard(type))
            throw FunctionError{"UnknownBoard", fmt::format("there is no board \"{}\"", type)};
        // Both branches must be json, since a string literal and an int have no common type for
        // the conditional.
        return store.UpdateRanking(player, type, score) ? json("ok") : json(-1);
    }
    if (name == "add_world_meat") {
        int64_t count = args.Int("count");
        // The range is tested before the cast, which therefore cannot lose anything.
        if (count < 1 || count > 1000) return Refused;
        store.AddWorldMeat(int32_t(count));
        return 1;
    }
    throw RequestError{ErrorCode::UnknownFunction, fmt::format("there is no function \"{}\"", name)};
}

json Rows(const std::vector<BoardRow>& rows) {
    // Starting from an explicit array makes an empty board answer [] and not null.
    json list = json::array();
    for (const BoardRow& row : rows) {
        list.push_back({{"position", row.position},
                        {"playerId", row.playerId},
                        {"name", row.name},
                        {"value", row.value}});
    }
    return {{"rows", std::move(list)}};
}

BoardInfo BoardField(const json& body) {
    std::string name = StringField(body, "board");
    // Member and world boards are found as well as ranked ones, so the store's Top and Around can
    // be handed any of these kinds.
    std::optional<BoardInfo> board = FindBoard(name);
    if (!board) throw RequestError{ErrorCode::UnknownBoard, fmt::format("there is no board \"{}\"", name)};
    return *board;
}

}  // namespace

std::optional<std::string> DisplayNameProblem(std::string_view name) {
    // Validity comes first, because the length and the walk below both read the bytes as UTF-8.
    if (!engine::Utf8::IsValid(name)) return "the name is not valid UTF-8";
    // A character outside the basic plane, such as most emoji, counts as two units, so two of them
    // make a length of 4.
    size_t units = engine::Utf8::Utf16Length(name);
    if (units < size_t(protocol::MinNameUnits) || units > size_t(protocol::MaxNameUnits)) {
        return fmt::format("a name has {} to {} characters", protocol::MinNameUnits, protocol::MaxNameUnits);
    }
    size_t offset = 0;
    while (offset < name.size()) {
        char32_t c = engine::Utf8::Next(name, offset);
        // Besides the C0 range, DEL and the C1 range, this catches the bidirectional embeddings,
        // overrides and isolates, which can reorder the text shown around a name.
        bool control = c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0x202a && c <= 0x202e) ||
                       (c >= 0x2066 && c <= 0x2069);
        if (control) return "the name holds control characters";
    }
    return std::nullopt;
}

// The three services are held by reference and not owned, so they must outlive the Api.
Api::Api(Store& store, Sessions& sessions, OnlineTickets& tickets)
    : store(store), sessions(sessions), tickets(tickets) {}

ApiAnswer Api::Error(int code, std::string_view message) {
    return ErrorAnswer(ErrorCode(code), message);
}

ApiAnswer Api::Handle(const ApiRequest& request) {
    try {
        if (request.method != "POST") throw RequestError{ErrorCode::NotFound, "every request is a POST"};
        // The size is tested before any parsing, so an oversized body costs no parse.
        if (request.body.size() > protocol::MaxBodyBytes) {
            throw RequestError{ErrorCode::RequestTooLarge, "the body is too large"};
        }
        // This stands before ParseBody, so these paths answer 501 whatever their body holds.
        if (request.path.starts_with(protocol::AccountPrefix)) {
            throw RequestError{ErrorCode::NotSupported,
                               "this service does not support that account operation"};
        }
        json body = ParseBody(request.body);

        // No session is needed, but a body that is sent must still be a valid JSON object.
        if (request.path == protocol::HelloPath) return Ok({{"service", "korvamel"}, {"version", 1}});
        bool onlineLogin =
            request.path == protocol::OnlineLoginPath || request.path == protocol::OnlineDevicePath;
        if (request.path == protocol::LoginPath || onlineLogin) {
            std::string device = StringField(body, "deviceId");
            // Space is excluded along with control characters. Bytes of 0x80 and above fail one of
            // the two comparisons whether char is signed or not.
            bool printable =
                std::all_of(device.begin(), device.end(), [](char c) { return c > 0x20 && c < 0x7f; });
            if (device.size() < protocol::MinDeviceIdLength || device.size() > protocol::MaxDeviceIdLength ||
                !printable) {
                throw RequestError{ErrorCode::InvalidParams,
                                   fmt::format("a device id is {} to {} printable characters",
                                               protocol::MinDeviceIdLength, protocol::MaxDeviceIdLength)};
            }
            // The login budget is taken after the id check, so a malformed id does not use it up.
            // All three login paths draw on it.
            if (!sessions.TakeLogin(request.peer)) {
                throw RequestError{ErrorCode::TooManyRequests,
                                   "too many logins from this address; wait a moment"};
            }
            using protocol::OnlineResult;
            if (request.path == protocol::OnlineDevicePath) {
                bool created = store.CreateOnlineDevice(device);
                // A device that already exists is no request error: the answer is a 200 whose
                // result says so.
                return Ok(
                    {{"result", int(created ? OnlineResult::Success : OnlineResult::DuplicateNotAllowed)}});
            }
            if (request.path == protocol::OnlineLoginPath) {
                OnlineIdentity identity = store.OnlineLogin(device);
                // The states are steps for the client. NoDevice means the device must be created
                // first, NoUser hands out a token to exchange at OnlineUserPath, and Ready yields
                // a ticket. These cases all return, which leaves the code below to LoginPath.
                switch (identity.state) {
                    case OnlineIdentity::State::NoDevice:
                        return Ok({{"result", int(OnlineResult::NotFound)}});
                    case OnlineIdentity::State::NoUser:
                        return Ok({{"result", int(OnlineResult::InvalidUser)},
                                   {"continuanceToken", tickets.IssueContinuance(identity.player)}});
                    case OnlineIdentity::State::Ready:
                        return Ok({{"result", int(OnlineResult::Success)},
                                   {"userId", identity.userId},
                                   {"ticket", tickets.IssueTicket(identity.userId)}});
                }
            }
            Account account = store.Login(device);
            // The session ties the token to the account's id, which later requests use as their
            // player.
            std::string token = sessions.Create(account.id, account.playerId);
            if (account.created) Log::Info("[Service] new player {}", account.playerId);
            return Ok({{"playerId", account.playerId}, {"session", token}});
        }

        if (request.path == protocol::OnlineUserPath) {
            // This path comes before the session check because the continuance token itself names
            // the player. A token that yields no player gets a 200 with InvalidUser.
            std::optional<int64_t> player = tickets.RedeemContinuance(StringField(body, "continuanceToken"));
            if (!player) return Ok({{"result", int(protocol::OnlineResult::InvalidUser)}});
            store.CreateOnlineUser(*player);
            return Ok({{"result", int(protocol::OnlineResult::Success)}});
        }

        // Unknown paths are refused before the session is looked at, so they answer 404 with or
        // without a login. A new session path must be added here as well as below.
        bool known = request.path == protocol::DisplayNamePath || request.path == protocol::LeaderboardPath ||
                     request.path == protocol::AroundPath || request.path == protocol::FunctionPath;
        if (!known)
            throw RequestError{ErrorCode::NotFound, fmt::format("there is no request {}", request.path)};

        SessionInfo session;
        std::string_view header = request.authorization;
        if (!header.starts_with(protocol::SessionScheme)) {
            throw RequestError{ErrorCode::NotAuthenticated, "no session: log in first"};
        }
        // Find receives the header without its scheme and fills session; only Valid goes on.
        // Unknown tells the client to log in again, while OverBudget asks it just to wait.
        switch (sessions.Find(header.substr(protocol::SessionScheme.size()), session)) {
            case Sessions::Check::Valid: break;
            case Sessions::Check::Unknown:
                throw RequestError{ErrorCode::NotAuthenticated,
                                   "the session is unknown or has expired: log in again"};
            case Sessions::Check::OverBudget:
                throw RequestError{ErrorCode::TooManyRequests, "too many requests; wait a moment"};
        }

        if (request.path == protocol::DisplayNamePath) {
            std::string name = StringField(body, "name");
            // The name is checked before the store sees it, so a refused name leaves the old one
            // in place.
            if (auto problem = DisplayNameProblem(name))
                throw RequestError{ErrorCode::InvalidParams, *problem};
            store.SetDisplayName(session.player, name);
            return Ok({{"displayName", name}});
        }
        if (request.path == protocol::LeaderboardPath) {
            BoardInfo board = BoardField(body);
            int64_t start = IntField(body, "start", 0, std::numeric_limits<int32_t>::max());
            // The upper limit was checked in IntField, so the cast to int keeps the value.
            int limit = int(IntField(body, "limit", 1, protocol::MaxBoardRows));
            return Ok(Rows(store.Top(board, start, limit)));
        }
        if (request.path == protocol::AroundPath) {
            BoardInfo board = BoardField(body);
            int limit = int(IntField(body, "limit", 1, protocol::MaxBoardRows));
            // The centre is the session's own player; the body cannot choose another.
            return Ok(Rows(store.Around(board, session.player, limit)));
        }
        std::string name = StringField(body, "name");
        auto args = body.find("args");
        const json empty = json::object();
        try {
            // Missing args become an empty object, but an explicit null is passed on and refused
            // by RunFunction as not being an object.
            json result = RunFunction(store, session, name, args == body.end() ? empty : *args);
            return Ok({{"result", std::move(result)}});
        } catch (const FunctionError& error) {
            return Ok({{"functionError", {{"name", error.name}, {"message", error.message}}}});
        }
    } catch (const RequestError& error) {
        return ErrorAnswer(error.code, error.message);
    } catch (const std::exception& error) {
        // The cause goes to the log, and the client gets a general message without internal
        // details.
        Log::Error("[Service] a request failed: {}", error.what());
        return ErrorAnswer(ErrorCode::InternalError, "the service could not complete the request");
    }
}

}  // namespace qz::server
