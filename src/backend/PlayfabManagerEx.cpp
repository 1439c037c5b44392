/*
 * Turns the game's actions into calls of server functions and checks each answer before its
 * numbers are used. An action makes sure the static uuid is filled, sends its JSON arguments
 * through PlayfabManager and parses the text that comes back. Spending actions pass through
 * SpendAsync, which sends nothing while the account needs a resync. Empty results from
 * PlayfabManager become exceptions here, apart from a failed login, which gives an empty string.
 * The PlayfabManager pointers in the signatures are unused: Manager() looks up the current
 * instance.
 */
#include "backend/PlayfabManagerEx.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "backend/IPlayerAccount.h"
#include "engine/core/Log.h"

namespace qz {
namespace {

using nlohmann::json;

// Called again after waits on calls that take no token, since those return normally even when the
// token was cancelled meanwhile.
void ThrowIfCancelled(const engine::CancellationToken& token) {
    if (token.IsCancelled()) throw engine::OperationCancelled();
}

// Looked up at the time of use, so that a missing manager is reported as an exception the callers
// already handle and not met as a null pointer.
PlayfabManager& Manager() {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager) throw CloudScriptFailedException("the backend client is missing");
    return *manager;
}

void SetLoading(bool on) {
    if (IPlayerAccount* account = IPlayerAccount::Current()) account->SetEnableLoadingIcon(on);
}

// Hides the loading icon when the call ends, however it ends.
struct LoadingIcon {
    LoadingIcon() { SetLoading(true); }
    ~LoadingIcon() { SetLoading(false); }
    // A copy would hide the icon when it is destroyed, while the call is still running.
    LoadingIcon(const LoadingIcon&) = delete;
};

std::string KindName(const json& value) {
    switch (value.type()) {
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "Integer";
        case json::value_t::number_float: return "Float";
        case json::value_t::string: return "String";
        case json::value_t::boolean: return "Boolean";
        case json::value_t::object: return "Object";
        case json::value_t::array: return "Array";
        case json::value_t::null: return "Null";
        default: return "Undefined";
    }
}

// Both limits are exact as doubles, and NaN fails the comparisons, so false also covers it.
bool InInt32(double value) {
    return value >= -2147483648.0 && value <= 2147483647.0;
}

// Accepts only whole numbers: 5 and 5.0 give 5, while 5.5, "5", true, null and a missing field
// throw. ToInt32 is the lenient counterpart, which reads a missing value as 0.
int32_t ToInt32Strict(const json& object, const char* field) {
    auto found = object.find(field);
    if (found == object.end() || found->is_null())
        throw MeatPointSyncException("add_gem: BalanceChange / Balance missing");
    const json& value = *found;
    if (value.is_number_integer()) {
        // Unsigned values are compared as unsigned. Read as int64_t, 18446744073709551615 would
        // turn into -1 and pass the range test.
        if (value.is_number_unsigned()
                ? value.get<uint64_t>() <= INT32_MAX
                : (value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX))
            return static_cast<int32_t>(value.get<int64_t>());
    } else if (value.is_number_float()) {
        double real = value.get<double>();
        if (std::isfinite(real) && std::trunc(real) == real && InInt32(real))
            return static_cast<int32_t>(real);
    }
    throw MeatPointSyncException(
        fmt::format("add_gem: {} is not an Int32 integer ({})", field, KindName(value)));
}

// Where the first JSON value of the text ends: after its closing bracket for objects and arrays, the
// whole text otherwise.
size_t FirstValueEnd(const std::string& text) {
    size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos || (text[i] != '{' && text[i] != '[')) return text.size();
    int depth = 0;
    bool inString = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return i + 1;
        }
    }
    return text.size();
}

// Missing, empty and malformed text and a value of another type all end in the same exception.
// Parsing is told not to throw, so bad JSON comes back as a discarded value.
json ParseKind(const std::optional<std::string>& result, const std::string& funcName, json::value_t kind) {
    if (result && !result->empty()) {
        json parsed = json::parse(*result, nullptr, false);
        if (!parsed.is_discarded() && parsed.type() == kind) return parsed;
    }
    throw CloudScriptFailedException(funcName + ": no valid response");
}

