// The service's UDP side: an ENet host on the service's port number that feeds the online hub from a
// thread of its own and sends what the hub answers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/OnlineTickets.h"

namespace qz::server {

class UdpServer {
public:
    // Binds at once; throws std::runtime_error when the port cannot be had.
    UdpServer(const std::string& address, uint16_t port, OnlineTickets& tickets);
    ~UdpServer();

    void Start();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace qz::server
