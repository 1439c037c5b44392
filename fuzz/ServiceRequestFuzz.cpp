// The service's requests as it reads them, without the socket: a path picked by the first byte, a
// session that is logged in, and the rest as the JSON body. Every answer must be a JSON object, and a
// bad body an error rather than a crash or a server fault.
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "fuzz/FuzzInput.h"
#include "server/Api.h"
#include "services/protocol/BackendProtocol.h"
#include "services/protocol/OnlineProtocol.h"

namespace {

using namespace qz::server;
namespace protocol = qz::services::protocol;

struct Service {
    // The store and its journal, in a folder of this process's own under TMPDIR.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvamel-fuzz-" + std::to_string(getpid()));
    std::filesystem::path file = folder / "service.db";
    Store store;
    Sessions sessions;
    OnlineTickets tickets;
    Api api;
    std::string authorization;

    static Sessions::Limits Unlimited() {
        Sessions::Limits limits;
        limits.perSession = {1e9, 1e9};
        limits.loginsPerAddress = {1e9, 1e9};
        return limits;
    }
    static Economy SmallEconomy() {
        Economy economy;
        economy.drawPrice = 100;
        economy.modeUnlockPrice = 300;
        economy.slotPrices = {200, 400, 800, 1600};
        return economy;
    }

    static std::chrono::system_clock::time_point Now() { return std::chrono::system_clock::now(); }

    Service()
        : store((std::filesystem::remove_all(folder), std::filesystem::create_directories(folder), file), Now,
                SmallEconomy()),
          sessions(Now, Unlimited()),
          api(store, sessions, tickets) {
        ApiAnswer login =
            api.Handle({"POST", protocol::LoginPath, "", R"({"deviceId":"fuzz-device-0001"})", "fuzz"});
        nlohmann::json answer = nlohmann::json::parse(login.body);
        if (!answer.contains("session")) {
            fmt::print(stderr, "The fuzz service cannot log in: {}\n", login.body);
            std::abort();
        }
        authorization = std::string(protocol::SessionScheme) + answer["session"].get<std::string>();
    }
    ~Service() { std::filesystem::remove_all(folder); }
};

constexpr std::string_view Paths[] = {
    protocol::HelloPath,       protocol::LoginPath,        protocol::DisplayNamePath,
    protocol::LeaderboardPath, protocol::AroundPath,       protocol::FunctionPath,
    protocol::OnlineLoginPath, protocol::OnlineDevicePath, protocol::OnlineUserPath,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qz::fuzz::QuietLog();
    static Service service;
    qz::fuzz::FuzzInput input(data, size);
    std::string_view path = Paths[input.choice % std::size(Paths)];
    ApiAnswer answer = service.api.Handle({"POST", path, service.authorization, input.Text(), "fuzz"});
    nlohmann::json body = nlohmann::json::parse(answer.body, nullptr, false);
    if (!body.is_object() || answer.status >= 500) std::abort();
    return 0;
}