// A spending answer must report the balance; one without it did not come from a finished spend.
int32_t BalanceOf(const json& answer, const std::string& funcName) {
    auto found = answer.find("Balance");
    if (found == answer.end() || found->is_null())
        throw CloudScriptFailedException(funcName + ": no valid response");
    // The test above is needed because ToInt32 turns null into 0, which would pass for an empty
    // balance.
    return PlayfabManagerEx::ToInt32(&*found);
}

}  // namespace

// Shared by all calls and filled by the first EnsureIdAsync that gets an id. While it is empty,
// each call asks again.
std::string PlayfabManagerEx::uuid;

// The server function gets the flag by name. A value other than the four is sent as its decimal
// number.
std::string UnlockFlagName(UnlockFlags flag) {
    switch (flag) {
        case UnlockFlags::TimeAttack: return "TimeAttack";
        case UnlockFlags::Combo: return "Combo";
        case UnlockFlags::GrillMaster: return "GrillMaster";
        case UnlockFlags::BestFriend: return "BestFriend";
        default: return std::to_string(static_cast<int32_t>(flag));
    }
}

void PlayfabManagerEx::ResetForTests() {
    uuid.clear();
}

// A saved login id wins over the device's own, so a player keeps the account when the device id
// changes. Without an account object the result is empty.
engine::Task<std::string> PlayfabManagerEx::GetUUIDAsync(engine::CancellationToken token) {
    IPlayerAccount* account = IPlayerAccount::Current();
    std::string id = account ? account->DeviceUniqueIdentifier() : std::string();
    if (account && !account->SavedLoginId().empty()) id = account->SavedLoginId();
    co_await engine::NextFrame(token);
    co_return id;
}

engine::Task<> PlayfabManagerEx::EnsureIdAsync(engine::CancellationToken token) {
    if (!uuid.empty()) co_return;
    ThrowIfCancelled(token);
    uuid = co_await GetUUIDAsync(token);
    ThrowIfCancelled(token);
}

engine::Task<std::string> PlayfabManagerEx::LoginAsync(PlayfabManager*, engine::CancellationToken token) {
    ThrowIfCancelled(token);
    co_await EnsureIdAsync(token);
    PlayfabManager& manager = Manager();
    // An existing login ends the call here: the callbacks, the display name and the saved id are
    // left alone.
    if (manager.IsLoggedIn()) co_return uuid;
    manager.SetCallBacks([] {}, [](std::function<void()>) {}, [] {});
    ThrowIfCancelled(token);
    std::optional<services::BackendLogin> login = co_await manager.Login(uuid);
    ThrowIfCancelled(token);
    // Failure is an empty string, not an exception; cancellation is the case that throws.
    if (!login) co_return std::string();
    IPlayerAccount* account = IPlayerAccount::Current();
    (void)co_await manager.UpdateDisplayName(account ? account->GetNickName() : std::string());
    // Stored only when nothing is saved yet. From then on GetUUIDAsync returns this id.
    if (account && account->SavedLoginId().empty()) {
        account->StoreLoginId(uuid);
        account->StartSave();
    }
    co_return uuid;
}

// Keeps the order of the answer. [1, 2.5, "a", null] gives an Integer 1, a Real 2.5, a Text "a"
// and an item of the default kind whose text is "null". An empty array gives an empty list.
std::vector<CheckInItem> PlayfabManagerEx::ParseCheckInList(const std::optional<std::string>& result) {
    json list = ParseKind(result, "check_in", json::value_t::array);
    std::vector<CheckInItem> items;
    for (const json& element : list) {
        CheckInItem item;
        if (element.is_number_integer()) {
            item.kind = CheckInItem::Kind::Integer;
            // Unsigned values above the int64_t range are held at its maximum, where a plain
            // conversion would wrap to a negative number.
            item.integer = element.is_number_unsigned()
                               ? static_cast<int64_t>(std::min<uint64_t>(element.get<uint64_t>(), INT64_MAX))
                               : element.get<int64_t>();
        } else if (element.is_number_float()) {
            item.kind = CheckInItem::Kind::Real;
            item.real = element.get<double>();
        } else if (element.is_string()) {
            item.kind = CheckInItem::Kind::Text;
            item.text = element.get<std::string>();
        } else {
            item.text = element.dump();
        }
        items.push_back(std::move(item));
    }
    return items;
}

