// What the program hands the application before its start-up: where its folders are, the save file's
// keys, what the player asked for on the command line, and how to reach the machine's window settings.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "shell/app/AdSettings.h"
#include "shell/save/SaveEncryption.h"

namespace qz {

struct AppEnvironment {
    std::filesystem::path dataFolder;   // the save file, the device id
    std::filesystem::path stateFolder;  // the crash log
    save::SaveEncryption encryption;
    bool verbose = false;      // log everything; otherwise warnings and errors only
    bool startedInVR = false;  // the headset presentation was asked for
    bool noAds = false;
    AdSettings ads;
    // The game's page in the store, opened by the review request; empty: there is none to open.
    std::string storePageUrl;
    // Where the backend is, for messages: "the built-in service" or "HOST:PORT".
    std::string backendDescription = "the built-in service";

    // The window's side of the settings; unset in tests.
    std::function<void(int framesPerSecond)> setTargetFrameRate;  // -1: the platform's own
    std::function<void(bool on)> setVSync;
    // Opens an address in the player's browser; false when it could not.
    std::function<bool(const std::string& url)> openUrl;
};

}  // namespace qz
