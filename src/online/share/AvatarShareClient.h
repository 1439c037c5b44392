// A client's side of avatar sharing. It offers the local player's avatar file to the host and uploads it
// when asked; it hears from the host which other avatars exist, asks for those it lacks (at most three
// times, a second apart across avatars, ten apart for one), downloads them into the share cache, and
// registers them once their size and digest match what was announced. With receiving switched off it
// still offers its own and ignores everyone else's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/replication/NetworkManager.h"
#include "online/avatars/AvatarRegistry.h"
#include "online/messages/GameMessages.h"
#include "online/share/AvatarShareConfig.h"

namespace qz {
class PlayerAvatarSync;
}

namespace qz::network::avatarshare {

class AvatarShareClient {
public:
    // What this client knows of avatars: the avatar registry, unless a test table gives each of its
    // in-process players a book of their own.
    struct AvatarBook {
        std::function<avatar::AvatarDescriptorPtr(std::string_view avatarId)> resolve;
        std::function<bool(std::string_view avatarId, const std::filesystem::path& cachePath)>
            registerReceived;
        std::function<std::vector<avatar::AvatarDescriptorPtr>()> mods;
    };

    struct LocalOffer {
        std::string AvatarId, Sha256;
        std::filesystem::path FilePath;
        int64_t SizeBytes = 0;
        int32_t TotalChunks = 0;
        double NextOfferAt = 0;
        int32_t OfferAttempts = 0;
    };
    struct RemoteOffer {
        std::string AvatarId, Sha256;
        int64_t SizeBytes = 0;
        double NextRequestAt = 0;
        int32_t RequestAttempts = 0;
    };

    static constexpr int32_t MaxOfferSends = 3;
    static constexpr int32_t MaxRequestAttempts = 3;
    static constexpr double ResendSeconds = 10.0;  // between two offers, or two requests, of one avatar

    // Raised when an avatar someone shared has been registered under a new file.
    static inline engine::Event<std::string> AvatarAvailable;

    explicit AvatarShareClient(engine::net::NetworkManager& network, AvatarBook book = {},
                               std::optional<std::filesystem::path> dataFolder = std::nullopt);
    ~AvatarShareClient();
    AvatarShareClient(const AvatarShareClient&) = delete;
    AvatarShareClient& operator=(const AvatarShareClient&) = delete;

    void Tick(double now);
    void Dispose();

    const std::map<std::string, LocalOffer>& LocalOffers() const { return localOffers; }
    const std::map<std::string, RemoteOffer>& RemoteOffers() const { return remoteOffers; }
    const std::set<std::string>& AbandonedAvatars() const { return abandonedAvatars; }
    const std::set<std::string>& AnnouncedLocalAvatars() const { return announcedLocalAvatars; }
    size_t DownloadCount() const { return downloads.size(); }

private:
    struct UploadState {
        std::string TransferId;
        std::string AvatarId;
        std::ifstream Stream;
        int32_t AckedChunkIndex = 0, NextChunkIndex = 0;
        double LastProgressAt = 0;
        int32_t Retries = 0;
    };
    struct DownloadState {
        std::string TransferId, AvatarId, Sha256;
        int64_t SizeBytes = 0;
        int32_t TotalChunks = 0;
        std::filesystem::path TempPath;
        std::ofstream Stream;
        int32_t NextChunkIndex = 0;
        int64_t ReceivedBytes = 0;
        double LastProgressAt = 0;
        int32_t Retries = 0;
    };

    void Follow(PlayerAvatarSync& avatar);
    void Unfollow(PlayerAvatarSync& avatar);
    bool IsOurs(const PlayerAvatarSync& avatar) const;
    void TryOffer(PlayerAvatarSync& avatar);
    void SendOffer(LocalOffer& offer);

    void OnUploadBegin(const AvatarShareUploadBegin& message);
    void PumpUpload(const std::string& transferId);
    void OnAnnounce(const AvatarShareAnnounce& message);
    void TryRequest(RemoteOffer& offer, double now);
    void Abandon(const std::string& avatarId);
    void OnDownloadBegin(const AvatarShareDownloadBegin& message);
    void OnDownloadChunk(const AvatarShareDownloadChunk& message);
    void CompleteDownload(const std::string& transferId);
    void CleanUpDownload(const std::string& transferId);
    bool HasDownloadOf(const std::string& avatarId) const;
    void OnDenied(const AvatarShareDenied& message);
    void RegisterReceived(const std::string& avatarId, const std::string& sha256,
                          const std::filesystem::path& path);
    void PinOnce(const std::string& sha256);
    void SendAck(const std::string& transferId, int32_t next, bool restart);
    void SendAbort(const std::string& transferId, const std::string& reason);
    static double Now();

    engine::net::NetworkManager& network;
    engine::net::ClientManager& clientManager;
    AvatarBook book;
    ShareCacheFolder cacheFolder;
    std::map<std::string, LocalOffer> localOffers;
    std::map<std::string, UploadState> uploads;
    std::map<std::string, RemoteOffer> remoteOffers;
    std::map<std::string, DownloadState> downloads;
    std::map<PlayerAvatarSync*, std::pair<engine::Ref<PlayerAvatarSync>, int>> observedAvatars;
    std::set<std::string> pinnedReceivedHashes, abandonedAvatars, announcedLocalAvatars;
    std::vector<engine::Subscription> handlers;
    int spawnedSubscription = 0, despawnedSubscription = 0;
    double nextGlobalRequestAt = 0;
    bool disposed = false;
};

}  // namespace qz::network::avatarshare
