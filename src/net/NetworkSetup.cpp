/*
 * Builds the two scene objects that online play runs on and gives the start-up one login call. The
 * objects come first: the login goes through the NetworkManager instance and answers false when
 * there is none.
 */
#include "net/NetworkSetup.h"

#include "engine/replication/NetworkManager.h"
#include "net/Kolvaris.h"
#include "net/LobbyManager.h"
#include "net/NetworkManager.h"
#include "net/OnlinePlatform.h"
#include "net/QZLibAuthenticator.h"
#include "net/SessionManager.h"

namespace qz::network {

NetworkObjects CreateNetworkObjects() {
    NetworkObjects made;
    engine::Object& network = engine::Object::Create("NetworkManager");
    network.SetTag("GameController");
    network.KeepAcrossLoads();
    // This component builds its platform in OnCreated, but only from options already stored by
    // Configure; without them Platform() stays null.
    network.AddComponent<OnlinePlatformManager>();
    network.AddComponent<NetworkManager>();
    network.AddComponent<LobbyManager>();
    auto& sessions = network.AddComponent<SessionManager>();

    engine::Object& framework = engine::Object::Create("NetworkFramework");
    framework.KeepAcrossLoads();
    framework.AddComponent<Kolvaris>();
    framework.AddComponent<QZLibAuthenticator>();
    auto& manager = framework.AddComponent<engine::net::NetworkManager>();
    // Bound last, because the framework's manager does not exist yet when the session manager is
    // added.
    sessions.Initialize(&manager);
    made.network = &network;
    made.framework = &framework;
    return made;
}

// Both strings are taken by value so that the coroutine owns them across its wait.
engine::Task<bool> LoginWithDeviceAsync(std::string displayName, std::string lobbyBucketId) {
    NetworkManager* network = NetworkManager::Instance();
    if (!network) co_return false;
    engine::Ref<NetworkManager> keep(network);
    co_return co_await network->InitializeAsync({displayName, false, lobbyBucketId},
                                                std::make_shared<AuthProvider_DeviceId>(displayName),
                                                network->DestroyToken());
}

}  // namespace qz::network
