/*
 * Speaks to the service over one ENet connection: JSON control messages on the reliable channel,
 * binary data packets for sockets. Connect opens the host and starts a pump that polls once a
 * frame; the ticket goes out as "hello" when the link is up, and requests are turned away until
 * the service admits the client. A request gets an id, waits in `pending` and is completed by the
 * reply with that id, by its deadline or by the loss of the connection. Incoming data waits in
 * `received` until the caller takes it.
 */
#include "services/OnlineClient.h"

#include <enet/enet.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>

#include "engine/core/Log.h"
#include "services/ServiceAnswers.h"

namespace qz::services {
namespace {

using engine::CompletionSource;
using engine::Task;
using nlohmann::json;
namespace Log = engine::Log;
namespace answers = services::answers;
using SteadyClock = std::chrono::steady_clock;

// Runs once per process, however many clients are made. When it throws, the once_flag stays unset,
// so the next client tries again.
void InitializeEnet() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() != 0) throw std::runtime_error("cannot start the UDP library");
    });
}

// Gives a local failure the same fields as a reply from the service, so that Answer reads both the
// same way.
json Failure(OnlineResult result, std::string message) {
    return {{"result", int(result)}, {"message", std::move(message)}};
}

template <typename T>
OnlineAnswer<T> Answer(const json& reply) {
    answers::OnlineReply read = answers::ReadOnlineReply(reply);
    OnlineAnswer<T> answer;
    answer.result = read.result;
    answer.message = std::move(read.message);
    return answer;
}

}  // namespace

// Held by shared_ptr because Pump and waiting requests may still be suspended when the
// OnlineClient is destroyed; their copies keep this state alive until they end.
struct OnlineClient::Impl : std::enable_shared_from_this<Impl> {
    struct Pending {
        CompletionSource<json> source;
        SteadyClock::time_point deadline;
    };

    Options options;
    Notices* notices = nullptr;
    // Also marks the client as in use: Connect refuses to start while it is set, and the pump
    // stops when it is null.
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool linked = false;  // the UDP connection is up
    bool admitted = false;
    std::string userId;
    std::optional<CompletionSource<OnlineResult>> connecting;
    std::string ticket;
    SteadyClock::time_point connectDeadline;
    std::map<int, Pending> pending;
    int nextId = 1;
    // Changed by the service's "established" and "closed" messages and emptied on loss, not by the
    // replies to accept or close requests.
    std::set<std::pair<std::string, std::string>> established;  // (socket, peer)
    // In arrival order. Lost leaves it alone, so packets that came in before a disconnect can
    // still be received.
    std::deque<ReceivedPacket> received;
    bool pumping = false;
    bool closed = false;

    explicit Impl(Options o) : options(std::move(o)) { InitializeEnet(); }

    ~Impl() { Teardown(); }

    // The peer lives in memory owned by the host, so it is reset first. Both pointers end null, so
    // a second call does nothing. The reset does not notify the service.
    void Teardown() {
        if (peer) enet_peer_reset(peer);
        peer = nullptr;
        if (host) enet_host_destroy(host);
        host = nullptr;
    }

    // After a Disconnect and a new Connect within one frame the old loop is still suspended and
    // goes on with the new host; the flag prevents a second loop beside it.
    void StartPump() {
        if (pumping) return;
        pumping = true;
        Pump(shared_from_this()).Forget();
    }

    // Static with `self` by value, so that the coroutine frame owns a reference; a member
    // coroutine would hold just a raw `this`.
    static Task<> Pump(std::shared_ptr<Impl> self) {
        while (!self->closed && self->host) {
            self->Poll();
            co_await engine::NextFrame();
        }
        self->pumping = false;
    }

