// The host's side of avatar sharing. A player whose avatar comes from a file offers it; the host takes it
// in once per seat, checks it against its digest, keeps it in the share cache, announces it to every
// admitted client and serves it in chunks to whoever asks. All traffic passes through here: clients never
// talk to each other. Offers, requests and transfers are bounded (one offer a seat, three transfers at
// once, sixteen requests a connection at least a second apart), and no file error leaves a handler.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/replication/NetworkManager.h"
#include "online/messages/GameMessages.h"
#include "online/share/AvatarShareConfig.h"

namespace qz::network::avatarshare {

class AvatarShareServer {
public:
    // The seat of the connection that offers an avatar, or none (which makes every offer of it invalid).
    using SeatResolver =
        std::function<std::optional<int32_t>(int32_t connectionId, const std::string& avatarId)>;
    // The file on the host's own disk when the offering connection is the host's own client, else empty.
    using HostPathResolver = std::function<std::string(int32_t connectionId, const std::string& avatarId)>;

    struct OfferRecord {
        int32_t OwnerConnectionId = -1;
        int32_t SeatIndex = -1;
        std::string AvatarId, Sha256;
        int64_t SizeBytes = 0;
        int32_t TotalChunks = 0;
        std::filesystem::path CachePath;  // empty while the file is still coming in
        bool Available() const { return !CachePath.empty(); }
    };
    using OfferPtr = std::shared_ptr<OfferRecord>;

    AvatarShareServer(engine::net::ServerManager& server, SeatResolver resolveSeat,
                      HostPathResolver resolveHostLocalPath = {},
                      std::optional<std::filesystem::path> dataFolder = std::nullopt);
    ~AvatarShareServer();
    AvatarShareServer(const AvatarShareServer&) = delete;
    AvatarShareServer& operator=(const AvatarShareServer&) = delete;

    // Once a frame, on unscaled time: re-announcements and stalled transfers.
    void Tick(double now);
    // Every available avatar to a client just admitted, once its avatar and cursor are spawned.
    void SendAnnouncements(const engine::net::ConnectionPtr& connection);
    // A remote connection has stopped: its offers are withdrawn and its downloads end.
    void OnConnectionStopped(int32_t connectionId);
    int ActiveStreamCount() const { return static_cast<int>(uploads.size() + downloads.size()); }
    void Dispose();

    const std::map<std::string, OfferPtr>& OffersByAvatar() const { return offersByAvatar; }

private:
    struct UploadState {
        std::string TransferId;
        engine::net::ConnectionPtr Connection;
        OfferPtr Offer;
        std::filesystem::path TempPath;
        std::ofstream Stream;
        int32_t NextChunkIndex = 0, AllowedUntil = 0;
        int64_t ReceivedBytes = 0;
        double LastProgressAt = 0;
        int32_t Retries = 0;
    };
    struct DownloadState {
        std::string TransferId;
        engine::net::ConnectionPtr Connection;
        OfferPtr Offer;
        std::ifstream Stream;
        int32_t AckedChunkIndex = 0, NextChunkIndex = 0;
        double LastProgressAt = 0;
        int32_t Retries = 0;
    };
    struct RequestLimit {
        double LastRequestAt = -std::numeric_limits<double>::infinity();
        int32_t Count = 0;
    };

    void OnOffer(const engine::net::ConnectionPtr& from, const AvatarShareOffer& message);
    void OnRequest(const engine::net::ConnectionPtr& from, const AvatarShareRequest& message);
    void OnUploadChunk(const engine::net::ConnectionPtr& from, const AvatarShareUploadChunk& message);
    void OnAck(const engine::net::ConnectionPtr& from, const AvatarShareAck& message);
    void OnAbort(const engine::net::ConnectionPtr& from, const AvatarShareAbort& message);

    void AnswerRepeatedOffer(const OfferPtr& offer, const engine::net::ConnectionPtr& to);
    void MakeAvailable(const OfferPtr& offer, const std::filesystem::path& path);
    void SendUploadBegin(UploadState& upload, int32_t next, bool restart);
    void CompleteUpload(const std::string& transferId);
    void EndUpload(const std::string& transferId, const std::string& reason);
    void SendDownloadBegin(DownloadState& download);
    void PumpDownload(const std::string& transferId);
    void FinishDownload(const std::string& transferId);
    void RemoveOffer(const OfferPtr& offer, bool announce);
    void Announce(const OfferRecord& offer, bool removed, const engine::net::ConnectionPtr& to = nullptr);
    void Deny(const engine::net::ConnectionPtr& to, const std::string& transferId,
              const std::string& avatarId, const std::string& reason);
    static double Now();

    engine::net::ServerManager& serverManager;
    SeatResolver resolveSeat;
    HostPathResolver resolveHostLocalPath;
    ShareCacheFolder cacheFolder;
    std::map<std::string, OfferPtr> offersByAvatar;
    std::map<int32_t, OfferPtr> offersBySeat;
    std::map<std::string, UploadState> uploads;
    std::map<std::string, DownloadState> downloads;
    std::map<int32_t, RequestLimit> requestLimits;
    std::vector<engine::Subscription> handlers;
    double nextAnnounceAt = 0;
    bool disposed = false;
};

}  // namespace qz::network::avatarshare
