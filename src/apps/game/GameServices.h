// What the game needs before its first frame: its folders (and the lock that keeps a second copy off
// them), and its backend: the service built into the game, on this machine only, or a shared one named
// on the command line.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "apps/game/GameOptions.h"
#include "engine/desktop/DesktopPlatform.h"
#include "server/FolderLock.h"
#include "server/Service.h"
#include "services/BackendClient.h"
#include "shell/app/AppEnvironment.h"
#include "shell/app/DataFolders.h"

namespace qz::apps {

class GameServices {
public:
    // Throws std::runtime_error with a message for the player: the folders cannot be made, another copy
    // of the game uses them, the built-in service cannot start, or the server address is malformed.
    explicit GameServices(const GameOptions& options);
    ~GameServices();

    const DataFolders& Folders() const { return folders; }
    const services::BackendClient::Options& Backend() const { return backend; }
    // "the built-in service" or the address given.
    const std::string& BackendDescription() const { return description; }
    server::Service* Embedded() const { return embedded.get(); }

    // HOST:PORT into its parts; none when it is not of that form.
    static std::optional<std::pair<std::string, uint16_t>> ParseAddress(const std::string& text);

private:
    DataFolders folders;
    std::optional<server::FolderLock> lock;
    std::unique_ptr<server::Service> embedded;
    services::BackendClient::Options backend;
    std::string description;
};

// The application's view of the options, the folders and the window (none when there is no window).
AppEnvironment MakeEnvironment(const GameOptions& options, const GameServices& services,
                               engine::desktop::DesktopPlatform* platform);

// Before the first scene: the resource manager, the backend client's address, the application's
// environment and its manager's template.
void StartApplication(const GameOptions& options, const GameServices& services,
                      engine::desktop::DesktopPlatform* platform);
// Starts the application's start-up, which the scenes await too.
void BeginStartup();
// Whether that start-up has finished (logged in and checked in).
bool StartupDone();
// After the last frame: lets the save under way reach the disk.
void FinishApplication();

}  // namespace qz::apps
