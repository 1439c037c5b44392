// The records the game itself puts on the wire: the three player broadcasts of an online table, the
// avatar-sharing broadcasts, the headset grab request that rides on the cursor's press call, and the
// grill state of one side of a piece of meat. Each record is its fields in order, each in the framework's
// field encoding, with nothing of its own around them: no length, version or padding. Declaring the
// writer and reader here is what lets the framework send and receive the type; the grab request and the
// grill side have theirs beside their types in the match, whose own synchronised state needs them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/replication/Serialization.h"
#include "engine/scene/Component.h"
#include "match/meat/Meat.h"
#include "match/vr/VRGrabRequest.h"

namespace qz::network {

// Client to host: the name the player wants to be shown by.
struct PlayerProfileBroadcast {
    std::optional<std::string> DisplayName;
};

// Host to one connection: the seat it has been given.
struct PlayerSeatAssignmentBroadcast {
    int32_t SeatIndex = -1;
};

// Host to every admitted client: the seat table as compact JSON.
struct PlayerRosterBroadcast {
    std::optional<std::string> Json;
};

void NetWrite(engine::net::Writer& w, const PlayerProfileBroadcast& v);
PlayerProfileBroadcast NetRead(engine::net::Reader& r, std::type_identity<PlayerProfileBroadcast>);
void NetWrite(engine::net::Writer& w, const PlayerSeatAssignmentBroadcast& v);
PlayerSeatAssignmentBroadcast NetRead(engine::net::Reader& r,
                                      std::type_identity<PlayerSeatAssignmentBroadcast>);
void NetWrite(engine::net::Writer& w, const PlayerRosterBroadcast& v);
PlayerRosterBroadcast NetRead(engine::net::Reader& r, std::type_identity<PlayerRosterBroadcast>);

}  // namespace qz::network

namespace qz::network::avatarshare {

using Text = std::optional<std::string>;
using Bytes = std::optional<std::vector<uint8_t>>;

struct AvatarShareOffer {
    Text AvatarId, Sha256;
    int64_t SizeBytes = 0;
    int32_t TotalChunks = 0;
};
struct AvatarShareRequest {
    Text AvatarId, Sha256;
};
struct AvatarShareUploadChunk {
    Text TransferId;
    int32_t ChunkIndex = 0;
    Bytes Data;
};
struct AvatarShareAck {
    Text TransferId;
    int32_t NextChunkIndex = 0;
    bool RestartWindow = false;
};
struct AvatarShareAbort {
    Text TransferId, Reason;
};
struct AvatarShareAnnounce {
    Text AvatarId, Sha256;
    int64_t SizeBytes = 0;
    int32_t OwnerConnectionId = 0;
    bool Removed = false;
};
struct AvatarShareUploadBegin {
    Text TransferId, AvatarId, Sha256;
    int64_t SizeBytes = 0;
    int32_t TotalChunks = 0;
    int32_t NextChunkIndex = 0;
    bool RestartWindow = false;
};
struct AvatarShareDownloadBegin {
    Text TransferId, AvatarId, Sha256;
    int64_t SizeBytes = 0;
    int32_t TotalChunks = 0;
};
struct AvatarShareDownloadChunk {
    Text TransferId;
    int32_t ChunkIndex = 0;
    Bytes Data;
};
struct AvatarShareDenied {
    Text TransferId, AvatarId, Reason;
};

#define QZ_SHARE_RECORD(T)                             \
    void NetWrite(engine::net::Writer& w, const T& v); \
    T NetRead(engine::net::Reader& r, std::type_identity<T>);
QZ_SHARE_RECORD(AvatarShareOffer)
QZ_SHARE_RECORD(AvatarShareRequest)
QZ_SHARE_RECORD(AvatarShareUploadChunk)
QZ_SHARE_RECORD(AvatarShareAck)
QZ_SHARE_RECORD(AvatarShareAbort)
QZ_SHARE_RECORD(AvatarShareAnnounce)
QZ_SHARE_RECORD(AvatarShareUploadBegin)
QZ_SHARE_RECORD(AvatarShareDownloadBegin)
QZ_SHARE_RECORD(AvatarShareDownloadChunk)
QZ_SHARE_RECORD(AvatarShareDenied)
#undef QZ_SHARE_RECORD

}  // namespace qz::network::avatarshare

namespace qz {

// A scene component kept for old scene data; it does nothing.
class LegacyNetworkEventListener final : public engine::Component {};

}  // namespace qz
