// A game frame loop beside a real service on a loopback port: a scene, the backend client configured for
// the service, and a plain player account for the calls to read and write.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "backend/IPlayerAccount.h"
#include "backend/PlayfabManager.h"
#include "engine/core/Task.h"
#include "tests/server/TestService.h"

namespace qz::testing {

// Runs frames (1/60 s of game time each, with a short real pause so that answers arrive) until `done`
// holds or `realSeconds` have passed. Returns whether it holds.
bool RunFramesUntil(const std::function<bool()>& done, double realSeconds = 15);

template <typename T>
T Await(const engine::Task<T>& task, double realSeconds = 15) {
    RunFramesUntil([&] { return task.IsDone(); }, realSeconds);
    if (!task.IsDone()) throw std::runtime_error("the task never completed");
    if constexpr (std::is_void_v<T>)
        task.Result();
    else
        return task.Result();
}

// Remembers what the calls ask of the application.
class TestAccount : public IPlayerAccount {
public:
    bool initialized = true;
    std::string deviceId = "test-device-0000000000000001";
    std::string savedId;
    std::string name = "Tester";
    std::string language = "en";
    int32_t worldMeatPending = 0;
    int64_t meatTotal = 0;
    bool hasRecord = true;
    bool needsResync = false;
    int saves = 0, resyncs = 0;
    bool loadingIcon = false;

    bool IsStartupDone() const override { return initialized; }
    std::string DeviceUniqueIdentifier() override { return deviceId; }
    std::string SavedLoginId() const override { return savedId; }
    void StoreLoginId(const std::string& id) override { savedId = id; }
    std::string GetNickName() const override { return name; }
    std::string GetTextOrFallback(int, std::string_view jpn, std::string_view eng, std::string_view chs,
                                  std::string_view cht) const override;
    std::string LanguageCode() const override { return language; }
    std::optional<MeatCounts> MeatRecord() override {
        if (!hasRecord) return std::nullopt;
        return MeatCounts{worldMeatPending, meatTotal};
    }
    void SetEnableLoadingIcon(bool show) override { loadingIcon = show; }
    void StartSave() override { ++saves; }
    bool NeedsResync() const override { return needsResync; }
    engine::Task<> ResyncAfterFailureAsync(engine::CancellationToken) override;
};

// A scene with the backend client on an object of its own, pointed at a real service.
class BackendWorld {
public:
    BackendWorld();
    ~BackendWorld();
    server::testing::TestService& Service() { return *service; }
    PlayfabManager& Manager() { return *manager; }
    TestAccount account;
    // Points the client at a port where nothing listens.
    static services::BackendClient::Options Unreachable();
    static services::BackendClient::Options ClientOptions(server::testing::TestService& service);

private:
    std::unique_ptr<server::testing::TestService> service;
    PlayfabManager* manager = nullptr;
};

}  // namespace qz::testing