    void SendRaw(const std::string& bytes, uint8_t channel, bool reliable) {
        if (!peer || !linked) return;
        ENetPacket* packet =
            enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        // ENet takes ownership of the packet only when the send succeeds; on failure it must be
        // destroyed here.
        if (enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
        enet_host_flush(host);
    }

    void SendControl(const json& message) {
        SendRaw(std::string(1, protocol::ControlKind) + message.dump(), protocol::ReliableChannel, true);
    }

    // With a timeoutMs of 5000, a request made at 10,000 ms gets the deadline 15,000 ms. When not
    // admitted, the returned task is already complete with NoConnection and no id is used up.
    Task<json> Ask(json message) {
        CompletionSource<json> source;
        if (!admitted) {
            source.TrySetResult(Failure(OnlineResult::NoConnection, "not connected to the service"));
            return source.GetTask();
        }
        // Ids start at 1, so the 0 that ReadControlFields gives for a missing id matches no
        // request.
        int id = nextId++;
        message["id"] = id;
        pending[id] = {source, SteadyClock::now() + std::chrono::milliseconds(options.timeoutMs)};
        SendControl(message);
        return source.GetTask();
    }

    // The connection is gone: every waiting request fails, every socket closes.
    void Lost(OnlineResult why, const std::string& message) {
        bool wasAdmitted = admitted;
        linked = admitted = false;
        Teardown();
        // Moved out before any request completes, so that code run on completion can start new
        // requests without disturbing this loop. `connecting` and `established` are emptied first
        // for the same reason.
        auto waiting = std::exchange(pending, {});
        for (auto& [id, request] : waiting) request.source.TrySetResult(Failure(why, message));
        if (connecting) {
            auto source = *connecting;
            connecting.reset();
            source.TrySetResult(why);
        }
        auto links = std::exchange(established, {});
        // A refused ticket or a timed-out attempt never set `admitted`, so Connect's result alone
        // reports it and `disconnected` stays silent.
        if (notices && !closed) {
            for (auto& [socket, other] : links) {
                if (notices->closed) notices->closed(socket, other);
            }
            if (wasAdmitted && notices->disconnected) notices->disconnected();
        }
    }

    void HandleControl(const json& message) {
        answers::ControlFields fields = answers::ReadControlFields(message);
        const std::string& type = fields.type;
        if (type == "hello") {
            auto result = OnlineResult(fields.result);
            if (result == OnlineResult::Success) {
                admitted = true;
                userId = fields.userId;
            } else {
                Log::Warning("[Online] the service refused the ticket: {}", fields.message);
            }
            if (connecting) {
                auto source = *connecting;
                connecting.reset();
                source.TrySetResult(result);
            }
            return;
        }
        if (type == "reply") {
            auto found = pending.find(fields.id);
            // A late reply to a request that has timed out finds no entry and is dropped. The
            // service may have done the work all the same, so TimedOut does not prove that nothing
            // happened.
            if (found == pending.end()) return;
            auto source = found->second.source;
            pending.erase(found);
            source.TrySetResult(message);
            return;
        }
        const std::string &socket = fields.socket, &other = fields.peer;
        // The set is updated before the notices run, so IsEstablished called from within one gives
        // the new state.
        if (type == "established") established.insert({socket, other});
        if (type == "closed") established.erase({socket, other});
        if (!notices || closed) return;
        const std::string& lobbyId = fields.lobbyId;
        if (type == "lobbyUpdated" && notices->lobbyUpdated) notices->lobbyUpdated(lobbyId);
        if (type == "memberUpdated" && notices->memberUpdated) notices->memberUpdated(lobbyId, fields.userId);
        if (type == "memberStatus" && notices->memberStatus)
            notices->memberStatus(lobbyId, fields.userId, MemberStatus(fields.status));
        if (type == "connectionRequest" && notices->connectionRequest)
            notices->connectionRequest(socket, other);
        if (type == "established" && notices->established) notices->established(socket, other);
        if (type == "closed" && notices->closed) notices->closed(socket, other);
    }

    void HandleData(std::string_view bytes, uint8_t channel) {
        if (std::optional<ReceivedPacket> packet = answers::ReadDataPacket(bytes, channel))
            received.push_back(std::move(*packet));
    }

    void Poll() {
        if (!host) return;
        ENetEvent event;
        // A notice may call Disconnect and destroy the host in the middle of the loop, so it is
        // tested before each event. The timeout of 0 makes the call return at once.
        while (host && enet_host_service(host, &event, 0) > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    // Must come before SendControl, since SendRaw drops anything sent while
                    // unlinked.
                    linked = true;
                    SendControl({{"t", "hello"}, {"ticket", ticket}});
                    ticket.clear();
                    break;
                case ENET_EVENT_TYPE_RECEIVE: {
                    std::string_view bytes(reinterpret_cast<const char*>(event.packet->data),
                                           event.packet->dataLength);
                    if (!bytes.empty() && bytes[0] == protocol::ControlKind) {
                        if (std::optional<json> message = answers::ReadControl(bytes.substr(1)))
                            HandleControl(*message);
                    } else if (!bytes.empty() && bytes[0] == protocol::DataKind) {
                        HandleData(bytes.substr(1), event.channelID);
                    }
                    // A received packet belongs to this side. The readers copy what they keep, so
                    // nothing still points into it.
                    enet_packet_destroy(event.packet);
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT:
                    peer = nullptr;
                    Lost(OnlineResult::NoConnection,
                         fmt::format("the connection to the service at {}:{} ended", options.host,
                                     options.port));
                    return;
                case ENET_EVENT_TYPE_NONE: break;
            }
        }
        auto now = SteadyClock::now();
        // One deadline covers both the UDP handshake and the answer to "hello".
        if (connecting && now > connectDeadline) {
            Lost(OnlineResult::TimedOut, fmt::format("the service at {}:{} did not admit this client in time",
                                                     options.host, options.port));
            return;
        }
        // Ids are collected first because erasing inside the range loop would invalidate its
        // iterator. A request is late only past its deadline: a poll at exactly 15,000 ms leaves
        // one due at 15,000.
        std::vector<int> late;
        for (auto& [id, request] : pending) {
            if (now > request.deadline) late.push_back(id);
        }
        for (int id : late) {
            auto source = pending[id].source;
            pending.erase(id);
            source.TrySetResult(Failure(OnlineResult::TimedOut, "the service did not answer in time"));
        }
    }

    // Shared path of the lobby and socket calls. `read` runs on success only, so a failed answer
    // carries a default value beside its result and message.
    template <typename T, typename Read>
    static Task<OnlineAnswer<T>> Request(std::shared_ptr<Impl> self, json message, Read read) {
        json reply = co_await self->Ask(std::move(message));
        OnlineAnswer<T> answer = Answer<T>(reply);
        if (answer) answer.value = read(reply);
        co_return answer;
    }

    static Task<OnlineResult> Connect(std::shared_ptr<Impl> self, std::string ticket) {
        if (self->host) co_return OnlineResult::InvalidState;
        self->host = enet_host_create(nullptr, 1, protocol::ChannelCount, 0, 0);
        ENetAddress address{};
        address.port = self->options.port;
        // Resolving the host name happens inside this call, before the time limit starts to run.
        if (!self->host || enet_address_set_host(&address, self->options.host.c_str()) != 0) {
            self->Teardown();
            co_return OnlineResult::NoConnection;
        }
        self->host->maximumPacketSize = 64 * 1024;
        self->peer = enet_host_connect(self->host, &address, protocol::ChannelCount, 0);
        if (!self->peer) {
            self->Teardown();
            co_return OnlineResult::NoConnection;
        }
        // With minimum and maximum equal, a peer that stops acknowledging is given up after
        // PeerTimeoutMs; the 0 keeps ENet's default retry limit.
        enet_peer_timeout(self->peer, 0, protocol::PeerTimeoutMs, protocol::PeerTimeoutMs);
        self->ticket = std::move(ticket);
        self->connectDeadline = SteadyClock::now() + std::chrono::milliseconds(self->options.timeoutMs);
        self->connecting.emplace();
        // Taken before the pump starts, because finishing the attempt resets `connecting`.
        Task<OnlineResult> done = self->connecting->GetTask();
        self->StartPump();
        OnlineResult result = co_await done;
        // Closes the link after a refusal, which HandleControl leaves open. After a timeout Lost
        // has already run.
        if (result != OnlineResult::Success) self->Lost(result, "not admitted");
        co_return result;
    }
};

OnlineClient::OnlineClient(Options options) : impl(std::make_shared<Impl>(std::move(options))) {
    impl->notices = &notices;
}

// The notices are detached first, so that Disconnect completes the waiting tasks without calling
// back into an owner that is being destroyed. `closed` then ends the pump.
OnlineClient::~OnlineClient() {
    impl->notices = nullptr;
    Disconnect();
    impl->closed = true;
}

Task<OnlineResult> OnlineClient::Connect(std::string ticket) {
    return Impl::Connect(impl, std::move(ticket));
}
bool OnlineClient::IsConnected() const {
    return impl->admitted;
}
const std::string& OnlineClient::UserId() const {
    return impl->userId;
}

void OnlineClient::Disconnect() {
    if (!impl->host) return;
    if (impl->peer && impl->linked) {
        // Tells the service at once and resets the peer. ENet raises no disconnect event for this,
        // so Lost is called directly below.
        enet_peer_disconnect_now(impl->peer, 0);
        impl->peer = nullptr;
    }
    impl->Lost(OnlineResult::NoConnection, "disconnected");
}

Task<OnlineAnswer<LobbyDetails>> OnlineClient::CreateLobby(std::string bucket, int maxMembers, bool isPublic,
                                                           std::map<std::string, std::string> attributes) {
    return Impl::Request<LobbyDetails>(impl,
                                       {{"t", "createLobby"},
                                        {"bucket", bucket},
                                        {"maxMembers", maxMembers},
                                        {"public", isPublic},
                                        {"attributes", attributes}},
                                       [](const json& reply) { return answers::ReadReplyLobby(reply); });
}

Task<OnlineAnswer<std::vector<LobbyDetails>>> OnlineClient::Search(std::string bucket,
                                                                   std::map<std::string, std::string> filters,
                                                                   int maxResults) {
    return Impl::Request<std::vector<LobbyDetails>>(
        impl, {{"t", "search"}, {"bucket", bucket}, {"filters", filters}, {"max", maxResults}},
        [](const json& reply) { return answers::ReadLobbies(reply); });
}

Task<OnlineAnswer<LobbyDetails>> OnlineClient::Join(std::string lobbyId) {
    return Impl::Request<LobbyDetails>(impl, {{"t", "join"}, {"lobbyId", lobbyId}},
                                       [](const json& reply) { return answers::ReadReplyLobby(reply); });
}

Task<OnlineAnswer<LobbyDetails>> OnlineClient::Details(std::string lobbyId) {
    return Impl::Request<LobbyDetails>(impl, {{"t", "details"}, {"lobbyId", lobbyId}},
                                       [](const json& reply) { return answers::ReadReplyLobby(reply); });
}

Task<OnlineAnswer<LobbyDetails>> OnlineClient::SetAttributes(std::string lobbyId,
                                                             std::map<std::string, std::string> attributes) {
    return Impl::Request<LobbyDetails>(
        impl, {{"t", "setAttributes"}, {"lobbyId", lobbyId}, {"attributes", attributes}},
        [](const json& reply) { return answers::ReadReplyLobby(reply); });
}

Task<OnlineAnswer<std::monostate>> OnlineClient::Leave(std::string lobbyId) {
    return Impl::Request<std::monostate>(impl, {{"t", "leave"}, {"lobbyId", lobbyId}},
                                         [](const json&) { return std::monostate(); });
}

Task<OnlineAnswer<std::monostate>> OnlineClient::Kick(std::string lobbyId, std::string target) {
    return Impl::Request<std::monostate>(impl, {{"t", "kick"}, {"lobbyId", lobbyId}, {"target", target}},
                                         [](const json&) { return std::monostate(); });
}

// Success means that the service took the acceptance; Send works only once the "established"
// message has arrived.
Task<OnlineAnswer<std::monostate>> OnlineClient::AcceptConnection(std::string socket, std::string peer) {
    return Impl::Request<std::monostate>(impl, {{"t", "accept"}, {"socket", socket}, {"peer", peer}},
                                         [](const json&) { return std::monostate(); });
}

Task<OnlineAnswer<std::monostate>> OnlineClient::CloseConnection(std::string socket, std::string peer) {
    return Impl::Request<std::monostate>(impl, {{"t", "close"}, {"socket", socket}, {"peer", peer}},
                                         [](const json&) { return std::monostate(); });
}

Task<OnlineAnswer<std::monostate>> OnlineClient::CloseAllConnections(std::string socket) {
    return Impl::Request<std::monostate>(impl, {{"t", "closeAll"}, {"socket", socket}},
                                         [](const json&) { return std::monostate(); });
}

bool OnlineClient::IsEstablished(const std::string& socket, const std::string& peer) const {
    return impl->established.contains({socket, peer});
}

// Arguments are checked before the connection, so an oversized payload gives InvalidParameters
// even when disconnected. Success says that the packet was handed on, not that it arrived.
OnlineResult OnlineClient::Send(const std::string& socket, const std::string& peer, uint8_t channel,
                                std::span<const uint8_t> payload) {
    if (payload.size() > protocol::MaxPayloadBytes || channel >= protocol::ChannelCount ||
        socket.size() > protocol::MaxSocketNameBytes || peer.size() > 255) {
        return OnlineResult::InvalidParameters;
    }
    if (!impl->admitted || !IsEstablished(socket, peer)) return OnlineResult::NoConnection;
    std::string bytes;
    // Four bytes of framing: kind, channel and two lengths. Socket "ab", peer "xyz" and a 4-byte
    // payload take 4 + 2 + 3 + 4 = 13 bytes.
    bytes.reserve(4 + socket.size() + peer.size() + payload.size());
    bytes += protocol::DataKind;
    bytes += char(channel);
    bytes += char(socket.size());
    bytes += socket;
    bytes += char(peer.size());
    bytes += peer;
    bytes.append(reinterpret_cast<const char*>(payload.data()), payload.size());
    impl->SendRaw(bytes, channel, channel == protocol::ReliableChannel);
    return OnlineResult::Success;
}

size_t OnlineClient::QueuedPackets() const {
    return impl->received.size();
}

// Does not poll: the queue grows only while Poll handles events.
std::optional<ReceivedPacket> OnlineClient::Receive() {
    if (impl->received.empty()) return std::nullopt;
    ReceivedPacket packet = std::move(impl->received.front());
    impl->received.pop_front();
    return packet;
}

void OnlineClient::Poll() {
    impl->Poll();
}

}  // namespace qz::services
