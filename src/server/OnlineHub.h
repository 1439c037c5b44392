// The lobbies and the socket relay of the UDP side, apart from how packets travel: peers are numbers,
// and what the hub wants sent or dropped is collected for the caller. Runs on one thread.
//
// A peer is admitted by a one-time ticket. A lobby has a bucket, a member limit, an owner, ordered
// members and string attributes; only its owner writes or kicks, and it closes when the owner leaves.
// Two users talk on a named socket once each has accepted the other; every relayed packet carries its
// true sender.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/OnlineTickets.h"
#include "server/Sessions.h"

namespace qz::server {

class OnlineHub {
public:
    using PeerId = uint32_t;
    using SteadyClock = std::chrono::steady_clock;

    struct Outgoing {
        PeerId peer;
        uint8_t channel;
        bool reliable;
        std::string bytes;
    };

    explicit OnlineHub(OnlineTickets& tickets);

    void Connected(PeerId peer, SteadyClock::time_point now);
    void Received(PeerId peer, uint8_t channel, std::string_view bytes, SteadyClock::time_point now);
    void Disconnected(PeerId peer);
    // Drops peers that never presented a ticket.
    void Tick(SteadyClock::time_point now);

    std::vector<Outgoing> TakeOutgoing();
    std::vector<PeerId> TakeDrops();  // to be disconnected once their queued packets have gone

private:
    struct Peer {
        std::string userId;  // empty until admitted
        SteadyClock::time_point connected;
        RequestBudget requests, packets;
    };
    struct Lobby {
        std::string id, bucket, owner;
        int maxMembers = 2;
        bool isPublic = true;
        std::vector<std::string> members;  // in joining order; the owner first
        std::map<std::string, std::string> attributes;
        uint64_t order = 0;
    };
    struct Link {
        bool acceptedByFirst = false, acceptedBySecond = false;  // first: the smaller user id
        bool requested = false;
        bool Established() const { return acceptedByFirst && acceptedBySecond; }
    };
    using LinkKey = std::tuple<std::string, std::string, std::string>;  // smaller id, larger id, socket

    void Control(PeerId peer, Peer& state, std::string_view text);
    void Data(PeerId peer, Peer& state, uint8_t channel, std::string_view bytes);
    void Drop(PeerId peer);
    void SendJson(const std::string& userId, const std::string& text);
    void SendToPeer(PeerId peer, const std::string& text);
    void LeaveAll(const std::string& userId, int status);
    void RemoveMember(Lobby& lobby, const std::string& userId, int status);
    void CloseLobby(const std::string& lobbyId);
    void CloseLinks(const std::string& userId);
    void Notify(const Lobby& lobby, std::string_view type, const std::string& except,
                const std::string& extra);
    std::string Details(const Lobby& lobby) const;
    int LobbiesOf(const std::string& userId) const;

    OnlineTickets& tickets;
    std::unordered_map<PeerId, Peer> peers;
    std::unordered_map<std::string, PeerId> byUser;
    std::map<std::string, Lobby> lobbies;
    std::map<LinkKey, Link> links;
    std::vector<Outgoing> outgoing;
    std::vector<PeerId> drops;
    uint64_t nextOrder = 1;
};

}  // namespace qz::server
