// The save store: keeps one record of the game's save data in the controller's storage. A save
// serialises the record when its turn comes, encrypts it when a key is given and hands the bytes to the
// controller; saves run one at a time, in turn. A load runs the chain backwards.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "foundation/save/ISaveController.h"
#include "foundation/save/SaveCodec.h"

namespace qz::save {

class SaveManager {
public:
    SaveManager() = default;
    SaveManager(const SaveManager&) = delete;
    SaveManager& operator=(const SaveManager&) = delete;
    // Lets a write under way reach the disk first.
    ~SaveManager();

    void Initialize(const std::string& mountName, const std::string& fileName,
                    std::shared_ptr<ISaveController> controller);

    // Writes the record as it is when this save's turn comes, so that changes made while it waited are
    // written too. Fails with the serialisation, encryption or write error.
    template <typename P>
        requires SaveRecord<std::remove_const_t<P>>
    engine::Task<> SaveAsync(std::shared_ptr<P> saveData, std::string key, std::string iv) {
        return RunSave(state, [saveData, key, iv] { return EncodeSave(*saveData, key, iv); });
    }

    // The stored record, or null when nothing is stored or the content is not save data (logged). A file
    // that cannot be decrypted fails the load with SaveCryptoError.
    template <SaveRecord T>
    engine::Task<std::shared_ptr<T>> LoadAsync(std::string key, std::string iv) {
        return TakeData(LoadWithStatusAsync<T>(std::move(key), std::move(iv)));
    }
    // The same, telling why nothing came back.
    template <SaveRecord T>
    engine::Task<SaveLoadResult<T>> LoadWithStatusAsync(std::string key, std::string iv) {
        return RunLoad<T>(state, std::move(key), std::move(iv));
    }
    // For the start-up: a file that cannot be decrypted or decoded is moved aside under a new name (an
    // error names it) and null comes back, so that the game goes on with new data and the old file is
    // kept. Read errors still fail the load.
    template <SaveRecord T>
    engine::Task<std::shared_ptr<T>> LoadKeepingUnreadableAsync(std::string key, std::string iv) {
        return RunLoadKeepingUnreadable<T>(state, std::move(key), std::move(iv));
    }

    std::string GetNickName();
    ISaveController& GetController();
    bool IsSaving() const { return state->isSaving; }

    // For the exit: blocks until the write under way is on the disk, then writes the newest save that is
    // still waiting for its turn, so that nothing asked for is lost. Waiting saves then end without
    // writing.
    void FinishBeforeExit();

private:
    using Encoder = std::function<std::vector<uint8_t>()>;

    // Shared with the running saves, which may outlive the manager.
    struct State {
        std::shared_ptr<ISaveController> controller;
        bool isSaving = false;
        uint64_t nextTicket = 0;
        std::map<uint64_t, Encoder> waiting;
    };

    static engine::Task<> RunSave(std::shared_ptr<State> state, Encoder encode);
    static void MoveAside(State& state, std::string_view why);

    template <typename T>
    static engine::Task<std::shared_ptr<T>> TakeData(engine::Task<SaveLoadResult<T>> load) {
        co_return (co_await load).data;
    }

    template <typename T>
    static engine::Task<SaveLoadResult<T>> RunLoad(std::shared_ptr<State> state, std::string key,
                                                   std::string iv) {
        std::optional<std::vector<uint8_t>> stored = co_await state->controller->LoadAsync();
        co_return DecodeSave<T>(stored, key, iv);
    }

    template <typename T>
    static engine::Task<std::shared_ptr<T>> RunLoadKeepingUnreadable(std::shared_ptr<State> state,
                                                                     std::string key, std::string iv) {
        std::optional<std::vector<uint8_t>> stored = co_await state->controller->LoadAsync();
        std::string failure;
        try {
            SaveLoadResult<T> result = DecodeSave<T>(stored, key, iv);
            if (result.status != SaveLoadStatus::Unreadable) co_return result.data;
            failure = "not save data: " + result.problem;
        } catch (const SaveCryptoError& error) {
            failure = error.what();
        }
        MoveAside(*state, failure);
        co_return nullptr;
    }

    std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace qz::save
