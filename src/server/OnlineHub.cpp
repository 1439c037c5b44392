/*
 * Relays lobby requests and socket data between logged-in users, without touching the network
 * itself. The caller reports connections and bytes through Connected, Received and Disconnected,
 * calls Tick for the login timeout, and collects the results from TakeOutgoing and TakeDrops. A
 * peer must first say hello with a ticket, which ties it to a user in `byUser`; lobbies and links
 * are then kept by user id, not by peer. Nothing here takes a lock, so calls must come one at a
 * time.
 */
#include "server/OnlineHub.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/Log.h"
#include "server/Crypto.h"
#include "services/protocol/OnlineProtocol.h"

namespace qz::server {
namespace {

using nlohmann::json;
namespace protocol = services::protocol;
using protocol::OnlineResult;
using Status = protocol::MemberStatus;

// Each peer is measured against these with counters of its own. A control request over its budget
// is answered with a refusal, while a packet over its budget vanishes without a word.
const RateLimit ControlBudget{50, 200};
const RateLimit PacketBudget{600, 1200};

// A control request that cannot be done: its result and a message for the log of the client.
struct Refusal {
    // Thrown by the request code and the helpers below, and caught at the end of Control, which
    // turns it into the reply. The peer stays connected.
    OnlineResult result;
    std::string message;
};

// True for text made only of ASCII characters from '!' to '~', so a space fails. Empty text
// passes, which is why the caller tests for that separately.
bool Printable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// Reads a required string. The limit counts bytes, not characters, and a missing key is refused
// like a wrong type.
std::string Text(const json& message, const char* key, size_t maxBytes) {
    auto found = message.find(key);
    if (found == message.end() || !found->is_string() ||
        found->get_ref<const std::string&>().size() > maxBytes) {
        throw Refusal{OnlineResult::InvalidParameters,
                      fmt::format("\"{}\" must be a string of at most {} bytes", key, maxBytes)};
    }
    return found->get<std::string>();
}

std::map<std::string, std::string> Attributes(const json& message, const char* key) {
    std::map<std::string, std::string> out;
    auto found = message.find(key);
    // Leaving the attributes out, or sending null, means none. Anything else that is not an object
    // is refused.
    if (found == message.end() || found->is_null()) return out;
    if (!found->is_object() || found->size() > protocol::MaxAttributes) {
        throw Refusal{
            OnlineResult::InvalidParameters,
            fmt::format("\"{}\" must be an object of at most {} strings", key, protocol::MaxAttributes)};
    }
    for (auto& [name, value] : found->items()) {
        if (name.empty() || name.size() > protocol::MaxAttributeKeyBytes || !value.is_string() ||
            value.get_ref<const std::string&>().size() > protocol::MaxAttributeValueBytes) {
            throw Refusal{OnlineResult::InvalidParameters, "an attribute is not a short string"};
        }
        out[name] = value.get<std::string>();
    }
    return out;
}

std::string Message(const json& value) {
    // The first byte tells control messages from data, and the JSON text follows it.
    return std::string(1, protocol::ControlKind) + value.dump();
}

}  // namespace

OnlineHub::OnlineHub(OnlineTickets& tickets) : tickets(tickets) {}

void OnlineHub::Connected(PeerId peer, SteadyClock::time_point now) {
    // The user id starts empty, which marks a peer that has not logged in. Tick measures the hello
    // timeout from `now`.
    peers[peer] = Peer{{}, now, {}, {}};
}

void OnlineHub::Tick(SteadyClock::time_point now) {
    // Collected first, because Drop erases from `peers` and would upset the loop over it.
    std::vector<PeerId> silent;
    for (auto& [id, peer] : peers) {
        if (peer.userId.empty() &&
            now - peer.connected > std::chrono::milliseconds(protocol::HelloTimeoutMs)) {
            silent.push_back(id);
        }
    }
    for (PeerId id : silent) Drop(id);
}

std::vector<OnlineHub::Outgoing> OnlineHub::TakeOutgoing() {
    // Hands over the queue and leaves an empty one, so each message is taken once. A refused hello
    // queues its answer and then a drop, so the caller has to send messages before it closes peers
    // for that answer to arrive.
    return std::exchange(outgoing, {});
}
std::vector<OnlineHub::PeerId> OnlineHub::TakeDrops() {
    return std::exchange(drops, {});
}

void OnlineHub::SendToPeer(PeerId peer, const std::string& text) {
    outgoing.push_back({peer, protocol::ReliableChannel, true, text});
}

void OnlineHub::SendJson(const std::string& userId, const std::string& text) {
    // A user who is not connected is skipped without an error: messages are not stored for later.
    auto found = byUser.find(userId);
    if (found != byUser.end()) SendToPeer(found->second, text);
}

void OnlineHub::Drop(PeerId peer) {
    // The hub forgets the peer at once, not when the network confirms the close. A later
    // Disconnected call for it finds nothing and returns. References to the peer's state are
    // invalid from here on, so callers return straight after dropping the peer they are serving.
    Disconnected(peer);
    drops.push_back(peer);
}

void OnlineHub::Disconnected(PeerId peer) {
    auto found = peers.find(peer);
    if (found == peers.end()) return;
    // Copied, because the erase below destroys the peer that holds the string.
    std::string userId = found->second.userId;
    peers.erase(found);
    if (userId.empty()) return;
    auto owner = byUser.find(userId);
    if (owner == byUser.end() || owner->second != peer) return;  // replaced by a newer connection
    // The others in the user's lobbies and links are told before the user's entry goes. Neither
    // call changes `byUser`, so `owner` is still valid for the erase.
    LeaveAll(userId, int(Status::Disconnected));
    CloseLinks(userId);
    byUser.erase(owner);
}

void OnlineHub::Received(PeerId peer, uint8_t channel, std::string_view bytes, SteadyClock::time_point) {
    auto found = peers.find(peer);
    if (found == peers.end()) return;
    Peer& state = found->second;
    if (bytes.empty()) return Drop(peer);
    // Data from a peer that has not logged in does not match here, fails the control check below
    // and costs it the connection.
    if (bytes[0] == protocol::DataKind && !state.userId.empty())
        return Data(peer, state, channel, bytes.substr(1));
    // The extra byte in the limit is the kind byte, which is not part of the JSON.
    if (bytes[0] != protocol::ControlKind || bytes.size() > protocol::MaxControlBytes + 1 ||
        channel != protocol::ReliableChannel) {
        return Drop(peer);  // not our protocol: this peer goes, nobody else notices
    }
    Control(peer, state, bytes.substr(1));
}

// Passes one packet on to its receiver, with the receiver's name replaced by the sender's. A
// packet whose layout is broken drops the peer. One that is too large, on another channel than it
// claims, over budget or without an established link is only discarded.
void OnlineHub::Data(PeerId peer, Peer& state, uint8_t channel, std::string_view bytes) {
    // channel, socket, receiver, payload
    if (bytes.size() < 2) return Drop(peer);
    uint8_t dataChannel = uint8_t(bytes[0]);
    size_t socketLength = uint8_t(bytes[1]);
    // The 3 stands for the channel byte and the two length bytes, so this makes sure the
    // receiver's length can be read. For socket "s" and receiver "bob" that length is at index 3,
    // the name starts at 4 and the payload at 3 + 1 + 3 = 7.
    if (bytes.size() < 3 + socketLength) return Drop(peer);
    std::string socket(bytes.substr(2, socketLength));
    size_t userLength = uint8_t(bytes[2 + socketLength]);
    if (bytes.size() < 3 + socketLength + userLength || dataChannel >= protocol::ChannelCount)
        return Drop(peer);
    std::string receiver(bytes.substr(3 + socketLength, userLength));
    std::string_view payload = bytes.substr(3 + socketLength + userLength);
    if (payload.size() > protocol::MaxPayloadBytes || channel != dataChannel) return;
    if (!state.packets.Take(PacketBudget, std::chrono::system_clock::now())) return;

    const std::string& sender = state.userId;
    // The smaller user id goes first, so both directions find the same link: "ann" to "bob" and
    // "bob" to "ann" both look up ann, bob and the socket name.
    LinkKey key = sender < receiver ? LinkKey{sender, receiver, socket} : LinkKey{receiver, sender, socket};
    auto link = links.find(key);
    auto target = byUser.find(receiver);
    if (link == links.end() || !link->second.Established() || target == byUser.end()) return;

    std::string out;
    // The 4 counts the single bytes: kind, channel and two lengths.
    out.reserve(4 + socket.size() + sender.size() + payload.size());
    out += protocol::DataKind;
    out += char(dataChannel);
    out += char(socket.size());
    out += socket;
    // The length travels as one byte, so user ids must not be longer than 255 bytes. The sender
    // comes from the login and not from the packet, so a client cannot name another user here.
    out += char(sender.size());
    out += sender;
    out += payload;
    outgoing.push_back(
        {target->second, dataChannel, dataChannel == protocol::ReliableChannel, std::move(out)});
}

// Handles one JSON message. Text that is not an object with a string "t" drops the peer, and so
// does any request before hello or a second hello. Everything after login gets exactly one reply,
// either a success or the Refusal that was thrown.
void OnlineHub::Control(PeerId peer, Peer& state, std::string_view text) {
    json message = json::parse(text, nullptr, false);
    if (!message.is_object() || !message.value("t", json()).is_string()) return Drop(peer);
    std::string type = message["t"].get<std::string>();
    // Sent back unchanged in the reply so that the client can match the two. It is null if the
    // client gave none.
    json id = message.value("id", json());

    if (type == "hello") {
        if (!state.userId.empty()) return Drop(peer);
        std::optional<std::string> userId;
        if (message.value("ticket", json()).is_string())
            userId = tickets.RedeemTicket(message["ticket"].get<std::string>());
        if (!userId) {
            SendToPeer(peer, Message({{"t", "hello"},
                                      {"result", int(OnlineResult::InvalidUser)},
                                      {"message", "the ticket is unknown, used or expired: log in again"}}));
            return Drop(peer);
        }
        if (auto old = byUser.find(*userId); old != byUser.end())
            Drop(old->second);  // the newer connection wins
        state.userId = *userId;
        byUser[*userId] = peer;
        SendToPeer(peer,
                   Message({{"t", "hello"}, {"result", int(OnlineResult::Success)}, {"userId", *userId}}));
        return;
    }
    if (state.userId.empty()) return Drop(peer);
    const std::string user = state.userId;

    // Starts as a success. The branches below add their results, and a Refusal overwrites the
    // result and adds a message.
    json reply = {{"t", "reply"}, {"id", id}, {"result", int(OnlineResult::Success)}};
    try {
        if (!state.requests.Take(ControlBudget, std::chrono::system_clock::now())) {
            throw Refusal{OnlineResult::InvalidState, "too many requests; wait a moment"};
        }
        // Finds the lobby the message names or throws. With `mustBeMember` an outsider is refused
        // too, also with NotFound but with a different message.
        auto lobbyOf = [&](bool mustBeMember) -> Lobby& {
            auto found = lobbies.find(Text(message, "lobbyId", 64));
            if (found == lobbies.end()) throw Refusal{OnlineResult::NotFound, "there is no such lobby"};
            auto& members = found->second.members;
            if (mustBeMember && std::find(members.begin(), members.end(), user) == members.end()) {
                throw Refusal{OnlineResult::NotFound, "not a member of that lobby"};
            }
            return found->second;
        };
        auto mustOwn = [&](const Lobby& lobby) {
            if (lobby.owner != user)
                throw Refusal{OnlineResult::InvalidUser, "only the lobby's owner may do that"};
        };

        if (type == "createLobby") {
            // The checks come before the lobby is stored, so a refused request leaves nothing
            // behind.
            if (LobbiesOf(user) >= protocol::MaxLobbiesPerUser) {
                throw Refusal{OnlineResult::InvalidState, "in too many lobbies already"};
            }
            Lobby lobby;
            lobby.bucket = Text(message, "bucket", protocol::MaxBucketBytes);
            auto maxMembers = message.value("maxMembers", json());
            if (!maxMembers.is_number_integer() || maxMembers.get<int64_t>() < 1 ||
                maxMembers.get<int64_t>() > protocol::MaxLobbyMembers) {
                throw Refusal{OnlineResult::InvalidParameters, "\"maxMembers\" must be from 1 to 16"};
            }
            lobby.maxMembers = maxMembers.get<int>();
            // A lobby is public unless the client sends false: a missing value or one that is not
            // a boolean counts as true.
            lobby.isPublic =
                message.value("public", json(true)).is_boolean() ? message.value("public", true) : true;
            lobby.attributes = Attributes(message, "attributes");
            if (lobbies.size() >= 10000)
                throw Refusal{OnlineResult::InvalidState, "the service holds too many lobbies"};
            // 24 hexadecimal characters, well within the 64 bytes that lobbyOf accepts for an id.
            lobby.id = RandomHex(12);
            lobby.owner = user;
            lobby.members = {user};
            // A running number that records the order of creation, which random ids cannot show.
            // Search sorts by it.
            lobby.order = nextOrder++;
            // Built while `lobby` still has its contents, as the next line moves them into the
            // map.
            reply["lobby"] = json::parse(Details(lobby));
            lobbies[lobby.id] = std::move(lobby);
        } else if (type == "search") {
            std::string bucket = Text(message, "bucket", protocol::MaxBucketBytes);
            auto filters = Attributes(message, "filters");
            // A missing "max" or one that is not an integer means the full limit, and 0 is raised
            // to 1.
            int max = std::clamp(message.value("max", json(protocol::MaxSearchResults)).is_number_integer()
                                     ? message.value("max", protocol::MaxSearchResults)
                                     : protocol::MaxSearchResults,
                                 1, protocol::MaxSearchResults);
            std::vector<const Lobby*> found;
            for (const auto& [lobbyId, lobby] : lobbies) {
                if (!lobby.isPublic || lobby.bucket != bucket) continue;
                // Each filter must equal an attribute of the lobby exactly, and a lobby without
                // the attribute does not match. With no filters, every public lobby of the bucket
                // matches.
                bool match = std::all_of(filters.begin(), filters.end(), [&](const auto& filter) {
                    auto attribute = lobby.attributes.find(filter.first);
                    return attribute != lobby.attributes.end() && attribute->second == filter.second;
                });
                if (match) found.push_back(&lobby);
            }
            // Oldest lobby first, so when there are more matches than `max` the newest are left
            // out.
            std::sort(found.begin(), found.end(),
                      [](const Lobby* a, const Lobby* b) { return a->order < b->order; });
            json list = json::array();
            for (const Lobby* lobby : found) {
                if (int(list.size()) >= max) break;
                list.push_back(json::parse(Details(*lobby)));
            }
            reply["lobbies"] = std::move(list);
        } else if (type == "join") {
            Lobby& lobby = lobbyOf(false);
            // Joining again is a success that changes nothing: the user is not listed twice and
            // the others hear nothing.
            if (std::find(lobby.members.begin(), lobby.members.end(), user) == lobby.members.end()) {
                if (int(lobby.members.size()) >= lobby.maxMembers) {
                    throw Refusal{OnlineResult::LobbyTooManyPlayers, "the lobby is full"};
                }
                if (LobbiesOf(user) >= protocol::MaxLobbiesPerUser) {
                    throw Refusal{OnlineResult::InvalidState, "in too many lobbies already"};
                }
                lobby.members.push_back(user);
                // Sent after the user is added but not to the user, who gets the lobby in the
                // reply instead.
                Notify(lobby, "memberStatus", user, user + "\n" + std::to_string(int(Status::Joined)));
            }
            reply["lobby"] = json::parse(Details(lobby));
        } else if (type == "leave") {
            Lobby& lobby = lobbyOf(true);
            // The owner is always a member, so leaving as the owner ends the lobby for everyone.
            // Ownership does not pass on.
            if (lobby.owner == user) {
                CloseLobby(lobby.id);
            } else {
                RemoveMember(lobby, user, int(Status::Left));
            }
        } else if (type == "setAttributes") {
            Lobby& lobby = lobbyOf(true);
            mustOwn(lobby);
            auto changes = Attributes(message, "attributes");
            // Changes are merged into a copy, so a refusal below leaves the lobby as it was. With
            // a=1 and b=2, sending b=3 gives a=1 and b=3. Keys not sent stay, so this cannot
            // remove one.
            std::map<std::string, std::string> next = lobby.attributes;
            for (auto& [key, value] : changes) next[key] = value;
            if (next.size() > protocol::MaxAttributes)
                throw Refusal{OnlineResult::InvalidParameters, "too many attributes"};
            lobby.attributes = std::move(next);
            reply["lobby"] = json::parse(Details(lobby));
            // The note carries just the lobby's id, so members who want the new attributes ask
            // with "details".
            Notify(lobby, "lobbyUpdated", user, "");
        } else if (type == "kick") {
            Lobby& lobby = lobbyOf(true);
            mustOwn(lobby);
            std::string target = Text(message, "target", 64);
            // Owners cannot kick themselves, which keeps the owner among the members.
            if (target == user ||
                std::find(lobby.members.begin(), lobby.members.end(), target) == lobby.members.end()) {
                throw Refusal{OnlineResult::NotFound, "that user is not another member of the lobby"};
            }
            RemoveMember(lobby, target, int(Status::Kicked));
        } else if (type == "details") {
            Lobby& lobby = lobbyOf(false);
            reply["lobby"] = json::parse(Details(lobby));
        } else if (type == "closeAll") {
            // Every connection of this user on one socket, established or only asked for.
            std::string socket = Text(message, "socket", protocol::MaxSocketNameBytes);
            for (auto it = links.begin(); it != links.end();) {
                const auto& [first, second, name] = it->first;
                if (name != socket || (first != user && second != user)) {
                    ++it;
                    continue;
                }
                // Copied, because `first` and `second` refer to the key that the erase destroys.
                std::string other = first == user ? second : first;
                SendJson(user, Message({{"t", "closed"}, {"socket", socket}, {"peer", other}}));
                SendJson(other, Message({{"t", "closed"}, {"socket", socket}, {"peer", user}}));
                // erase returns the next entry, so the loop goes on without using the removed one.
                it = links.erase(it);
            }
        } else if (type == "accept" || type == "close") {
            std::string socket = Text(message, "socket", protocol::MaxSocketNameBytes);
            std::string other = Text(message, "peer", 64);
            if (socket.empty() || !Printable(socket) || other.empty() || other == user) {
                throw Refusal{OnlineResult::InvalidParameters, "a socket needs a name and another user"};
            }
            // Both sides must build the same key, with the smaller id first. `first` then says
            // which of the link's two flags belongs to this user.
            bool first = user < other;
            LinkKey key = first ? LinkKey{user, other, socket} : LinkKey{other, user, socket};
            if (type == "accept") {
                auto existing = links.find(key);
                if (existing == links.end()) {
                    // Counted only when the request would add a link, so a user at the limit can
                    // still accept one that exists. Links count on whichever side the user stands.
                    size_t mine = std::count_if(links.begin(), links.end(), [&](const auto& item) {
                        return std::get<0>(item.first) == user || std::get<1>(item.first) == user;
                    });
                    if (mine >= 64) throw Refusal{OnlineResult::InvalidState, "too many sockets open"};
                }
                Link& link = links[key];
                // Kept from before the flag is set, so that accepting an established link again
                // does not announce it twice.
                bool was = link.Established();
                (first ? link.acceptedByFirst : link.acceptedBySecond) = true;
                json note = {{"socket", socket}};
                // The second acceptance completes the link, and each side is told with the other
                // as "peer".
                if (link.Established() && !was) {
                    note["t"] = "established";
                    note["peer"] = other;
                    SendJson(user, Message(note));
                    note["peer"] = user;
                    SendJson(other, Message(note));
                } else if (!link.Established() && !link.requested) {
                    link.requested = true;
                    note["t"] = "connectionRequest";
                    note["peer"] = user;
                    SendJson(other, Message(note));
                }
            } else {
                auto existing = links.find(key);
                if (existing == links.end())
                    throw Refusal{OnlineResult::NotFound, "no such socket connection"};
                // The link goes for both sides, whichever asked, and whether or not it was
                // established.
                links.erase(existing);
                json note = {{"t", "closed"}, {"socket", socket}, {"peer", other}};
                SendJson(user, Message(note));
                note["peer"] = user;
                SendJson(other, Message(note));
            }
        } else {
            throw Refusal{OnlineResult::InvalidParameters,
                          fmt::format("unknown request \"{}\"", type.substr(0, 32))};
        }
    } catch (const Refusal& refusal) {
        reply["result"] = int(refusal.result);
        reply["message"] = refusal.message;
    }
    // Queued last, so messages to the same user caused by this request, such as "established" or
    // "closed", stand before its reply in the queue.
    SendToPeer(peer, Message(reply));
}

// Goes through all lobbies, as no index by user is kept. Lobbies the user owns count too, since
// the owner is a member.
int OnlineHub::LobbiesOf(const std::string& userId) const {
    int count = 0;
    for (const auto& [id, lobby] : lobbies) {
        count += std::find(lobby.members.begin(), lobby.members.end(), userId) != lobby.members.end();
    }
    return count;
}

std::string OnlineHub::Details(const Lobby& lobby) const {
    json attributes = json::object();
    for (const auto& [key, value] : lobby.attributes) {
        // Every reply that shows a lobby is built here, so the password attribute reaches no
        // client, not even the owner.
        if (key != protocol::PasswordAttribute) attributes[key] = value;
    }
    return json{{"lobbyId", lobby.id},      {"bucket", lobby.bucket},
                {"owner", lobby.owner},     {"maxMembers", lobby.maxMembers},
                {"members", lobby.members}, {"attributes", attributes}}
        .dump();
}

// Tells the members other than `except`. For "memberStatus", `extra` holds the user id, a newline
// and the status as a number: "ann\n2" gives userId "ann" and status 2. A user id must therefore
// not contain a newline. Other types ignore `extra`.
void OnlineHub::Notify(const Lobby& lobby, std::string_view type, const std::string& except,
                       const std::string& extra) {
    json note = {{"t", type}, {"lobbyId", lobby.id}};
    if (type == "memberStatus") {
        size_t split = extra.find('\n');
        note["userId"] = extra.substr(0, split);
        note["status"] = std::stoi(extra.substr(split + 1));
    }
    std::string text = Message(note);
    for (const std::string& member : lobby.members) {
        if (member != except) SendJson(member, text);
    }
}

void OnlineHub::RemoveMember(Lobby& lobby, const std::string& userId, int status) {
    // The kicked user is told separately, since the note below goes to the remaining members only.
    // Someone who left or lost the connection needs no message.
    if (status == int(Status::Kicked)) {
        SendJson(
            userId,
            Message({{"t", "memberStatus"}, {"lobbyId", lobby.id}, {"userId", userId}, {"status", status}}));
    }
    // Not meant for the owner, whose going is handled by CloseLobby. The lobby therefore keeps at
    // least one member and is never left empty here.
    std::erase(lobby.members, userId);
    Notify(lobby, "memberStatus", userId, userId + "\n" + std::to_string(status));
}

void OnlineHub::CloseLobby(const std::string& lobbyId) {
    auto found = lobbies.find(lobbyId);
    if (found == lobbies.end()) return;
    // Moved out and erased before anyone is told. `lobbyId` may be the string inside this very
    // lobby, as in "leave", so it is not used after this point.
    Lobby lobby = std::move(found->second);
    lobbies.erase(found);
    for (const std::string& member : lobby.members) {
        // The owner asked for this or is gone, and needs no message.
        if (member == lobby.owner) continue;
        SendJson(member, Message({{"t", "memberStatus"},
                                  {"lobbyId", lobby.id},
                                  {"userId", member},
                                  {"status", int(Status::Closed)}}));
    }
}

void OnlineHub::LeaveAll(const std::string& userId, int status) {
    // The ids are gathered first, because CloseLobby erases from `lobbies`. A lobby lands in one
    // list only, so closing the owned ones cannot remove one that is still to be left.
    std::vector<std::string> owned, joined;
    for (const auto& [id, lobby] : lobbies) {
        if (lobby.owner == userId) {
            owned.push_back(id);
        } else if (std::find(lobby.members.begin(), lobby.members.end(), userId) != lobby.members.end()) {
            joined.push_back(id);
        }
    }
    for (const std::string& id : owned) CloseLobby(id);
    for (const std::string& id : joined) RemoveMember(lobbies[id], userId, status);
}

// Used when the user's connection ends, so only the other side is told, unlike "closeAll", which
// tells both.
void OnlineHub::CloseLinks(const std::string& userId) {
    for (auto it = links.begin(); it != links.end();) {
        const auto& [first, second, socket] = it->first;
        if (first != userId && second != userId) {
            ++it;
            continue;
        }
        // A reference into the key, so the message must be built before the erase below.
        const std::string& other = first == userId ? second : first;
        SendJson(other, Message({{"t", "closed"}, {"socket", socket}, {"peer", userId}}));
        it = links.erase(it);
    }
}

}  // namespace qz::server
