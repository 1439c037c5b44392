// The service's HTTPS side: accepts TLS connections, reads HTTP/1.1 requests with bounded headers and
// bodies, hands each to a handler and writes its answer, keeping connections alive between requests.
// A client that says nothing is dropped after the idle time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/Api.h"

namespace qz::server {

class HttpsServer {
public:
    struct Options {
        std::string address = "127.0.0.1";
        uint16_t port = 0;                  // 0: any free port
        std::filesystem::path certificate;  // PEM chain
        std::filesystem::path key;          // PEM private key
        int threads = 2;
        size_t maxConnections = 1024;
        std::chrono::milliseconds handshakeTimeout{10000};
        std::chrono::milliseconds idleTimeout{30000};
    };
    using Handler = std::function<ApiAnswer(const ApiRequest&)>;

    // Binds at once; throws std::runtime_error with the address and the reason when it cannot.
    HttpsServer(Options options, Handler handler);
    ~HttpsServer();

    uint16_t Port() const;
    void Start();
    // Stops accepting, drops every connection and waits for the threads.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace qz::server
