/*
 * Relays avatar files through the host. An offer is recorded by seat and by avatar; its bytes come
 * from the cache, from a file on the host or from an upload, and once they are cached the avatar
 * is announced and served on request. Uploads and downloads move in windows of chunks driven by
 * incoming messages, while Tick repeats announcements and revives or ends stalled transfers. Offer
 * records are shared between both maps and the transfers, so an offer is withdrawn through
 * RemoveOffer. Entry points that touch the cache select its folder first, and the private helpers
 * rely on that.
 */
#include "online/share/AvatarShareServer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "online/avatars/AvatarRegistry.h"
#include "online/avatars/AvatarShareCache.h"

namespace qz::network::avatarshare {

namespace fs = std::filesystem;
using engine::net::ConnectionPtr;
using Config = AvatarShareConfig;

namespace {

constexpr size_t AvatarIdUnits = 64;

bool IsActive(const ConnectionPtr& connection) {
    return connection && connection->IsActive();
}

// One chunk of a file read whole from its place; none when the file is short or unreadable.
std::optional<std::vector<uint8_t>> ReadChunk(std::ifstream& stream, int64_t size, int32_t index) {
    // Seeking by index on every read lets a download be rewound to any chunk. The flags are
    // cleared first because a stream left in a failed state would refuse the seek.
    std::vector<uint8_t> bytes(static_cast<size_t>(Config::ChunkLength(size, index)));
    stream.clear();
    stream.seekg(Config::ChunkOffset(index));
    stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!stream || stream.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
    return bytes;
}

}  // namespace

// Subscribes to the five messages a client can send. The callbacks capture this object, so the
// subscriptions in handlers must be gone before it is; Dispose sees to that.
AvatarShareServer::AvatarShareServer(engine::net::ServerManager& server, SeatResolver resolveSeat,
                                     HostPathResolver resolveHostLocalPath,
                                     std::optional<fs::path> dataFolder)
    : serverManager(server),
      resolveSeat(std::move(resolveSeat)),
      resolveHostLocalPath(std::move(resolveHostLocalPath)),
      cacheFolder(std::move(dataFolder)) {
    // Only admitted connections are heard.
    handlers.push_back(serverManager.RegisterBroadcast<AvatarShareOffer>(
        [this](const ConnectionPtr& c, const AvatarShareOffer& m, engine::net::Channel) { OnOffer(c, m); },
        true));
    handlers.push_back(serverManager.RegisterBroadcast<AvatarShareRequest>(
        [this](const ConnectionPtr& c, const AvatarShareRequest& m, engine::net::Channel) {
            OnRequest(c, m);
        },
        true));
    handlers.push_back(serverManager.RegisterBroadcast<AvatarShareUploadChunk>(
        [this](const ConnectionPtr& c, const AvatarShareUploadChunk& m, engine::net::Channel) {
            OnUploadChunk(c, m);
        },
        true));
    handlers.push_back(serverManager.RegisterBroadcast<AvatarShareAck>(
        [this](const ConnectionPtr& c, const AvatarShareAck& m, engine::net::Channel) { OnAck(c, m); },
        true));
    handlers.push_back(serverManager.RegisterBroadcast<AvatarShareAbort>(
        [this](const ConnectionPtr& c, const AvatarShareAbort& m, engine::net::Channel) { OnAbort(c, m); },
        true));
}

AvatarShareServer::~AvatarShareServer() {
    Dispose();
}

// Progress and request times are taken from this clock, which game time scaling does not affect.
double AvatarShareServer::Now() {
    return engine::Time::Now(engine::Clock::Unscaled);
}

// Checks the offer, then settles repeats and conflicts, then looks for the bytes where they cost
// least: the cache, a file on the host, and last an upload from the client.
void AvatarShareServer::OnOffer(const ConnectionPtr& from, const AvatarShareOffer& message) {
    if (disposed || !from) return;
    cacheFolder.Use();
    const std::string avatarId = avatar::SanitizeForNetwork(message.AvatarId, AvatarIdUnits);
    const std::optional<std::string> digest = AvatarShareCache::NormalizeSha256(message.Sha256.value_or(""));
    const std::optional<int32_t> seat =
        resolveSeat ? resolveSeat(from->ClientId(), avatarId) : std::optional<int32_t>();
    // An id that sanitizing would alter is refused, not corrected, so the map keys are ids in
    // their sanitized form. The chunk count must agree with the size: 40000 bytes need exactly 3
    // chunks. Without a seat resolver every offer ends here.
    if (!message.AvatarId || avatarId != *message.AvatarId ||
        !avatarId.starts_with(avatar::AvatarRegistry::ModPrefix) || !digest ||
        !Config::IsValidSize(message.SizeBytes) ||
        message.TotalChunks != Config::ChunkCount(message.SizeBytes) || !seat) {
        Deny(from, "", avatarId, "InvalidOffer");
        return;
    }
    auto same = [&](const OfferRecord& o) {
        return o.AvatarId == avatarId && o.Sha256 == *digest && o.SizeBytes == message.SizeBytes;
    };
    // A seat has one offer at a time. Repeating it is how a client asks where things stand; a
    // different avatar, digest or size is refused until the first is withdrawn.
    if (auto it = offersBySeat.find(*seat); it != offersBySeat.end()) {
        if (same(*it->second))
            AnswerRepeatedOffer(it->second, from);
        else
            Deny(from, "", avatarId, "OfferLimit");
        return;
    }
    // Another seat may already hold this avatar id. Identical content shares that record and
    // creates no second one, while different content under the same id is a conflict.
    if (auto it = offersByAvatar.find(avatarId); it != offersByAvatar.end()) {
        if (same(*it->second))
            AnswerRepeatedOffer(it->second, from);
        else
            Deny(from, "", avatarId, "AvatarConflict");
        return;
    }

    auto offer = std::make_shared<OfferRecord>(
        OfferRecord{from->ClientId(), *seat, avatarId, *digest, message.SizeBytes, message.TotalChunks, {}});
    // The record occupies the seat and the id from here on, so each failure below has to call
    // RemoveOffer, or the seat would stay blocked.
    offersBySeat[*seat] = offer;
    offersByAvatar[avatarId] = offer;
    fs::path cached;
    // Bytes that are already cached, or that can be imported from the host's disk, need no stream,
    // which is why the stream limit is checked only after both.
    if (AvatarShareCache::TryGetPath(*digest, cached, message.SizeBytes)) {
        MakeAvailable(offer, cached);
        return;
    }
    if (resolveHostLocalPath) {
        const std::string local = resolveHostLocalPath(from->ClientId(), avatarId);
        if (!local.empty() && AvatarShareCache::ImportFile(local, *digest, message.SizeBytes, cached)) {
            MakeAvailable(offer, cached);
            return;
        }
    }

    if (ActiveStreamCount() >= Config::MaxHostStreams) {
        Deny(from, "", avatarId, "Busy");
        // Nobody has been told of this offer yet, so it is withdrawn without an announcement.
        RemoveOffer(offer, false);
        return;
    }
    const std::string transferId = Config::NewTransferId();
    UploadState upload;
    upload.TransferId = transferId;
    upload.Connection = from;
    upload.Offer = offer;
    upload.LastProgressAt = Now();
    std::string failure;
    if (std::optional<fs::path> temp = AvatarShareCache::CreateTempPath()) {
        upload.TempPath = *temp;
        std::error_code error;
        // Opening truncates, so a path that is already taken counts as a failure and its file is
        // left as it is.
        if (fs::exists(*temp, error)) {
            failure = "file exists: " + temp->string();
        } else {
            upload.Stream.open(*temp, std::ios::binary | std::ios::out | std::ios::trunc);
            if (!upload.Stream) failure = "cannot open " + temp->string();
        }
    } else {
        failure = "no cache folder";
    }
    if (!failure.empty()) {
        engine::Log::Warning("[AvatarShareServer] tmp作成失敗: {}", failure);
        Deny(from, transferId, avatarId, "CacheUnavailable");
        RemoveOffer(offer, false);
        return;
    }
    // AllowedUntil is exclusive: with 20 chunks in all, the first window admits indices 0 to 7.
    upload.AllowedUntil = std::min(offer->TotalChunks, Config::WindowChunkCount);
    UploadState& stored = uploads.emplace(transferId, std::move(upload)).first->second;
    SendUploadBegin(stored, 0, false);
}

// Answers by the state of the offer: an available one is announced to the asker alone, and one
// still uploading is told the next chunk the host needs.
void AvatarShareServer::AnswerRepeatedOffer(const OfferPtr& offer, const ConnectionPtr& to) {
    if (offer->Available()) {
        Announce(*offer, false, to);
        return;
    }
    for (auto& [id, upload] : uploads)
        if (upload.Offer == offer) {
            SendUploadBegin(upload, upload.NextChunkIndex, true);  // resume where the host stands
            return;
        }
    Deny(to, "", offer->AvatarId, "NotReady");
}

// The path is stored before the announcement, because a client may answer with a request at once
// and OnRequest serves the file from that path. The pin taken here is released by RemoveOffer or
// Dispose.
void AvatarShareServer::MakeAvailable(const OfferPtr& offer, const fs::path& path) {
    offer->CachePath = path;
    AvatarShareCache::Pin(offer->Sha256);
    Announce(*offer, false);
}

// One message does three jobs: it opens an upload, acknowledges the chunks before next, and with
// restart set tells the client to go back to next. For an inactive connection nothing is sent and
// the upload keeps its state.
void AvatarShareServer::SendUploadBegin(UploadState& upload, int32_t next, bool restart) {
    if (!IsActive(upload.Connection)) return;
    const OfferRecord& o = *upload.Offer;
    serverManager.Broadcast(upload.Connection,
                            AvatarShareUploadBegin{upload.TransferId, o.AvatarId, o.Sha256, o.SizeBytes,
                                                   o.TotalChunks, next, restart});
}

// Chunks are accepted strictly in order and appended, so the temp file has no gaps and
// NextChunkIndex always equals the number of chunks written.
void AvatarShareServer::OnUploadChunk(const ConnectionPtr& from, const AvatarShareUploadChunk& message) {
    if (disposed || !from) return;
    cacheFolder.Use();
    auto it = uploads.find(message.TransferId.value_or(""));
    if (it == uploads.end() || it->second.Connection != from) return;
    UploadState& upload = it->second;
    const OfferRecord& offer = *upload.Offer;
    // If chunk 5 arrives while 3 is due, the client is sent back to 3. This does not count as
    // progress, so a client that keeps missing the right chunk still runs into the timeout.
    if (message.ChunkIndex != upload.NextChunkIndex || message.ChunkIndex >= upload.AllowedUntil) {
        SendUploadBegin(upload, upload.NextChunkIndex, true);
        return;
    }
    // Every chunk but the last must be full. For 40000 bytes the sizes are 16384, 16384 and 7232;
    // any other length ends the upload.
    const int64_t expected =
        std::min<int64_t>(Config::ChunkSizeBytes, offer.SizeBytes - upload.ReceivedBytes);
    if (!message.Data || message.Data->empty() || static_cast<int64_t>(message.Data->size()) != expected) {
        EndUpload(upload.TransferId, "InvalidChunk");
        return;
    }
    upload.Stream.write(reinterpret_cast<const char*>(message.Data->data()),
                        static_cast<std::streamsize>(message.Data->size()));
    if (!upload.Stream) {
        engine::Log::Warning("[AvatarShareServer] upload書込失敗: cannot write {}", upload.TempPath.string());
        EndUpload(upload.TransferId, "CacheWriteFailed");
        return;
    }
    upload.ReceivedBytes += expected;
    ++upload.NextChunkIndex;
    // Progress clears the retries, so the limit applies to stalls in a row and not to the whole
    // transfer.
    upload.LastProgressAt = Now();
    upload.Retries = 0;
    if (upload.NextChunkIndex >= offer.TotalChunks) {
        // The upload record is gone after this call, so nothing may use the upload reference
        // afterwards.
        CompleteUpload(upload.TransferId);
    } else if (upload.NextChunkIndex % Config::AckIntervalChunks == 0) {
        // The window slides with every second chunk: once chunks 0 and 1 are written, indices up
        // to 9 are admitted if the file has that many.
        upload.AllowedUntil = std::min(offer.TotalChunks, upload.NextChunkIndex + Config::WindowChunkCount);
        SendUploadBegin(upload, upload.NextChunkIndex, false);
    }
}

// Takes the record out of the map first, so RemoveOffer no longer finds it and the temp file has
// to be dealt with here. The client hears that all chunks arrived before the digest is checked; a
// mismatch follows as a separate denial.
void AvatarShareServer::CompleteUpload(const std::string& transferId) {
    auto it = uploads.find(transferId);
    if (it == uploads.end()) return;
    UploadState upload = std::move(it->second);
    uploads.erase(it);
    SendUploadBegin(upload, upload.Offer->TotalChunks, false);
    // Closing flushes the buffered bytes, which must be in the file before its digest is taken.
    upload.Stream.close();
    fs::path stored;
    const OfferPtr offer = upload.Offer;
    if (upload.ReceivedBytes == offer->SizeBytes &&
        AvatarShareCache::CompleteTempFile(upload.TempPath, offer->Sha256, offer->SizeBytes, stored)) {
        MakeAvailable(offer, stored);
        return;
    }
    AvatarShareCache::DeleteTempFile(upload.TempPath);
    Deny(upload.Connection, upload.TransferId, offer->AvatarId, "HashMismatch");
    RemoveOffer(offer, true);
}

// Ends a failed upload and withdraws its offer. The connection and offer are copied because
// RemoveOffer erases the record that holds them.
void AvatarShareServer::EndUpload(const std::string& transferId, const std::string& reason) {
    auto it = uploads.find(transferId);
    if (it == uploads.end()) return;
    const ConnectionPtr connection = it->second.Connection;
    const OfferPtr offer = it->second.Offer;
    Deny(connection, transferId, offer->AvatarId, reason);
    RemoveOffer(offer, true);
}

void AvatarShareServer::OnRequest(const ConnectionPtr& from, const AvatarShareRequest& message) {
    if (disposed || !from) return;
    cacheFolder.Use();
    const double now = Now();
    const std::string avatarId = avatar::SanitizeForNetwork(message.AvatarId, AvatarIdUnits);
    RequestLimit& limit = requestLimits[from->ClientId()];
    // A connection gets 16 counted requests until it stops, at least a second apart. Requests
    // refused here neither count nor move the time, but one that passes counts even if it is
    // denied further down.
    if (limit.Count >= Config::MaxRequestsPerConnection ||
        now - limit.LastRequestAt < Config::RequestIntervalSeconds) {
        Deny(from, "", avatarId, "RequestLimit");
        return;
    }
    limit.LastRequestAt = now;
    ++limit.Count;

    const std::optional<std::string> digest = AvatarShareCache::NormalizeSha256(message.Sha256.value_or(""));
    // The id is looked up as received, so only an exact match is found; the sanitized form serves
    // the replies.
    auto found = offersByAvatar.find(message.AvatarId.value_or(""));
    std::error_code error;
    // The file is checked on disk as well, since the record alone does not prove that it is still
    // there.
    if (!digest || found == offersByAvatar.end() || found->second->Sha256 != *digest ||
        !found->second->Available() || !fs::exists(found->second->CachePath, error)) {
        Deny(from, "", avatarId, "NotReady");
        return;
    }
    const OfferPtr offer = found->second;
    // A repeated request for a running download takes no further stream: it rewinds to the last
    // acknowledged chunk and sends from there. The loop must be left right after the pump, which
    // may erase this entry when a read fails.
    for (auto& [id, download] : downloads)
        if (download.Connection == from && download.Offer == offer) {
            download.NextChunkIndex = download.AckedChunkIndex;
            download.LastProgressAt = now;
            SendDownloadBegin(download);
            PumpDownload(id);
            return;
        }
    if (ActiveStreamCount() >= Config::MaxHostStreams) {
        Deny(from, "", avatarId, "Busy");
        return;
    }
    const std::string transferId = Config::NewTransferId();
    DownloadState download;
    download.TransferId = transferId;
    download.Connection = from;
    download.Offer = offer;
    download.LastProgressAt = now;
    download.Stream.open(offer->CachePath, std::ios::binary | std::ios::in);
    if (!download.Stream) {
        engine::Log::Warning("[AvatarShareServer] キャッシュ読込失敗: cannot open {}",
                             offer->CachePath.string());
        Deny(from, transferId, avatarId, "CacheUnavailable");
        return;
    }
    DownloadState& stored = downloads.emplace(transferId, std::move(download)).first->second;
    // Each download holds a pin besides the offer's own, and FinishDownload gives it back.
    AvatarShareCache::Pin(offer->Sha256);
    SendDownloadBegin(stored);
    PumpDownload(transferId);
}

void AvatarShareServer::SendDownloadBegin(DownloadState& download) {
    if (!IsActive(download.Connection)) return;
    const OfferRecord& o = *download.Offer;
    serverManager.Broadcast(
        download.Connection,
        AvatarShareDownloadBegin{download.TransferId, o.AvatarId, o.Sha256, o.SizeBytes, o.TotalChunks});
}

// Sends whatever the window allows and returns; the next acknowledgement, repeated request or
// timeout calls it again. A failed read finishes the download, so callers must not touch the
// record afterwards.
void AvatarShareServer::PumpDownload(const std::string& transferId) {
    auto it = downloads.find(transferId);
    if (it == downloads.end()) return;
    DownloadState& download = it->second;
    const OfferRecord& offer = *download.Offer;
    // With 20 chunks, 2 acknowledged and 8 already sent, the end is 10, so chunks 8 and 9 go out.
    const int32_t end = std::min(offer.TotalChunks, download.AckedChunkIndex + Config::WindowChunkCount);
    while (download.NextChunkIndex < end && IsActive(download.Connection)) {
        std::optional<std::vector<uint8_t>> chunk =
            ReadChunk(download.Stream, offer.SizeBytes, download.NextChunkIndex);
        if (!chunk) {
            engine::Log::Warning("[AvatarShareServer] cache読込失敗: chunk {} of {}", download.NextChunkIndex,
                                 offer.CachePath.string());
            // The denial comes first because FinishDownload erases the record and sends nothing
            // itself.
            Deny(download.Connection, transferId, offer.AvatarId, "CacheReadFailed");
            FinishDownload(transferId);
            return;
        }
        serverManager.Broadcast(
            download.Connection,
            AvatarShareDownloadChunk{transferId, download.NextChunkIndex, std::move(*chunk)});
        ++download.NextChunkIndex;
    }
}

void AvatarShareServer::OnAck(const ConnectionPtr& from, const AvatarShareAck& message) {
    if (disposed || !from) return;
    cacheFolder.Use();
    auto it = downloads.find(message.TransferId.value_or(""));
    if (it == downloads.end() || it->second.Connection != from) return;
    DownloadState& download = it->second;
    // The total itself is a valid value: for 3 chunks, 3 means that everything has arrived and
    // ends the download.
    if (message.NextChunkIndex < 0 || message.NextChunkIndex > download.Offer->TotalChunks) return;
    // With a restart, chunks from the given index are sent again; otherwise only the window moves
    // and sending goes on where it was.
    if (message.RestartWindow) download.NextChunkIndex = message.NextChunkIndex;
    download.AckedChunkIndex = message.NextChunkIndex;
    download.LastProgressAt = Now();
    download.Retries = 0;
    if (message.NextChunkIndex < download.Offer->TotalChunks)
        PumpDownload(it->first);
    else
        FinishDownload(it->first);
}

void AvatarShareServer::OnAbort(const ConnectionPtr& from, const AvatarShareAbort& message) {
    if (disposed || !from) return;
    cacheFolder.Use();
    const std::string transferId = message.TransferId.value_or("");
    if (auto it = uploads.find(transferId); it != uploads.end() && it->second.Connection == from) {
        RemoveOffer(it->second.Offer, true);
        return;
    }
    if (auto it = downloads.find(transferId); it != downloads.end() && it->second.Connection == from)
        FinishDownload(transferId);
}

// Serves success and failure alike, and does nothing for an unknown id. The digest is copied
// because erasing the record may release the offer it is read from.
void AvatarShareServer::FinishDownload(const std::string& transferId) {
    auto it = downloads.find(transferId);
    if (it == downloads.end()) return;
    it->second.Stream.close();
    const std::string digest = it->second.Offer->Sha256;
    downloads.erase(it);
    AvatarShareCache::Unpin(digest);
}

// Undoes all that hangs on an offer: its map entries, its upload with the temp file, its downloads
// to other clients, and its pin.
void AvatarShareServer::RemoveOffer(const OfferPtr& offer, bool announce) {
    // The entry is compared by identity, so a different record that now stands under the same seat
    // or id is left alone.
    if (auto it = offersBySeat.find(offer->SeatIndex); it != offersBySeat.end() && it->second == offer)
        offersBySeat.erase(it);
    if (auto it = offersByAvatar.find(offer->AvatarId); it != offersByAvatar.end() && it->second == offer)
        offersByAvatar.erase(it);
    for (auto it = uploads.begin(); it != uploads.end();) {
        if (it->second.Offer != offer) {
            ++it;
            continue;
        }
        it->second.Stream.close();
        AvatarShareCache::DeleteTempFile(it->second.TempPath);
        it = uploads.erase(it);
    }
    // The ids are gathered first because FinishDownload erases from the map being walked.
    std::vector<std::string> ending;
    for (const auto& [id, download] : downloads)
        if (download.Offer == offer) ending.push_back(id);
    for (const std::string& id : ending) FinishDownload(id);
    // Only an available offer holds a pin. It is released after the downloads have returned
    // theirs, so that pruning sees the file without any pin of this offer.
    if (offer->Available()) {
        AvatarShareCache::Unpin(offer->Sha256);
        AvatarShareCache::Prune();
    }
    if (announce) Announce(*offer, true);
}

void AvatarShareServer::Announce(const OfferRecord& offer, bool removed, const ConnectionPtr& to) {
    AvatarShareAnnounce message{offer.AvatarId, offer.Sha256, offer.SizeBytes, offer.OwnerConnectionId,
                                removed};
    // A named connection that is inactive gets nothing; only a null one means that the message
    // goes to everyone.
    if (to) {
        if (IsActive(to)) serverManager.Broadcast(to, message, true);
    } else {
        serverManager.Broadcast(message, true);
    }
}

// An empty transfer id marks a refusal that belongs to no transfer, only to the avatar.
void AvatarShareServer::Deny(const ConnectionPtr& to, const std::string& transferId,
                             const std::string& avatarId, const std::string& reason) {
    if (!IsActive(to)) return;
    serverManager.Broadcast(to, AvatarShareDenied{transferId, avatarId, reason});
}

// The time passed in is compared with values from Now, so it has to come from the same clock.
void AvatarShareServer::Tick(double now) {
    if (disposed) return;
    cacheFolder.Use();
    if (now >= nextAnnounceAt) {
        // Counted from now and not from the previous due time, so a long pause is followed by one
        // round of announcements and not by several.
        nextAnnounceAt = now + Config::AnnounceIntervalSeconds;
        for (const auto& [id, offer] : offersByAvatar)
            if (offer->Available()) Announce(*offer, false);
    }
    // Ending an upload changes the map, so the stalled ids are collected first and each is looked
    // up again before use.
    std::vector<std::string> stalled;
    for (const auto& [id, upload] : uploads)
        if (now - upload.LastProgressAt >= Config::NoProgressTimeoutSeconds) stalled.push_back(id);
    for (const std::string& id : stalled) {
        auto it = uploads.find(id);
        if (it == uploads.end()) continue;
        UploadState& upload = it->second;
        // With the last progress at 100 s, the upload is prompted again at 110 and 120 and ended
        // at 130, its offer withdrawn with it.
        if (++upload.Retries <= Config::MaxRetries) {
            upload.LastProgressAt = now;
            upload.AllowedUntil =
                std::min(upload.Offer->TotalChunks, upload.NextChunkIndex + Config::WindowChunkCount);
            SendUploadBegin(upload, upload.NextChunkIndex, true);
        } else {
            EndUpload(id, "UploadTimeout");
        }
    }
    stalled.clear();
    for (const auto& [id, download] : downloads)
        if (now - download.LastProgressAt >= Config::NoProgressTimeoutSeconds) stalled.push_back(id);
    for (const std::string& id : stalled) {
        auto it = downloads.find(id);
        if (it == downloads.end()) continue;
        DownloadState& download = it->second;
        if (++download.Retries <= Config::MaxRetries) {
            download.LastProgressAt = now;
            // What was sent but never acknowledged may be lost, so it is sent again from the
            // acknowledged point. Unlike a failed upload, a download that is given up leaves the
            // offer standing for others.
            download.NextChunkIndex = download.AckedChunkIndex;
            SendDownloadBegin(download);
            PumpDownload(id);
        } else {
            Deny(download.Connection, id, download.Offer->AvatarId, "DownloadTimeout");
            FinishDownload(id);
        }
    }
}

// Brings one connection up to date at once, without waiting for the next periodic round. Offers
// still uploading are left out, as they could not be served yet.
void AvatarShareServer::SendAnnouncements(const ConnectionPtr& connection) {
    if (disposed || !IsActive(connection)) return;
    for (const auto& [id, offer] : offersByAvatar)
        if (offer->Available()) Announce(*offer, false, connection);
}

void AvatarShareServer::OnConnectionStopped(int32_t connectionId) {
    if (disposed) return;
    cacheFolder.Use();
    // Forgetting the limit gives a later connection with the same id a fresh count.
    requestLimits.erase(connectionId);
    std::vector<OfferPtr> owned;
    for (const auto& [id, offer] : offersByAvatar)
        if (offer->OwnerConnectionId == connectionId) owned.push_back(offer);
    // This also ends the departed owner's uploads and other clients' downloads of its avatars,
    // even though the file is cached.
    for (const OfferPtr& offer : owned) RemoveOffer(offer, true);
    // Gathered only after the offers are gone, so just the downloads this connection was itself
    // receiving from other owners remain.
    std::vector<std::string> ending;
    for (const auto& [id, download] : downloads)
        if (download.Connection && download.Connection->ClientId() == connectionId) ending.push_back(id);
    for (const std::string& id : ending) FinishDownload(id);
}

// Runs once, whether called directly or by the destructor. Clients are told nothing: no denials
// and no withdrawals are sent.
void AvatarShareServer::Dispose() {
    if (disposed) return;
    disposed = true;
    cacheFolder.Use();
    // The callbacks go first, so no message can reach the maps while they are being emptied.
    handlers.clear();
    for (auto& [id, upload] : uploads) {
        upload.Stream.close();
        AvatarShareCache::DeleteTempFile(upload.TempPath);
    }
    // Every pin is returned, one per download and one per available offer, before the final prune,
    // or the cache would go on holding files for a relay that no longer exists.
    for (auto& [id, download] : downloads) {
        download.Stream.close();
        AvatarShareCache::Unpin(download.Offer->Sha256);
    }
    for (const auto& [id, offer] : offersByAvatar)
        if (offer->Available()) AvatarShareCache::Unpin(offer->Sha256);
    uploads.clear();
    downloads.clear();
    offersByAvatar.clear();
    offersBySeat.clear();
    AvatarShareCache::Prune();
}

}  // namespace qz::network::avatarshare
