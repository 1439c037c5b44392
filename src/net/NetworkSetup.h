// The start-up's side of the online library: the objects it lives on, and the login the start-up runs.
// One network object, kept across scenes and tagged "GameController", carries the platform and the
// login, lobby and session managers; a second one carries the networked-object framework with the
// transport and the admission check, and the session manager is bound to it.
#pragma once

#include <string>

#include "engine/core/Task.h"
#include "engine/scene/Object.h"

namespace qz::network {

struct NetworkObjects {
    engine::Object* network = nullptr;
    engine::Object* framework = nullptr;
};

// Makes both objects. Configure the platform (OnlinePlatform::Configure) first.
NetworkObjects CreateNetworkObjects();

// Logs the player in with this installation's device credential; false when online play is not
// available (the reason is on NetworkManager's OnError).
engine::Task<bool> LoginWithDeviceAsync(std::string displayName, std::string lobbyBucketId);

}  // namespace qz::network
