// The game's client of the service's UDP side: admission by a one-time ticket, lobbies (create,
// search, join, leave, attributes, kick, details) with their notices, and sockets to other users that
// the service relays. Runs on the main thread; each request completes as a task within the time limit.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Task.h"
#include "services/protocol/OnlineProtocol.h"

namespace qz::services {

using protocol::MemberStatus;
using protocol::OnlineResult;

struct LobbyDetails {
    std::string lobbyId;
    std::string bucket;
    std::string owner;
    int maxMembers = 0;
    std::vector<std::string> members;  // in joining order, the owner first
    std::map<std::string, std::string> attributes;
};

template <typename T>
struct OnlineAnswer {
    OnlineResult result = OnlineResult::NoConnection;
    std::string message;
    T value{};

    explicit operator bool() const { return result == OnlineResult::Success; }
};

struct ReceivedPacket {
    std::string socket;
    std::string sender;  // as the service saw it
    uint8_t channel = 0;
    std::vector<uint8_t> bytes;
};

class OnlineClient {
public:
    struct Options {
        std::string host = "127.0.0.1";
        uint16_t port = 0;
        int timeoutMs = 5000;
    };

    // What the service tells without being asked. Runs on the main thread, inside Poll.
    struct Notices {
        std::function<void(const std::string& lobbyId)> lobbyUpdated;
        std::function<void(const std::string& lobbyId, const std::string& userId)> memberUpdated;
        std::function<void(const std::string& lobbyId, const std::string& userId, MemberStatus)> memberStatus;
        std::function<void(const std::string& socket, const std::string& peer)> connectionRequest;
        std::function<void(const std::string& socket, const std::string& peer)> established;
        std::function<void(const std::string& socket, const std::string& peer)> closed;
        std::function<void()> disconnected;
    };

    explicit OnlineClient(Options options);
    ~OnlineClient();
    OnlineClient(const OnlineClient&) = delete;
    OnlineClient& operator=(const OnlineClient&) = delete;

    // Connects and presents the ticket: Success, InvalidUser (ticket refused), NoConnection or TimedOut.
    engine::Task<OnlineResult> Connect(std::string ticket);
    bool IsConnected() const;
    const std::string& UserId() const;
    void Disconnect();

    Notices notices;

    engine::Task<OnlineAnswer<LobbyDetails>> CreateLobby(std::string bucket, int maxMembers, bool isPublic,
                                                         std::map<std::string, std::string> attributes);
    engine::Task<OnlineAnswer<std::vector<LobbyDetails>>> Search(std::string bucket,
                                                                 std::map<std::string, std::string> filters,
                                                                 int maxResults);
    engine::Task<OnlineAnswer<LobbyDetails>> Join(std::string lobbyId);
    engine::Task<OnlineAnswer<LobbyDetails>> Details(std::string lobbyId);
    engine::Task<OnlineAnswer<LobbyDetails>> SetAttributes(std::string lobbyId,
                                                           std::map<std::string, std::string> attributes);
    engine::Task<OnlineAnswer<std::monostate>> Leave(std::string lobbyId);
    engine::Task<OnlineAnswer<std::monostate>> Kick(std::string lobbyId, std::string target);

    // A socket opens once both users have accepted each other on its name.
    engine::Task<OnlineAnswer<std::monostate>> AcceptConnection(std::string socket, std::string peer);
    engine::Task<OnlineAnswer<std::monostate>> CloseConnection(std::string socket, std::string peer);
    // Closes every connection on the socket, also those that were only asked for.
    engine::Task<OnlineAnswer<std::monostate>> CloseAllConnections(std::string socket);
    bool IsEstablished(const std::string& socket, const std::string& peer) const;
    // Channel 0 is reliable and ordered, channel 1 unreliable. At most MaxPayloadBytes.
    OnlineResult Send(const std::string& socket, const std::string& peer, uint8_t channel,
                      std::span<const uint8_t> payload);
    size_t QueuedPackets() const;
    std::optional<ReceivedPacket> Receive();

    // Moves the connection on; runs by itself once a frame while connected.
    void Poll();

    struct Impl;

private:
    std::shared_ptr<Impl> impl;
};

}  // namespace qz::services
