#include "online/messages/GameMessages.h"

#include "engine/replication/NetworkObject.h"
#include "engine/scene/Object.h"

namespace qz::network {

using engine::net::Reader;
using engine::net::Writer;

void NetWrite(Writer& w, const PlayerProfileBroadcast& v) {
    w.WriteString(v.DisplayName);
}
PlayerProfileBroadcast NetRead(Reader& r, std::type_identity<PlayerProfileBroadcast>) {
    return {r.ReadString()};
}
void NetWrite(Writer& w, const PlayerSeatAssignmentBroadcast& v) {
    w.WriteInt32(v.SeatIndex);
}
PlayerSeatAssignmentBroadcast NetRead(Reader& r, std::type_identity<PlayerSeatAssignmentBroadcast>) {
    return {r.ReadInt32()};
}
void NetWrite(Writer& w, const PlayerRosterBroadcast& v) {
    w.WriteString(v.Json);
}
PlayerRosterBroadcast NetRead(Reader& r, std::type_identity<PlayerRosterBroadcast>) {
    return {r.ReadString()};
}

}  // namespace qz::network

namespace qz::network::avatarshare {

using engine::net::Reader;
using engine::net::Writer;

void NetWrite(Writer& w, const AvatarShareOffer& v) {
    w.WriteString(v.AvatarId);
    w.WriteString(v.Sha256);
    w.WriteInt64(v.SizeBytes);
    w.WriteInt32(v.TotalChunks);
}
AvatarShareOffer NetRead(Reader& r, std::type_identity<AvatarShareOffer>) {
    AvatarShareOffer v;
    v.AvatarId = r.ReadString();
    v.Sha256 = r.ReadString();
    v.SizeBytes = r.ReadInt64();
    v.TotalChunks = r.ReadInt32();
    return v;
}

void NetWrite(Writer& w, const AvatarShareRequest& v) {
    w.WriteString(v.AvatarId);
    w.WriteString(v.Sha256);
}
AvatarShareRequest NetRead(Reader& r, std::type_identity<AvatarShareRequest>) {
    AvatarShareRequest v;
    v.AvatarId = r.ReadString();
    v.Sha256 = r.ReadString();
    return v;
}

void NetWrite(Writer& w, const AvatarShareUploadChunk& v) {
    w.WriteString(v.TransferId);
    w.WriteInt32(v.ChunkIndex);
    w.WriteByteArray(v.Data);
}
AvatarShareUploadChunk NetRead(Reader& r, std::type_identity<AvatarShareUploadChunk>) {
    AvatarShareUploadChunk v;
    v.TransferId = r.ReadString();
    v.ChunkIndex = r.ReadInt32();
    v.Data = r.ReadByteArray();
    return v;
}

void NetWrite(Writer& w, const AvatarShareAck& v) {
    w.WriteString(v.TransferId);
    w.WriteInt32(v.NextChunkIndex);
    w.WriteBool(v.RestartWindow);
}
AvatarShareAck NetRead(Reader& r, std::type_identity<AvatarShareAck>) {
    AvatarShareAck v;
    v.TransferId = r.ReadString();
    v.NextChunkIndex = r.ReadInt32();
    v.RestartWindow = r.ReadBool();
    return v;
}

void NetWrite(Writer& w, const AvatarShareAbort& v) {
    w.WriteString(v.TransferId);
    w.WriteString(v.Reason);
}
AvatarShareAbort NetRead(Reader& r, std::type_identity<AvatarShareAbort>) {
    AvatarShareAbort v;
    v.TransferId = r.ReadString();
    v.Reason = r.ReadString();
    return v;
}

void NetWrite(Writer& w, const AvatarShareAnnounce& v) {
    w.WriteString(v.AvatarId);
    w.WriteString(v.Sha256);
    w.WriteInt64(v.SizeBytes);
    w.WriteInt32(v.OwnerConnectionId);
    w.WriteBool(v.Removed);
}
AvatarShareAnnounce NetRead(Reader& r, std::type_identity<AvatarShareAnnounce>) {
    AvatarShareAnnounce v;
    v.AvatarId = r.ReadString();
    v.Sha256 = r.ReadString();
    v.SizeBytes = r.ReadInt64();
    v.OwnerConnectionId = r.ReadInt32();
    v.Removed = r.ReadBool();
    return v;
}

void NetWrite(Writer& w, const AvatarShareUploadBegin& v) {
    w.WriteString(v.TransferId);
    w.WriteString(v.AvatarId);
    w.WriteString(v.Sha256);
    w.WriteInt64(v.SizeBytes);
    w.WriteInt32(v.TotalChunks);
    w.WriteInt32(v.NextChunkIndex);
    w.WriteBool(v.RestartWindow);
}
AvatarShareUploadBegin NetRead(Reader& r, std::type_identity<AvatarShareUploadBegin>) {
    AvatarShareUploadBegin v;
    v.TransferId = r.ReadString();
    v.AvatarId = r.ReadString();
    v.Sha256 = r.ReadString();
    v.SizeBytes = r.ReadInt64();
    v.TotalChunks = r.ReadInt32();
    v.NextChunkIndex = r.ReadInt32();
    v.RestartWindow = r.ReadBool();
    return v;
}

void NetWrite(Writer& w, const AvatarShareDownloadBegin& v) {
    w.WriteString(v.TransferId);
    w.WriteString(v.AvatarId);
    w.WriteString(v.Sha256);
    w.WriteInt64(v.SizeBytes);
    w.WriteInt32(v.TotalChunks);
}
AvatarShareDownloadBegin NetRead(Reader& r, std::type_identity<AvatarShareDownloadBegin>) {
    AvatarShareDownloadBegin v;
    v.TransferId = r.ReadString();
    v.AvatarId = r.ReadString();
    v.Sha256 = r.ReadString();
    v.SizeBytes = r.ReadInt64();
    v.TotalChunks = r.ReadInt32();
    return v;
}

void NetWrite(Writer& w, const AvatarShareDownloadChunk& v) {
    w.WriteString(v.TransferId);
    w.WriteInt32(v.ChunkIndex);
    w.WriteByteArray(v.Data);
}
AvatarShareDownloadChunk NetRead(Reader& r, std::type_identity<AvatarShareDownloadChunk>) {
    AvatarShareDownloadChunk v;
    v.TransferId = r.ReadString();
    v.ChunkIndex = r.ReadInt32();
    v.Data = r.ReadByteArray();
    return v;
}

void NetWrite(Writer& w, const AvatarShareDenied& v) {
    w.WriteString(v.TransferId);
    w.WriteString(v.AvatarId);
    w.WriteString(v.Reason);
}
AvatarShareDenied NetRead(Reader& r, std::type_identity<AvatarShareDenied>) {
    AvatarShareDenied v;
    v.TransferId = r.ReadString();
    v.AvatarId = r.ReadString();
    v.Reason = r.ReadString();
    return v;
}

}  // namespace qz::network::avatarshare
