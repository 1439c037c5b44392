/*
 * Settles which backend the game talks to, then wires the application to it. GameServices locks
 * the data folder and either starts a service inside the process or records the remote address.
 * StartApplication passes that backend, the folders and the options to the systems that need them,
 * so a GameServices must exist first. BeginStartup then launches the asynchronous start,
 * StartupDone is there to poll, and FinishApplication completes saving before exit.
 */
#include "apps/game/GameServices.h"

#include <fmt/format.h>

#include <charconv>
#include <random>
#include <stdexcept>

#include "apps/game/MatchBridge.h"
#include "backend/PlayfabManager.h"
#include "content/vr/TableVR.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/desktop/OpenUrl.h"
#include "foundation/core/ResourceManager.h"
#include "net/NetworkManager.h"
#include "net/NetworkSetup.h"
#include "net/OnlinePlatform.h"
#include "online/avatars/AvatarShareCache.h"
#include "online/table/OnlineTable.h"
#include "services/protocol/CertificatePin.h"
#include "shell/app/DeviceIdentity.h"
#include "shell/app/SystemManager.h"
#include "vr/hands/throwing/MeatThrowController.h"

namespace qz::apps {

// Splits at the last colon, so an IPv6 host keeps its own: "[::1]:7000" gives "::1" and 7000.
// Brackets are dropped only as a pair.
std::optional<std::pair<std::string, uint16_t>> GameServices::ParseAddress(const std::string& text) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
    std::string host = text.substr(0, colon);
    if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    unsigned port = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, port);
    // The whole tail must be a number from 1 to 65535: "70x" stops before the end, and "-1" does
    // not parse as unsigned. The host is tested again because "[]:80" is empty once its brackets
    // are gone.
    if (error != std::errc() || end != last || port == 0 || port > 65535 || host.empty()) return std::nullopt;
    return std::pair{host, static_cast<uint16_t>(port)};
}

GameServices::GameServices(const GameOptions& options) {
    folders = DataFolders::Resolve(options.dataDir);
    folders.Create();
    std::string error;
    // Taken before the built-in service opens its store in this same folder, so a second copy
    // stops here instead of sharing the files.
    lock = server::FolderLock::TryTake(folders.data, error, "korvamel.lock");
    if (!lock)
        throw std::runtime_error(fmt::format(
            "another copy of Korvamel is using {}; close it first, or give this one another --data-dir",
            folders.data.string()));

    if (options.server.empty()) {
        server::ServiceOptions service;
        service.address = "127.0.0.1";
        service.dataDir = folders.data;
        service.assetsDir = engine::Assets::Root();
        embedded = std::make_unique<server::Service>(std::move(service));
        embedded->Start();
        backend.host = "127.0.0.1";
        // No port was chosen above, so it is read back once the service has started.
        backend.port = embedded->Port();
        // The client gets the pin of the certificate this very service presents; a remote server
        // gets a known-servers file instead.
        backend.pin = services::protocol::PublicKeyPin(embedded->CertificatePem()).value_or("");
        description = "the built-in service";
        engine::Log::Info("The built-in service listens on 127.0.0.1:{}", backend.port);
        return;
    }
    std::optional<std::pair<std::string, uint16_t>> address = ParseAddress(options.server);
    if (!address) throw std::runtime_error(fmt::format("--server {} is not HOST:PORT", options.server));
    backend.host = address->first;
    backend.port = address->second;
    backend.knownServers = folders.data / "known-servers";
    description = options.server;
}

GameServices::~GameServices() {
    // Only the built-in service needs stopping. Members are destroyed after this body, so the
    // folder lock is still held while it stops.
    if (embedded) embedded->Stop();
}

AppEnvironment MakeEnvironment(const GameOptions& options, const GameServices& services,
                               engine::desktop::DesktopPlatform* platform) {
    AppEnvironment environment;
    environment.dataFolder = services.Folders().data;
    environment.stateFolder = services.Folders().state;
    // Without a key on the command line, the environment keeps its own default encryption.
    if (!options.saveKey.empty()) environment.encryption = {options.saveKey, options.saveIv};
    environment.verbose = options.verbose;
    environment.startedInVR = options.vr || options.vrSim;
    environment.noAds = options.noAds;
    environment.backendDescription = services.BackendDescription();
    // --vr-sim plays in a window, so it still gets both hooks. They capture the raw pointer, so
    // the platform must outlive every call to them. Without a platform they stay unset.
    if (platform && !options.vr) {  // in the headset its runtime sets the pace
        environment.setTargetFrameRate = [platform](int rate) {
            // Negative rates become 0: -1 is passed on as 0, 60 as 60.
            platform->SetFrameRateLimit(rate > 0 ? rate : 0);
        };
        environment.setVSync = [platform](bool on) { platform->SetVSync(on); };
    }
    environment.openUrl = [](const std::string& url) { return engine::desktop::OpenUrl(url); };
    return environment;
}

void StartApplication(const GameOptions& options, const GameServices& services,
                      engine::desktop::DesktopPlatform* platform) {
    core::ResourceManager::Initialize();
    // Each start draws its own numbers (room numbers, first names): from the same seed two hosts would
    // open the same room.
    engine::Random::Shared().Seed((static_cast<uint64_t>(std::random_device{}()) << 32) ^
                                  std::random_device{}());
    PlayfabManager::Configure(services.Backend());
    AppEnvironment environment = MakeEnvironment(options, services, platform);
    // In a headset every grilling table is dressed for it: the same scenes, with hands in the room.
    if (environment.startedInVR) content::UseHeadsetTables();
    // A host flies the throws of its headset guests, whether it plays in a headset itself or not.
    vr::MeatThrowController::RegisterNetworkLauncher();
    // The environment is moved away here, so anything that reads it, like the headset check above,
    // must come earlier.
    SystemManager::Configure(std::move(environment));
    SystemManager::RegisterTemplate();
    InstallMatchServices();
    OnlineTable::Install();

    // Online play: the lobbies and the relay of the same service, with this installation's credential.
    std::filesystem::path dataFolder = services.Folders().data;
    // Shared avatar files are kept under the same folder.
    network::avatarshare::AvatarShareCache::SetDataFolder(dataFolder);
    // The credential is loaded or created when the callback runs, not here. The callback holds its
    // own copy of the folder path, so it does not depend on the services object.
    network::OnlinePlatform::Configure(
        {services.Backend(), [dataFolder] { return DeviceIdentity::LoadOrCreate(dataFolder); }});
    // Network objects are made at the first login rather than at startup; later logins find them
    // and go straight to the device login.
    SystemManager::networkLogin = [](std::string displayName, std::string bucket) -> engine::Task<bool> {
        // Once per application: they are kept across scenes, and go only with the application.
        if (network::NetworkManager::IsEmpty()) network::CreateNetworkObjects();
        engine::Log::Info("[SystemManager] Auth provider: AuthProvider_DeviceId");
        return network::LoginWithDeviceAsync(std::move(displayName), std::move(bucket));
    };
}

void BeginStartup() {
    // Nobody awaits this task, so the caller learns of its end through StartupDone.
    SystemManager::CreateIfNeededAsync().Forget();
}

bool StartupDone() {
    return SystemManager::IsInitialized();
}

void FinishApplication() {
    // Quitting before the system manager exists is fine: there is then nothing to finish.
    if (SystemManager* system = SystemManager::Current()) system->saveManager.FinishBeforeExit();
}

}  // namespace qz::apps