engine::Task<std::vector<CheckInItem>> PlayfabManagerEx::CheckInAsync(PlayfabManager*,
                                                                      engine::CancellationToken token) {
    LoadingIcon icon;
    co_await EnsureIdAsync(token);
    std::optional<std::string> result =
        co_await Manager().CloudScriptAsync(uuid, "check_in", json{{"uuid", uuid}}.dump());
    co_return ParseCheckInList(result);
}

// Any doubt about the answer throws MeatPointSyncException, so no number is taken from a damaged
// text. The result is the balance first, then the change: {"BalanceChange": 5, "Balance": 120}
// gives {120, 5}.
std::pair<int32_t, int32_t> PlayfabManagerEx::ParseMeatPointResponse(
    const std::optional<std::string>& response) {
    if (!response || response->empty()) throw MeatPointSyncException("add_gem: empty response");
    const std::string& text = *response;
    // Cutting the text at the first value lets a good object followed by other text be reported as
    // trailing content; parsed whole, it would count as not being JSON.
    size_t end = FirstValueEnd(text);
    json value;
    try {
        value = json::parse(text.substr(0, end));
    } catch (const json::exception&) {
        throw MeatPointSyncException("add_gem: response is not JSON", std::current_exception());
    }
    if (!value.is_object()) throw MeatPointSyncException("add_gem: response is not a JSON object");
    if (text.find_first_not_of(" \t\r\n", end) != std::string::npos)
        throw MeatPointSyncException("add_gem: trailing content after JSON");
    int32_t change = ToInt32Strict(value, "BalanceChange");
    int32_t balance = ToInt32Strict(value, "Balance");
    return {balance, change};
}

// Lenient conversion: null gives 0, booleans give 0 or 1, and numbers in strings are read. What
// does not fit throws overflow_error, and what is no number throws invalid_argument.
int32_t PlayfabManagerEx::ToInt32(const json* value) {
    if (!value || value->is_null()) return 0;
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    // Has to come before the integer test below, which is also true for unsigned values.
    if (value->is_number_unsigned()) {
        if (value->get<uint64_t>() > INT32_MAX)
            throw std::overflow_error("Value was either too large or too small for an Int32.");
        return static_cast<int32_t>(value->get<uint64_t>());
    }
    if (value->is_number_integer()) {
        int64_t whole = value->get<int64_t>();
        if (whole < INT32_MIN || whole > INT32_MAX)
            throw std::overflow_error("Value was either too large or too small for an Int32.");
        return static_cast<int32_t>(whole);
    }
    if (value->is_number_float()) {
        // 2.5 becomes 2 and 3.5 becomes 4. The range is tested after rounding, so 2147483647.4
        // still fits while 2147483647.5 rounds up and overflows.
        double rounded = std::nearbyint(value->get<double>());  // the default mode rounds halves to even
        if (!std::isfinite(rounded) || !InInt32(rounded))
            throw std::overflow_error("Value was either too large or too small for an Int32.");
        return static_cast<int32_t>(rounded);
    }
    if (value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        size_t used = 0;
        long long parsed = 0;
        try {
            // Skips leading white space and stops at the first character that is no digit. " 42 "
            // gives 42 because only a blank is left, while "42x" and "4.5" fail the test of the
            // rest below.
            parsed = std::stoll(text, &used, 10);
        } catch (const std::out_of_range&) {
            throw std::overflow_error("Value was either too large or too small for an Int32.");
        } catch (const std::invalid_argument&) {
            throw std::invalid_argument("The input string '" + text + "' was not in a correct format.");
        }
        if (text.find_first_not_of(" \t", used) != std::string::npos)
            throw std::invalid_argument("The input string '" + text + "' was not in a correct format.");
        // 3000000000 fits a long long, so stoll accepts it and it is caught only here.
        if (parsed < INT32_MIN || parsed > INT32_MAX)
            throw std::overflow_error("Value was either too large or too small for an Int32.");
        return static_cast<int32_t>(parsed);
    }
    throw std::invalid_argument("Unable to convert a JSON " + KindName(*value) + " to an Int32.");
}

// Does not go through SpendAsync, so points can be added while the account still waits for a
// resync. Its answer gets the strict parser.
engine::Task<std::pair<int32_t, int32_t>> PlayfabManagerEx::AddMeatPointAsync(
    PlayfabManager*, int32_t value, engine::CancellationToken token) {
    LoadingIcon icon;
    ThrowIfCancelled(token);
    co_await EnsureIdAsync(token);
    engine::Task<std::optional<std::string>> request =
        Manager().CloudScriptAsync(uuid, "add_gem", json{{"uuid", uuid}, {"value", value}}.dump());
    // A cancellation ends the wait at once; the request itself goes on.
    co_await engine::WaitUntil([request] { return request.IsDone(); }, token);
    ThrowIfCancelled(token);
    co_return ParseMeatPointResponse(request.Result());
}

