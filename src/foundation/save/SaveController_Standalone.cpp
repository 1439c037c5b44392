/*
 * Turns the folder and the name kept by Initialize into a path, and passes whole-file work on that
 * path to the save file functions. Background writes are counted in a record shared with their
 * workers, and a blocking save, a move aside and the destructor wait for that count to reach zero.
 * A load does not wait: a replacement ends in a rename, so it reads the old content or the new.
 */
#include "foundation/save/SaveController_Standalone.h"

#include <fmt/format.h>

#include "engine/core/Random.h"
#include "foundation/save/SaveFile.h"

namespace qz::save {

SaveController_Standalone::SaveController_Standalone(std::filesystem::path dataFolder)
    : dataFolder(std::move(dataFolder)) {}

SaveController_Standalone::~SaveController_Standalone() {
    WaitForWrites();
}

std::filesystem::path SaveController_Standalone::FILE_PATH() const {
    return dataFolder / (fileName + ".sav");
}

void SaveController_Standalone::Initialize(const std::string&, const std::string& name) {
    fileName = name;
}

engine::Task<> SaveController_Standalone::SaveAsync(std::vector<uint8_t> bytes) {
    std::filesystem::path path = FILE_PATH();
    std::shared_ptr<Writes> tracker = writes;
    {
        // Counted before the job is handed over, so that a WaitForWrites called in between does
        // not return early.
        std::lock_guard lock(tracker->mutex);
        ++tracker->running;
    }
    // Only copies go to the worker, so the write finishes even if this controller is gone by then.
    co_await engine::RunInBackground([path, tracker, bytes = std::move(bytes)] {
        // Lowers the count even when ReplaceFileContent throws; otherwise WaitForWrites would
        // block forever.
        struct Done {
            Writes& writes;
            ~Done() {
                std::lock_guard lock(writes.mutex);
                if (--writes.running == 0) writes.idle.notify_all();
            }
        } done{*tracker};
        ReplaceFileContent(path, bytes);
    });
}

engine::Task<std::optional<std::vector<uint8_t>>> SaveController_Standalone::LoadAsync() {
    std::filesystem::path path = FILE_PATH();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) co_return std::nullopt;
    co_return co_await engine::RunInBackground([path] { return ReadFileContent(path); });
}

std::string SaveController_Standalone::GetNickName() {
    return fmt::format("USER_{}", engine::Random::Shared().Range(1000, 9999));
}

void SaveController_Standalone::Save(std::span<const uint8_t> bytes) {
    WaitForWrites();  // an older write still under way must not land after this one
    ReplaceFileContent(FILE_PATH(), bytes);
}

void SaveController_Standalone::WaitForWrites() {
    std::unique_lock lock(writes->mutex);
    writes->idle.wait(lock, [this] { return writes->running == 0; });
}

std::optional<std::filesystem::path> SaveController_Standalone::MoveAside(std::string_view reason) {
    // A write that ended after the move would put a file back under the old name.
    WaitForWrites();
    return MoveFileAside(FILE_PATH(), reason);
}

}  // namespace qz::save
