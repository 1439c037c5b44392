// The whole service in one object: storage, sessions, the request rules and the HTTPS listener. The
// program korvamel-server runs one; the game runs one in its own process when no server is named,
// on the loopback address and a free port, with its database in the game's data folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "server/Sessions.h"
#include "server/Store.h"

namespace qz::server {

struct ServiceOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 0;  // 0: any free port
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;    // holds data/CommonData.json, the price table
    std::filesystem::path certificate;  // the operator's; both empty: a self-signed pair in dataDir
    std::filesystem::path key;
    WallClock clock;  // empty: the system clock
    Sessions::Limits limits;
    int threads = 2;
    std::chrono::milliseconds idleTimeout{30000};
};

class Service {
public:
    // Opens the database and binds the port; throws std::runtime_error with a reason a person can act
    // on (folder in use, port taken, unreadable price table, ...).
    explicit Service(ServiceOptions options);
    ~Service();

    void Start();
    void Stop();

    uint16_t Port() const;
    const std::string& Address() const;
    const std::string& CertificatePem() const;  // what clients see, so an embedding client can pin it

    static constexpr const char* DatabaseFile = "service.db";

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The service that the game runs inside its own process when it is given no server: this machine
// only, a free port, one thread, its files in a folder of the game's data folder.
ServiceOptions EmbeddedServiceOptions(const std::filesystem::path& gameDataDir,
                                      const std::filesystem::path& assets);

// The assets folder next to a program: its own folder's "assets", or its parent's (build/<preset>/bin
// beside build/<preset>/assets).
std::filesystem::path FindAssets(const std::filesystem::path& program);

}  // namespace qz::server
