// The save file on a desktop: "<data folder>/<file name>.sav", written whole through a temporary file
// and read whole, both on a background thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "foundation/save/ISaveController.h"

namespace qz::save {

class SaveController_Standalone final : public ISaveController {
public:
    explicit SaveController_Standalone(std::filesystem::path dataFolder);
    ~SaveController_Standalone() override;

    // Built anew on every use.
    std::filesystem::path FILE_PATH() const;

    // Keeps the file name; the mount name means nothing here.
    void Initialize(const std::string& mountName, const std::string& fileName) override;
    engine::Task<> SaveAsync(std::vector<uint8_t> bytes) override;
    engine::Task<std::optional<std::vector<uint8_t>>> LoadAsync() override;
    // "USER_" and a number from 1000 to 9998, drawn anew each time.
    std::string GetNickName() override;

    void Save(std::span<const uint8_t> bytes) override;
    void WaitForWrites() override;
    std::optional<std::filesystem::path> MoveAside(std::string_view reason) override;

private:
    // Writes under way on the background threads; shared with them so that it outlives this object.
    struct Writes {
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
    };

    std::filesystem::path dataFolder;
    std::string fileName;
    std::shared_ptr<Writes> writes = std::make_shared<Writes>();
};

}  // namespace qz::save
