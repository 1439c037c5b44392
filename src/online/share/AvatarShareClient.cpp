/*
 * Exchanges mod avatar files with the host in both directions, in chunks sent as broadcasts.
 * Outgoing, the local player's avatar is hashed and offered, and each upload-begin message from
 * the host opens or moves a window of chunks. Incoming, an announcement leads to a request, a
 * temporary file filled strictly in order, and registration once the file is complete. Offers are
 * keyed by avatar id and running transfers by transfer id. Tick drives the resends and timeouts,
 * and Dispose ends everything. The entry points that reach the static AvatarShareCache call
 * cacheFolder.Use() first.
 */
#include "online/share/AvatarShareClient.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Utf8.h"
#include "online/avatars/AvatarShareCache.h"
#include "online/player/PlayerAvatarSync.h"

namespace qz::network::avatarshare {

namespace fs = std::filesystem;
using Config = AvatarShareConfig;
using avatar::AvatarDescriptorPtr;
using avatar::AvatarRegistry;

namespace {

constexpr size_t AvatarIdUnits = 64;

// Compares without regard to case. The size test comes first because std::equal with three
// iterators would read past the end of a shorter b. The casts keep bytes above 127 from reaching
// tolower as negative values.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether an id arrived as the network would send it: no control characters, not over 64 units.
bool IsCleanId(const std::optional<std::string>& id) {
    // An id that sanitising would alter is refused, not repaired, since the repaired text would be
    // a different key in the maps.
    return id && !id->empty() && avatar::SanitizeForNetwork(*id, AvatarIdUnits) == *id;
}

}  // namespace

// Fills the functions the caller left out of the book with those of AvatarRegistry, then
// subscribes to the host's messages and to the avatar events. The lambdas capture this, which is
// why Dispose has to remove them before the object goes.
AvatarShareClient::AvatarShareClient(engine::net::NetworkManager& network, AvatarBook givenBook,
                                     std::optional<fs::path> dataFolder)
    : network(network),
      clientManager(network.Client()),
      book(std::move(givenBook)),
      cacheFolder(std::move(dataFolder)) {
    if (!book.resolve) book.resolve = [](std::string_view id) { return AvatarRegistry::Resolve(id); };
    if (!book.registerReceived)
        book.registerReceived = [](std::string_view id, const fs::path& path) {
            return AvatarRegistry::RegisterReceived(id, path);
        };
    if (!book.mods) book.mods = [] { return AvatarRegistry::Mods(); };

    using engine::net::Channel;
    handlers.push_back(clientManager.RegisterBroadcast<AvatarShareAnnounce>(
        [this](const AvatarShareAnnounce& m, Channel) { OnAnnounce(m); }));
    handlers.push_back(clientManager.RegisterBroadcast<AvatarShareUploadBegin>(
        [this](const AvatarShareUploadBegin& m, Channel) { OnUploadBegin(m); }));
    handlers.push_back(clientManager.RegisterBroadcast<AvatarShareDownloadBegin>(
        [this](const AvatarShareDownloadBegin& m, Channel) { OnDownloadBegin(m); }));
    handlers.push_back(clientManager.RegisterBroadcast<AvatarShareDownloadChunk>(
        [this](const AvatarShareDownloadChunk& m, Channel) { OnDownloadChunk(m); }));
    handlers.push_back(clientManager.RegisterBroadcast<AvatarShareDenied>(
        [this](const AvatarShareDenied& m, Channel) { OnDenied(m); }));
    spawnedSubscription = PlayerAvatarSync::Spawned.Subscribe([this](PlayerAvatarSync& a) { Follow(a); });
    despawnedSubscription =
        PlayerAvatarSync::Despawned.Subscribe([this](PlayerAvatarSync& a) { Unfollow(a); });
    // Avatars that spawned before this client existed have already raised Spawned, so they are
    // picked up by hand. Follow ignores one it already knows.
    for (PlayerAvatarSync* avatar : PlayerAvatarSync::All())
        if (avatar->IsSpawnedForPeer()) Follow(*avatar);
}

AvatarShareClient::~AvatarShareClient() {
    Dispose();
}

// Stamps taken here are compared with the time given to Tick, so the caller of Tick has to pass
// the same unscaled clock.
double AvatarShareClient::Now() {
    return engine::Time::Now(engine::Clock::Unscaled);
}

bool AvatarShareClient::IsOurs(const PlayerAvatarSync& avatar) const {
    // In a process that holds several peers, each follows only its own copies.
    const engine::net::NetworkObject* object = avatar.GetNetworkObject();
    // Spawned is static and reaches the clients of all peers in the process. Two peers can hold
    // copies with the same object id, so the pointer found in this network decides, not the id.
    return object && network.FindObject(object->ObjectId()) == object;
}

// Subscribes before the first TryOffer, so an avatar whose id is not yet a mod id at spawn is
// offered when the id changes.
void AvatarShareClient::Follow(PlayerAvatarSync& avatar) {
    if (disposed || observedAvatars.contains(&avatar) || !IsOurs(avatar)) return;
    const int id = avatar.AvatarIdChanged.Subscribe([this](PlayerAvatarSync& a) { TryOffer(a); });
    observedAvatars[&avatar] = {engine::Ref<PlayerAvatarSync>(avatar), id};
    TryOffer(avatar);
}

// Ends only the subscription. The offer and a running upload of that avatar stay, because they
// depend on the file and not on the player object.
void AvatarShareClient::Unfollow(PlayerAvatarSync& avatar) {
    auto it = observedAvatars.find(&avatar);
    if (it == observedAvatars.end()) return;
    if (PlayerAvatarSync* live = it->second.first.Get()) live->AvatarIdChanged.Unsubscribe(it->second.second);
    observedAvatars.erase(it);
}

// Offers each id once: an id in localOffers is skipped, and entries are not removed from that map.
// An early return or an exception before the emplace leaves no entry, so the next change to that
// id tries again.
void AvatarShareClient::TryOffer(PlayerAvatarSync& avatar) {
    if (disposed || !avatar.IsLocalPlayer()) return;
    const std::string id = avatar.AvatarId();
    if (!id.starts_with(AvatarRegistry::ModPrefix) || localOffers.contains(id)) return;
    cacheFolder.Use();
    try {
        AvatarDescriptorPtr descriptor = book.resolve(id);
        if (!descriptor || descriptor->Source() != avatar::AvatarSource::Mod) return;
        const fs::path file = descriptor->FilePath();
        if (!fs::is_regular_file(file)) return;
        const auto size = static_cast<int64_t>(fs::file_size(file));
        if (!Config::IsValidSize(size)) return;
        // Digest, size and chunk count are taken once here. OnUploadBegin compares the host's
        // message with them, and PumpUpload reads the file by them.
        LocalOffer offer{id, AvatarShareCache::ComputeSha256(file), file, size, Config::ChunkCount(size), 0,
                         0};
        SendOffer(localOffers.emplace(id, std::move(offer)).first->second);
    } catch (const std::exception& error) {
        engine::Log::Warning("[AvatarShareClient] Offer作成に失敗しました: {}", error.what());
    }
}

void AvatarShareClient::SendOffer(LocalOffer& offer) {
    // The first send counts too, so MaxOfferSends limits the total number of sends and not only
    // the repeats.
    ++offer.OfferAttempts;
    offer.NextOfferAt = Now() + ResendSeconds;
    clientManager.Broadcast(
        AvatarShareOffer{offer.AvatarId, offer.Sha256, offer.SizeBytes, offer.TotalChunks});
}

// Serves as both the start of an upload and its acknowledgement: the host sends its next wanted
// chunk under the same transfer id. The avatar, digest, size and chunk count must match the local
// offer. NextChunkIndex may equal TotalChunks, which means that the host has everything.
void AvatarShareClient::OnUploadBegin(const AvatarShareUploadBegin& message) {
    if (disposed) return;
    cacheFolder.Use();
    const std::string transferId = message.TransferId.value_or("");
    auto local = localOffers.find(message.AvatarId.value_or(""));
    const std::optional<std::string> digest = AvatarShareCache::NormalizeSha256(message.Sha256.value_or(""));
    if (local == localOffers.end() || !digest || local->second.Sha256 != *digest ||
        local->second.SizeBytes != message.SizeBytes || local->second.TotalChunks != message.TotalChunks ||
        message.NextChunkIndex < 0 || message.NextChunkIndex > message.TotalChunks) {
        SendAbort(transferId, "UploadSourceUnavailable");
        return;
    }
    auto it = uploads.find(transferId);
    if (it == uploads.end()) {
        UploadState upload;
        upload.TransferId = transferId;
        upload.AvatarId = local->first;
        // Opened once per transfer and kept in the upload state; later messages with the same
        // transfer id reuse the stream.
        upload.Stream.open(local->second.FilePath, std::ios::binary | std::ios::in);
        if (!upload.Stream) {
            engine::Log::Warning("[AvatarShareClient] VRM読込失敗: cannot open {}",
                                 local->second.FilePath.string());
            SendAbort(transferId, "UploadSourceUnavailable");
            return;
        }
        it = uploads.emplace(transferId, std::move(upload)).first;
    }
    UploadState& upload = it->second;
    // Without a restart the index only moves forward, so chunks already sent are not sent twice:
    // with chunks 0 to 7 sent and 4 wanted next, sending goes on at 8. With a restart it goes back
    // to 4 and sends 4 to 7 again.
    upload.NextChunkIndex = message.RestartWindow ? message.NextChunkIndex
                                                  : std::max(upload.NextChunkIndex, message.NextChunkIndex);
    upload.AckedChunkIndex = message.NextChunkIndex;
    upload.LastProgressAt = Now();
    upload.Retries = 0;
    if (upload.AckedChunkIndex < local->second.TotalChunks) {
        PumpUpload(transferId);
    } else {
        upload.Stream.close();
        uploads.erase(it);
    }
}

// Sends chunks until the window beyond the last acknowledged one is full, then returns; the next
// upload-begin message or a timeout in Tick calls it again. A read failure erases the upload, so
// callers must not use a reference to it afterwards.
void AvatarShareClient::PumpUpload(const std::string& transferId) {
    auto it = uploads.find(transferId);
    if (it == uploads.end()) return;
    UploadState& upload = it->second;
    // at() finds the offer because an upload is created only from an existing entry, and
    // localOffers keeps its entries.
    const LocalOffer& offer = localOffers.at(upload.AvatarId);
    // If the window were 8 chunks, an upload of 20 with 14 acknowledged would end at min(20, 22) =
    // 20, and one with 4 acknowledged at 12.
    const int32_t end = std::min(offer.TotalChunks, upload.AckedChunkIndex + Config::WindowChunkCount);
    while (upload.NextChunkIndex < end) {
        std::vector<uint8_t> bytes(
            static_cast<size_t>(Config::ChunkLength(offer.SizeBytes, upload.NextChunkIndex)));
        // seekg does nothing while the fail flag is set, so the flags are cleared first. The
        // absolute position lets a restart go back to an earlier chunk.
        upload.Stream.clear();
        upload.Stream.seekg(Config::ChunkOffset(upload.NextChunkIndex));
        upload.Stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A file shorter than offered sets the end and fail flags but not bad, so it aborts
        // without the warning, which is kept for real I/O errors.
        if (!upload.Stream || upload.Stream.gcount() != static_cast<std::streamsize>(bytes.size())) {
            if (upload.Stream.bad())
                engine::Log::Warning("[AvatarShareClient] upload読込失敗: cannot read {}",
                                     offer.FilePath.string());
            SendAbort(transferId, "UploadReadFailed");
            upload.Stream.close();
            uploads.erase(it);
            return;
        }
        clientManager.Broadcast(AvatarShareUploadChunk{transferId, upload.NextChunkIndex, std::move(bytes)});
        ++upload.NextChunkIndex;
    }
}

// Settles this client's own uploads and offers first, then a removal, and only then decides
// whether the file has to be fetched. It is not fetched if it was given up before, is one of the
// local mods, is already registered or lies in the cache.
void AvatarShareClient::OnAnnounce(const AvatarShareAnnounce& message) {
    if (disposed) return;
    cacheFolder.Use();
    const std::optional<std::string> digest = AvatarShareCache::NormalizeSha256(message.Sha256.value_or(""));
    if (!IsCleanId(message.AvatarId) || !digest) return;
    const std::string& id = *message.AvatarId;

    // The host has this avatar: any upload of it is done.
    for (auto it = uploads.begin(); it != uploads.end();) {
        // The digest must match as well: an upload of a different file under the same id goes on.
        auto local = localOffers.find(it->second.AvatarId);
        if (it->second.AvatarId == id && local != localOffers.end() && local->second.Sha256 == *digest) {
            it->second.Stream.close();
            it = uploads.erase(it);
        } else {
            ++it;
        }
    }
    // Being in this set stops Tick from repeating the offer. A removal lets the offers resume, as
    // far as the attempts already used allow.
    if (auto local = localOffers.find(id); local != localOffers.end() && local->second.Sha256 == *digest) {
        if (message.Removed)
            announcedLocalAvatars.erase(id);
        else
            announcedLocalAvatars.insert(id);
    }
    if (message.Removed) {
        remoteOffers.erase(id);
        // The ids are collected first because CleanUpDownload erases from the map that the loop
        // walks.
        std::vector<std::string> ending;
        for (const auto& [transferId, download] : downloads)
            if (download.AvatarId == id) ending.push_back(transferId);
        for (const std::string& transferId : ending) CleanUpDownload(transferId);
        return;
    }
    if (!Config::ReceiveEnabled || abandonedAvatars.contains(id) || !Config::IsValidSize(message.SizeBytes))
        return;
    for (const AvatarDescriptorPtr& own : book.mods())
        if (own && own->AvatarId() == id) return;
    // A received file is recognised by its name, whose stem is the digest. It is registered
    // already, so only the pin is still needed.
    if (AvatarDescriptorPtr known = book.resolve(id);
        known && !known->FilePath().empty() &&
        SameText(fs::path(known->FilePath()).stem().string(), *digest)) {
        PinOnce(*digest);
        return;
    }
    fs::path cached;
    if (AvatarShareCache::TryGetPath(*digest, cached, message.SizeBytes)) {
        RegisterReceived(id, *digest, cached);
        return;
    }
    // The host repeats its announcements every few seconds. One that matches what this client already
    // wants changes nothing: the attempts it has used stay used, and a download under way goes on.
    if (auto known = remoteOffers.find(id); known != remoteOffers.end() && known->second.Sha256 == *digest &&
                                            known->second.SizeBytes == message.SizeBytes)
        return;
    // Reached for a new id or for one whose digest or size changed; either way the attempts start
    // at zero. If an older download of the id still runs, the request waits until Tick finds it
    // gone.
    remoteOffers[id] = RemoteOffer{id, *digest, message.SizeBytes, Now(), 0};
    if (!HasDownloadOf(id)) TryRequest(remoteOffers[id], Now());
}

// Spaces requests across all avatars, not per avatar. With an interval of 10 s and two avatars due
// at 100, the first is requested at 100 and the second is moved to 110 without using up an
// attempt. Abandon erases the offer, so the caller must not touch the reference after this
// returns.
void AvatarShareClient::TryRequest(RemoteOffer& offer, double now) {
    if (now < nextGlobalRequestAt) {
        if (offer.RequestAttempts < MaxRequestAttempts)
            offer.NextRequestAt = nextGlobalRequestAt;
        else
            Abandon(offer.AvatarId);
        return;
    }
    // Reached only when the offer is due again, so the last request has had its full waiting time
    // before the avatar is given up.
    if (offer.RequestAttempts >= MaxRequestAttempts) {
        Abandon(offer.AvatarId);
        return;
    }
    ++offer.RequestAttempts;
    offer.NextRequestAt = now + ResendSeconds;
    nextGlobalRequestAt = now + Config::RequestIntervalSeconds;
    clientManager.Broadcast(AvatarShareRequest{offer.AvatarId, offer.Sha256});
}

void AvatarShareClient::Abandon(const std::string& avatarId) {
    // Copied first: the id may live in the offer that goes.
    const std::string id = avatarId;
    // Ids are not taken out of this set again, so OnAnnounce ignores the avatar for the rest of
    // this client's life, even with a new digest.
    abandonedAvatars.insert(id);
    remoteOffers.erase(id);
}

bool AvatarShareClient::HasDownloadOf(const std::string& avatarId) const {
    return std::any_of(downloads.begin(), downloads.end(),
                       [&](const auto& entry) { return entry.second.AvatarId == avatarId; });
}

// Accepts only a transfer that matches an offer this client is waiting for. A file that has
// reached the cache meanwhile is reported as complete without any transfer.
void AvatarShareClient::OnDownloadBegin(const AvatarShareDownloadBegin& message) {
    if (disposed) return;
    cacheFolder.Use();
    const std::string transferId = message.TransferId.value_or("");
    const std::optional<std::string> digest = AvatarShareCache::NormalizeSha256(message.Sha256.value_or(""));
    if (!Config::ReceiveEnabled || !IsCleanId(message.AvatarId) || !digest ||
        !Config::IsValidSize(message.SizeBytes) ||
        message.TotalChunks != Config::ChunkCount(message.SizeBytes)) {
        SendAbort(transferId, "InvalidDownload");
        return;
    }
    const std::string& id = *message.AvatarId;
    if (auto it = downloads.find(transferId); it != downloads.end()) {
        DownloadState& running = it->second;
        // A repeated begin for a running download does not start it over: the acknowledgement asks
        // the host to go on from the first missing chunk.
        if (running.AvatarId == id && running.Sha256 == *digest && running.SizeBytes == message.SizeBytes) {
            running.LastProgressAt = Now();
            SendAck(transferId, running.NextChunkIndex, true);
        } else {
            SendAbort(transferId, "InvalidDownload");
        }
        return;
    }
    fs::path cached;
    if (AvatarShareCache::TryGetPath(*digest, cached, message.SizeBytes)) {
        RegisterReceived(id, *digest, cached);
        // The total as next index tells the host that no chunk is missing.
        SendAck(transferId, message.TotalChunks, false);
        // RegisterReceived returns early when the registration is refused and then keeps the
        // offer. Erasing it here stops Tick from requesting the file again.
        remoteOffers.erase(id);
        return;
    }
    auto wanted = remoteOffers.find(id);
    if (wanted == remoteOffers.end() || wanted->second.Sha256 != *digest ||
        wanted->second.SizeBytes != message.SizeBytes) {
        SendAbort(transferId, "InvalidDownload");
        return;
    }
    // One download per avatar: older ones are aborted and their temporary files deleted before the
    // new one starts.
    std::vector<std::string> replaced;
    for (const auto& [otherId, download] : downloads)
        if (download.AvatarId == id) replaced.push_back(otherId);
    for (const std::string& other : replaced) {
        SendAbort(other, "ReplacedDownload");
        CleanUpDownload(other);
    }
    DownloadState download;
    download.TransferId = transferId;
    download.AvatarId = id;
    download.Sha256 = *digest;
    download.SizeBytes = message.SizeBytes;
    download.TotalChunks = message.TotalChunks;
    download.LastProgressAt = Now();
    // Collects the reason from each step so that one exit below handles all failures. That exit
    // keeps the remote offer, so Tick can request the file again later.
    std::string failure;
    if (std::optional<fs::path> temp = AvatarShareCache::CreateTempPath()) {
        download.TempPath = *temp;
        std::error_code error;
        if (fs::exists(*temp, error)) {
            failure = "file exists: " + temp->string();
        } else {
            download.Stream.open(*temp, std::ios::binary | std::ios::out | std::ios::trunc);
            if (!download.Stream) failure = "cannot create " + temp->string();
        }
    } else {
        failure = "no cache folder";
    }
    if (!failure.empty()) {
        engine::Log::Warning("[AvatarShareClient] tmp作成失敗: {}", failure);
        if (!download.TempPath.empty()) AvatarShareCache::DeleteTempFile(download.TempPath);
        SendAbort(transferId, "CacheUnavailable");
        return;
    }
    // The remote offer stays as this download's record: its attempts still count if the download fails,
    // and announcements that repeat it neither request it again nor start it over.
    downloads.emplace(transferId, std::move(download));
}

// Takes chunks strictly in order. A duplicate and a gap are treated alike: the data is dropped and
// the host is asked to restart at the first missing chunk.
void AvatarShareClient::OnDownloadChunk(const AvatarShareDownloadChunk& message) {
    if (disposed) return;
    cacheFolder.Use();
    const std::string transferId = message.TransferId.value_or("");
    auto it = downloads.find(transferId);
    if (it == downloads.end()) return;
    DownloadState& download = it->second;
    if (message.ChunkIndex != download.NextChunkIndex) {
        SendAck(transferId, download.NextChunkIndex, true);
        return;
    }
    // Only the last chunk may be short: with chunks of 4 bytes and a file of 10, the expected
    // lengths are 4, 4 and 2.
    const int64_t expected =
        std::min<int64_t>(Config::ChunkSizeBytes, download.SizeBytes - download.ReceivedBytes);
    if (!message.Data || message.Data->empty() || static_cast<int64_t>(message.Data->size()) != expected) {
        // Abandon and SendAbort come before CleanUpDownload, which destroys the entry that
        // download refers to.
        Abandon(download.AvatarId);
        SendAbort(transferId, "InvalidChunk");
        CleanUpDownload(transferId);
        return;
    }
    download.Stream.write(reinterpret_cast<const char*>(message.Data->data()),
                          static_cast<std::streamsize>(message.Data->size()));
    if (!download.Stream) {
        engine::Log::Warning("[AvatarShareClient] download書込失敗: cannot write {}",
                             download.TempPath.string());
        Abandon(download.AvatarId);
        SendAbort(transferId, "CacheWriteFailed");
        CleanUpDownload(transferId);
        return;
    }
    download.ReceivedBytes += expected;
    ++download.NextChunkIndex;
    download.LastProgressAt = Now();
    download.Retries = 0;
    // The last chunk is acknowledged by CompleteDownload, after the file is stored. With an
    // interval of 4, the others are acknowledged when the next index is 4, 8, 12 and so on.
    if (download.NextChunkIndex >= download.TotalChunks)
        CompleteDownload(transferId);
    else if (download.NextChunkIndex % Config::AckIntervalChunks == 0)
        SendAck(transferId, download.NextChunkIndex, false);
}

void AvatarShareClient::CompleteDownload(const std::string& transferId) {
    auto it = downloads.find(transferId);
    if (it == downloads.end()) return;
    // Moved out of the map first, so that listeners raised by RegisterReceived no longer see this
    // avatar as downloading.
    DownloadState download = std::move(it->second);
    downloads.erase(it);
    // Closing writes out the buffered bytes, which have to be on disk before the file is checked
    // and stored.
    download.Stream.close();
    fs::path stored;
    if (download.ReceivedBytes == download.SizeBytes &&
        AvatarShareCache::CompleteTempFile(download.TempPath, download.Sha256, download.SizeBytes, stored)) {
        RegisterReceived(download.AvatarId, download.Sha256, stored);
        SendAck(transferId, download.TotalChunks, false);
        return;
    }
    AvatarShareCache::DeleteTempFile(download.TempPath);
    Abandon(download.AvatarId);
    SendAbort(transferId, "HashMismatch");
}

// Closes, forgets and deletes, in that order, because some platforms refuse to delete an open
// file. An unknown id does nothing, which OnDenied relies on. Whether the avatar is tried again is
// left to the caller.
void AvatarShareClient::CleanUpDownload(const std::string& transferId) {
    auto it = downloads.find(transferId);
    if (it == downloads.end()) return;
    it->second.Stream.close();
    const fs::path temp = it->second.TempPath;
    downloads.erase(it);
    AvatarShareCache::DeleteTempFile(temp);
}

// Ends the transfer, which may be an upload or a download, but does not give the avatar up: its
// next request is only put off, and the attempts already used still count.
void AvatarShareClient::OnDenied(const AvatarShareDenied& message) {
    if (disposed) return;
    cacheFolder.Use();
    const std::string transferId = message.TransferId.value_or("");
    if (!transferId.empty()) {
        if (auto it = uploads.find(transferId); it != uploads.end()) {
            it->second.Stream.close();
            uploads.erase(it);
        }
        CleanUpDownload(transferId);
    }
    const std::string id = message.AvatarId.value_or("");
    const std::string reason = message.Reason.value_or("");
    if (auto it = remoteOffers.find(id); it != remoteOffers.end())
        it->second.NextRequestAt =
            Now() + (reason == "RequestLimit" ? Config::RequestIntervalSeconds : ResendSeconds);
    // Both texts come from the network, so they are cleaned and shortened before they reach the
    // log.
    engine::Log::Warning("[AvatarShareClient] 転送拒否 avatar={} reason={}",
                         avatar::SanitizeForNetwork(id, AvatarIdUnits),
                         avatar::SanitizeForNetwork(reason, AvatarIdUnits));
}

// Makes a stored file usable under the avatar id. The id is read again after the offer is erased,
// so callers must not pass the string held inside that offer.
void AvatarShareClient::RegisterReceived(const std::string& avatarId, const std::string& sha256,
                                         const fs::path& path) {
    AvatarDescriptorPtr known = book.resolve(avatarId);
    // Compared before registering, since afterwards resolve may already return the new path.
    // Registering the same path again raises no event.
    const bool isNew = !known || fs::path(known->FilePath()) != path;
    if (!book.registerReceived(avatarId, path)) return;
    PinOnce(sha256);
    remoteOffers.erase(avatarId);
    if (isNew) AvatarAvailable.Raise(avatarId);
}

// Two avatars may share one file. A single pin per digest matches the single Unpin in Dispose.
void AvatarShareClient::PinOnce(const std::string& sha256) {
    if (pinnedReceivedHashes.insert(sha256).second) AvatarShareCache::Pin(sha256);
}

// next is the first chunk still missing; restart asks for everything from there to be sent again.
void AvatarShareClient::SendAck(const std::string& transferId, int32_t next, bool restart) {
    clientManager.Broadcast(AvatarShareAck{transferId, next, restart});
}

void AvatarShareClient::SendAbort(const std::string& transferId, const std::string& reason) {
    if (!transferId.empty()) clientManager.Broadcast(AvatarShareAbort{transferId, reason});
}

// Repeats unanswered offers, sends the requests that are due, then handles stalled uploads and
// downloads. Ids are gathered before acting because the actions erase entries from the same maps.
void AvatarShareClient::Tick(double now) {
    if (disposed) return;
    cacheFolder.Use();
    for (auto& [id, offer] : localOffers) {
        const bool uploading = std::any_of(uploads.begin(), uploads.end(),
                                           [&](const auto& u) { return u.second.AvatarId == id; });
        if (!announcedLocalAvatars.contains(id) && !uploading && now >= offer.NextOfferAt &&
            offer.OfferAttempts < MaxOfferSends)
            SendOffer(offer);
    }
    std::vector<std::string> due;
    for (const auto& [id, offer] : remoteOffers)
        if (!abandonedAvatars.contains(id) && !HasDownloadOf(id) && now >= offer.NextRequestAt)
            due.push_back(id);
    for (const std::string& id : due)
        if (auto it = remoteOffers.find(id); it != remoteOffers.end()) TryRequest(it->second, now);

    std::vector<std::string> stalled;
    for (const auto& [transferId, upload] : uploads)
        if (now - upload.LastProgressAt >= Config::NoProgressTimeoutSeconds) stalled.push_back(transferId);
    for (const std::string& transferId : stalled) {
        UploadState& upload = uploads.at(transferId);
        // With a limit of 3, three silent periods resend from the last acknowledged chunk and the
        // fourth aborts. OnUploadBegin resets the count, so only timeouts in a row add up.
        if (++upload.Retries <= Config::MaxRetries) {
            upload.NextChunkIndex = upload.AckedChunkIndex;
            upload.LastProgressAt = now;
            PumpUpload(transferId);
        } else {
            SendAbort(transferId, "UploadTimeout");
            upload.Stream.close();
            uploads.erase(transferId);
        }
    }
    stalled.clear();
    for (const auto& [transferId, download] : downloads)
        if (now - download.LastProgressAt >= Config::NoProgressTimeoutSeconds) stalled.push_back(transferId);
    for (const std::string& transferId : stalled) {
        DownloadState& download = downloads.at(transferId);
        // Same counting as for uploads, reset by each accepted chunk. Running out also abandons
        // the avatar, so it is not requested again.
        if (++download.Retries <= Config::MaxRetries) {
            download.LastProgressAt = now;
            SendAck(transferId, download.NextChunkIndex, true);
        } else {
            Abandon(download.AvatarId);
            SendAbort(transferId, "DownloadTimeout");
            CleanUpDownload(transferId);
        }
    }
}

// May run more than once, from the owner and from the destructor. The flag is set first so that a
// callback arriving during the teardown returns at once.
void AvatarShareClient::Dispose() {
    if (disposed) return;
    disposed = true;
    cacheFolder.Use();
    handlers.clear();
    // These events are static and outlive this object; a subscription left behind would call into
    // freed memory.
    PlayerAvatarSync::Spawned.Unsubscribe(spawnedSubscription);
    PlayerAvatarSync::Despawned.Unsubscribe(despawnedSubscription);
    for (auto& [avatar, entry] : observedAvatars)
        if (PlayerAvatarSync* live = entry.first.Get()) live->AvatarIdChanged.Unsubscribe(entry.second);
    for (auto& [id, upload] : uploads) upload.Stream.close();
    for (auto& [id, download] : downloads) {
        download.Stream.close();
        AvatarShareCache::DeleteTempFile(download.TempPath);
    }
    // The pins are released before Prune runs, so that it no longer finds this client's files
    // pinned.
    for (const std::string& digest : pinnedReceivedHashes) AvatarShareCache::Unpin(digest);
    uploads.clear();
    downloads.clear();
    observedAvatars.clear();
    pinnedReceivedHashes.clear();
    AvatarShareCache::Prune();
}

}  // namespace qz::network::avatarshare
