/*
 * Defines how each broadcast record is written and read by listing its members once for both
 * directions. The order of a list is the order on the wire, so peers must be built with the same
 * lists. A member added to a struct but not listed here isn't carried across.
 */
#include "online/messages/GameMessages.h"

namespace qz::network {

// These stand in the namespace where the header declares the functions, so that they define those
// very overloads.
QZ_NET_RECORD(PlayerProfileBroadcast, &PlayerProfileBroadcast::DisplayName)
QZ_NET_RECORD(PlayerSeatAssignmentBroadcast, &PlayerSeatAssignmentBroadcast::SeatIndex)
QZ_NET_RECORD(PlayerRosterBroadcast, &PlayerRosterBroadcast::Json)

}  // namespace qz::network

namespace qz::network::avatarshare {

// Neighbouring members often share a type, so a swapped order still compiles: if one peer listed
// Sha256 before AvatarId, the other would read the hash as the id without any decoding error.
QZ_NET_RECORD(AvatarShareOffer, &AvatarShareOffer::AvatarId, &AvatarShareOffer::Sha256,
              &AvatarShareOffer::SizeBytes, &AvatarShareOffer::TotalChunks)
QZ_NET_RECORD(AvatarShareRequest, &AvatarShareRequest::AvatarId, &AvatarShareRequest::Sha256)
QZ_NET_RECORD(AvatarShareUploadChunk, &AvatarShareUploadChunk::TransferId,
              &AvatarShareUploadChunk::ChunkIndex, &AvatarShareUploadChunk::Data)
QZ_NET_RECORD(AvatarShareAck, &AvatarShareAck::TransferId, &AvatarShareAck::NextChunkIndex,
              &AvatarShareAck::RestartWindow)
QZ_NET_RECORD(AvatarShareAbort, &AvatarShareAbort::TransferId, &AvatarShareAbort::Reason)
QZ_NET_RECORD(AvatarShareAnnounce, &AvatarShareAnnounce::AvatarId, &AvatarShareAnnounce::Sha256,
              &AvatarShareAnnounce::SizeBytes, &AvatarShareAnnounce::OwnerConnectionId,
              &AvatarShareAnnounce::Removed)
QZ_NET_RECORD(AvatarShareUploadBegin, &AvatarShareUploadBegin::TransferId, &AvatarShareUploadBegin::AvatarId,
              &AvatarShareUploadBegin::Sha256, &AvatarShareUploadBegin::SizeBytes,
              &AvatarShareUploadBegin::TotalChunks, &AvatarShareUploadBegin::NextChunkIndex,
              &AvatarShareUploadBegin::RestartWindow)
QZ_NET_RECORD(AvatarShareDownloadBegin, &AvatarShareDownloadBegin::TransferId,
              &AvatarShareDownloadBegin::AvatarId, &AvatarShareDownloadBegin::Sha256,
              &AvatarShareDownloadBegin::SizeBytes, &AvatarShareDownloadBegin::TotalChunks)
QZ_NET_RECORD(AvatarShareDownloadChunk, &AvatarShareDownloadChunk::TransferId,
              &AvatarShareDownloadChunk::ChunkIndex, &AvatarShareDownloadChunk::Data)
QZ_NET_RECORD(AvatarShareDenied, &AvatarShareDenied::TransferId, &AvatarShareDenied::AvatarId,
              &AvatarShareDenied::Reason)

}  // namespace qz::network::avatarshare
