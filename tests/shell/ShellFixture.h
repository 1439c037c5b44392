// The application's start-up in a test: a fresh data folder, a real service on a loopback port, the
// manager's template, and the game's frame loop on a stepped clock. Nothing of the service is mocked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "shell/app/SystemManager.h"
#include "tests/backend/BackendFixture.h"

namespace qz::testing {

// Every log line written while it lives.
class LogLines {
public:
    LogLines();
    ~LogLines();
    bool Contains(std::string_view part) const;
    size_t Count(std::string_view part) const;
    std::vector<std::string> lines;

private:
    int listener;
};

// Ends the process's application as an exit would and forgets its managers, so that another can start
// in the same process.
void EndApplication();

class ShellWorld {
public:
    // With `withService` false the client points at a port where nothing listens yet (see StartService).
    explicit ShellWorld(bool withService = true, std::string language = "en_US.UTF-8");
    // A player of a service that runs elsewhere (a server program): nothing of it is started here.
    explicit ShellWorld(services::BackendClient::Options server, std::string language = "en_US.UTF-8");
    ~ShellWorld();

    // Starts the service on the port the client was given, on the same database as before.
    void StartService();
    void StopService() { service.reset(); }
    // Ends the process's application as an exit would, keeping the folders, and prepares a new start.
    void Restart();
    // Ends the application as an exit would and leaves it ended, keeping the folders (for another
    // world to start in the process); Restart brings this one back.
    void Stop() { TearDownApplication(); }

    const std::filesystem::path& DataFolder() const { return data; }
    const std::filesystem::path& StateFolder() const { return state; }
    server::testing::TestService* Service() { return service.get(); }
    AppEnvironment& Environment() { return environment; }
    uint16_t Port() const { return client.port; }

    int frameRateApplied = 0;
    int vsyncApplied = -1;

private:
    // Starts the service on the client's port; with `anyPort`, on another when that one is taken.
    void Serve(bool anyPort);
    void Prepare();
    void TearDownApplication();

    server::testing::TempFolder folder;
    server::testing::TestClock serviceClock;
    std::filesystem::path data, state;
    std::unique_ptr<server::testing::TestService> service;
    services::BackendClient::Options client;
    AppEnvironment environment;
};

}  // namespace qz::testing
