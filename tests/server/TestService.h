// A real service on a loopback port with its own data folder and clock, and a small blocking HTTPS
// client that speaks to it as the game does.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "server/Service.h"
#include "tests/server/TestClock.h"

namespace qz::server::testing {

// Writes the game's price table into `assets`/data.
void WritePriceTable(const std::filesystem::path& assets);

struct TestServiceOptions {
    Sessions::Limits limits;
    std::chrono::milliseconds idleTimeout{30000};
    uint16_t port = 0;
};

class TestService {
public:
    explicit TestService(TestServiceOptions options = {});
    TestService(const std::filesystem::path& dataDir, TestClock& clock, TestServiceOptions options = {});

    Service& Get() { return *service; }
    uint16_t Port() const { return service->Port(); }
    std::string Pin() const;
    TestClock& Clock() { return *clock; }

    static ServiceOptions MakeOptions(const std::filesystem::path& dataDir, TestClock& clock,
                                      TestServiceOptions options);

private:
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<TestClock> ownClock;
    TestClock* clock = nullptr;
    std::filesystem::path dataDir;
    std::unique_ptr<Service> service;
};

struct Answer {
    long status = 0;    // 0 when the request did not complete
    std::string error;  // the transport's error
    nlohmann::json body;

    int Code() const { return body.contains("error") ? body["error"].value("code", 0) : 0; }
    // The text form of a function's result, as the game reads it: JSON for objects and arrays, a
    // string's own text, digits for numbers.
    std::string ResultText() const;
    bool IsFunctionError() const { return body.contains("functionError"); }
};

class TestClient {
public:
    TestClient(uint16_t port, std::string pin);
    ~TestClient();

    Answer Post(const std::string& path, const std::string& body);
    Answer Post(const std::string& path, const nlohmann::json& body) { return Post(path, body.dump()); }
    // Logs in and keeps the session for the following requests.
    Answer Login(const std::string& deviceId);
    Answer Run(const std::string& function, const nlohmann::json& args);
    void SetSession(std::string token) { session = std::move(token); }
    const std::string& Session() const { return session; }
    const std::string& PlayerId() const { return playerId; }

private:
    void* curl = nullptr;
    uint16_t port;
    std::string pin;
    std::string session;
    std::string playerId;
};

}  // namespace qz::server::testing
