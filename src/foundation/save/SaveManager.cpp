/*
 * Runs saves one at a time over a state object that each save also holds, so a save can go on
 * after the manager is gone. A save queues its encoder under a rising ticket, waits until no other
 * is writing, takes the encoder out, encodes and hands the bytes to the controller.
 * FinishBeforeExit empties the same queue, which tells the waiting saves that nothing is left for
 * them. Initialize must come before saves and loads.
 */
#include "foundation/save/SaveManager.h"

#include <stdexcept>

namespace qz::save {

SaveManager::~SaveManager() {
    // An exception that left a destructor would end the program, so it is logged instead.
    try {
        if (state->controller) state->controller->WaitForWrites();
    } catch (const std::exception& error) {
        engine::Log::Error("[SaveManager] {}", error.what());
    }
}

void SaveManager::Initialize(const std::string& mountName, const std::string& fileName,
                             std::shared_ptr<ISaveController> controller) {
    if (!controller) throw std::invalid_argument("the save store needs a controller");
    state->controller = std::move(controller);
    state->controller->Initialize(mountName, fileName);
}

std::string SaveManager::GetNickName() {
    return GetController().GetNickName();
}

ISaveController& SaveManager::GetController() {
    if (!state->controller) throw std::logic_error("the save store was used before Initialize");
    return *state->controller;
}

engine::Task<> SaveManager::RunSave(std::shared_ptr<State> state, Encoder encode) {
    if (!state->controller) throw std::logic_error("the save store was used before Initialize");
    uint64_t ticket = state->nextTicket++;
    // Several waiters may wake after the same write. No co_await stands between leaving this loop
    // and setting isSaving, so the next one to resume finds it true and waits again.
    state->waiting.emplace(ticket, std::move(encode));
    while (state->isSaving) co_await engine::WaitWhile([state] { return state->isSaving; });

    auto mine = state->waiting.find(ticket);
    if (mine == state->waiting.end()) co_return;  // written already by FinishBeforeExit
    Encoder encoder = std::move(mine->second);
    state->waiting.erase(mine);

    state->isSaving = true;
    // Clears the flag on an exception from the encoder or the controller too; otherwise later
    // saves would wait forever.
    struct Clear {
        State& state;
        ~Clear() { state.isSaving = false; }
    } clear{*state};
    engine::Log::Info("Save Async Start");
    std::vector<uint8_t> bytes = encoder();
    co_await state->controller->SaveAsync(std::move(bytes));
}

void SaveManager::FinishBeforeExit() {
    if (!state->controller) return;
    state->controller->WaitForWrites();
    if (state->waiting.empty()) return;
    // The map is ordered by ticket, so its last entry is the newest. With 4 being written and 5
    // and 6 waiting, only 6 is written here.
    Encoder newest = std::move(std::prev(state->waiting.end())->second);
    state->waiting.clear();
    state->controller->Save(newest());
}

void SaveManager::MoveAside(State& state, std::string_view why) {
    std::optional<std::filesystem::path> kept = state.controller->MoveAside("unreadable");
    if (kept)
        engine::Log::Error(
            "[SaveManager] The save file could not be read ({}); it was kept as {} and the game "
            "starts with new save data",
            why, kept->string());
    else
        engine::Log::Error(
            "[SaveManager] The save data could not be read ({}); the game starts with new save data", why);
}

}  // namespace qz::save
