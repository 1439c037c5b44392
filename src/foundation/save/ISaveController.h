// Where the save store keeps its bytes. The platform set-up picks the controller; on desktops it is one
// file in the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Task.h"

namespace qz::save {

class ISaveController {
public:
    virtual ~ISaveController() = default;

    virtual void Initialize(const std::string& mountName, const std::string& fileName) = 0;
    // Stores the bytes as the whole content; the writing runs off the main thread.
    virtual engine::Task<> SaveAsync(std::vector<uint8_t> bytes) = 0;
    // The whole stored content, or nothing when there is none.
    virtual engine::Task<std::optional<std::vector<uint8_t>>> LoadAsync() = 0;
    // A default nickname from the storage platform.
    virtual std::string GetNickName() = 0;

    // Stores the bytes before returning, on the calling thread: for the last save at exit.
    virtual void Save(std::span<const uint8_t> bytes) = 0;
    // Blocks until every write already handed to the background has finished.
    virtual void WaitForWrites() = 0;
    // Keeps the stored content under a new name, out of the way of the next save, and returns that name;
    // nothing when nothing is stored.
    virtual std::optional<std::filesystem::path> MoveAside(std::string_view reason) = 0;
};

}  // namespace qz::save