// Throws after the resync has finished too: the spend is not sent, and the caller has to start it
// again with the refreshed data. Without an account there is nothing to compare and the call goes
// on.
engine::Task<> PlayfabManagerEx::EnsureSyncedAsync(std::string funcName, engine::CancellationToken token) {
    IPlayerAccount* account = IPlayerAccount::Current();
    if (!account || !account->NeedsResync()) co_return;
    co_await account->ResyncAfterFailureAsync(token);
    throw CloudScriptFailedException(funcName + ": cache was out of sync");
}

engine::Task<std::optional<std::string>> PlayfabManagerEx::SpendAsync(std::string funcName,
                                                                      std::string arguments,
                                                                      engine::CancellationToken token) {
    co_await EnsureIdAsync(token);
    co_await EnsureSyncedAsync(funcName, token);
    co_return co_await Manager().CloudScriptAsync(uuid, funcName, arguments);
}

engine::Task<std::pair<int32_t, int32_t>> PlayfabManagerEx::SubMeatPointAsync(
    PlayfabManager*, int32_t value, engine::CancellationToken token) {
    LoadingIcon icon;
    // SpendAsync does this as well, but the arguments on the next statement already contain the
    // uuid and would be built with an empty one.
    co_await EnsureIdAsync(token);
    std::optional<std::string> result =
        co_await SpendAsync("sub_gem", json{{"uuid", uuid}, {"value", value}}.dump(), token);
    json answer = ParseKind(result, "sub_gem", json::value_t::object);
    auto change = answer.find("BalanceChange");
    // A missing change counts as 0, while a missing balance fails in BalanceOf: {"Balance": 40}
    // gives {40, 0}.
    int32_t balanceChange = ToInt32(change == answer.end() ? nullptr : &*change);
    co_return std::pair{BalanceOf(answer, "sub_gem"), balanceChange};
}

engine::Task<int32_t> PlayfabManagerEx::UnlockModeAsync(PlayfabManager*, int32_t price, UnlockFlags flag,
                                                        engine::CancellationToken token) {
    LoadingIcon icon;
    co_await EnsureIdAsync(token);
    std::optional<std::string> result = co_await SpendAsync(
        "unlock_mode", json{{"uuid", uuid}, {"price", price}, {"flag", UnlockFlagName(flag)}}.dump(), token);
    co_return BalanceOf(ParseKind(result, "unlock_mode", json::value_t::object), "unlock_mode");
}

// The inventory goes as JSON text inside a string field, not as a nested object. The form of the
// answer depends on `buy`: an object with the balance for a purchase, the bare text 1 for a plain
// save.
engine::Task<int32_t> PlayfabManagerEx::UpdateInventory(PlayfabManager*, InventoryData inventory, bool buy,
                                                        engine::CancellationToken token) {
    LoadingIcon icon;
    co_await EnsureIdAsync(token);
    std::optional<std::string> result = co_await SpendAsync(
        "update_inventory", json{{"uuid", uuid}, {"inventory", inventory.ToJson()}, {"buy", buy}}.dump(),
        token);
    if (buy)
        co_return BalanceOf(ParseKind(result, "update_inventory", json::value_t::object), "update_inventory");
    // A missing result compares unequal as well, so a failed request throws here too.
    if (result != "1") throw CloudScriptFailedException("update_inventory: not saved");
    // Means that no balance was reported, not that the balance is 0; callers should use the value
    // only after a purchase.
    co_return 0;
}

// Any text counts as success; only a missing result throws, which includes the failure marker that
// CloudScriptAsync turns into none.
engine::Task<> PlayfabManagerEx::DeletePlayerAsync(PlayfabManager*, engine::CancellationToken token) {
    co_await EnsureIdAsync(token);
    std::optional<std::string> result =
        co_await Manager().CloudScriptAsync(uuid, "delete_player", json{{"uuid", uuid}}.dump());
    engine::Log::Info("{}", result.value_or("null"));
    if (!result) throw CloudScriptFailedException("delete_player: no valid response");
}

}  // namespace qz
