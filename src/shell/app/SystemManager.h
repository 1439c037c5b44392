// The application manager: one object that lives for the whole process and runs the start-up once,
// whichever scene asks first (every scene awaits CreateIfNeededAsync before its own set-up). It keeps
// what outlives a scene: the save data, the online selection and own seat, the typed room number and the
// player's server data; and it offers saving, the check-in with its retry and resync, the loading icon,
// the menu decide sound and the language-changed event.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/IPlayerAccount.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "foundation/core/SingletonComponent.h"
#include "foundation/save/SaveManager.h"
#include "shell/app/AppEnvironment.h"
#include "shell/app/NetDataCache.h"
#include "shell/data/SD_CommonData.h"
#include "shell/data/SD_GachaData.h"
#include "shell/save/SaveDataContainer.h"

namespace qz {

namespace input {
class VirtualMouse;
}
struct CheckInItem;

enum class OnlineMode {
    None = 0,
    Quick = 1,
    Friend_Host = 2,
    Friend_Client = 3,
    FreeMulti_Quick = 4,
    FreeMulti_Host = 5,
    FreeMulti_Client = 6,
};

enum class ScreenOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5
};

class SystemManager : public core::SingletonComponent<SystemManager>, public IPlayerAccount {
public:
    static constexpr const char* TemplateAddress = "SystemManager";
    static constexpr const char* NetworkLobbyBucketId = "Korvamel:v3";
    static inline const std::vector<int> RequiredTitleTextIds{100, 101, 102, 103, 104};

    // Before the start-up: the program's folders and options. Tests set their own.
    static void Configure(AppEnvironment environment);
    static const AppEnvironment& Environment();
    // Registers the manager's template and its data-file loaders; once, before the first scene.
    static void RegisterTemplate();

    // Runs the start-up once. Later callers await the same run; a failure is rethrown to every caller
    // and the next call starts again.
    static engine::Task<> CreateIfNeededAsync();
    static bool IsCreated() { return isInitialized; }
    static bool IsInitialized() { return isInitialized; }
    // The manager the start-up made, without a search; null before it.
    static SystemManager* Current() { return current.Get(); }
    // The settings of the running application's save, or none before it has one.
    static save::SettingsSaveData* CurrentSettings();
    // Forgets a finished start-up, the manager and its template, as a new process would; for tests.
    static void ResetForTests();

    static inline bool isCreated = false;
    static inline bool isInitialized = false;
    static inline std::string EncryptKey;
    static inline std::string EncryptIv;

    // ---- State that outlives a scene ----
    engine::Ref<input::VirtualMouse> virsualMouse;  // the flat game's pointer, in the template
    engine::Ref<engine::Object> objSaveing;         // the saving/loading icon; may be absent
    std::shared_ptr<const SD_CommonData> CommonData;
    std::shared_ptr<const SD_GachaData> GachaData;
    std::string OnlinePassword;
    bool IsDirtyInventory = false;
    OnlineMode onlineMode = OnlineMode::None;
    std::shared_ptr<save::SaveDataContainer> SaveData;
    save::SaveManager saveManager;
    engine::Event<> OnLanguageChanged;
    NetDataCache netDataCache;
    // Raised after a call outside a screen changed the cached server data (the title shows it anew).
    engine::Event<> OnServerDataChanged;

    uint32_t MyNetID() const { return myNetID; }
    void SetMyNetID(uint32_t id) { myNetID = id; }
    int32_t MySeatIndex() const { return mySeatIndex; }
    void SetMySeatIndex(int32_t index) { mySeatIndex = index; }

    void Initialize();
    engine::Task<> EnsureRuntimeTextDataAsync();
    static std::string DescribeAssetState(const void* asset);
    static void LogInvalidRuntimeDataReference(const std::string& name, const void* asset);

    // The online service's set-up; without an online layer installed the game goes on without online play.
    engine::Task<> EnsureNetworkInitializedAsync();
    engine::Task<bool> EnsureNetworkLoggedInAsync();
    // The online layer's login, installed by the program when it has one; true when logged in.
    static inline std::function<engine::Task<bool>(std::string displayName, std::string lobbyBucket)>
        networkLogin;

    // Reads the player's server data into the cache. Fails with CloudScriptFailedException and leaves the
    // cache as it was when the answer is not what the service sends.
    engine::Task<> CheckInAsync(engine::CancellationToken token);
    // The check-in's answer into the cache: the balance, the unlocked modes and the inventory, or a
    // CloudScriptFailedException with the cache as it was.
    static void ApplyCheckIn(const std::vector<CheckInItem>& list, NetDataCache& cache);
    // Until one succeeds, waiting 3, 6, 9 ... seconds, then 30 between attempts, on unscaled time.
    engine::Task<> CheckInWithRetryAsync(engine::CancellationToken token);
    engine::Task<> ResyncAfterFailureAsync(engine::CancellationToken token) override;

    // Sends meat points earned in a match at once, on this manager's lifetime, so that leaving the result
    // early loses none; the cache takes the new balance. None when the service did not take them.
    engine::Task<std::optional<int32_t>> SendEarnedMeatPointsAsync(int32_t points);
    // Sends the cached inventory as a purchase and takes the balance the service leaves. On a failure
    // other than a cancellation it logs `warning` and the failure's type and answers false: the caller
    // puts back what it changed, then reads the server's values again.
    engine::Task<bool> BuyInventoryAsync(std::string warning, engine::CancellationToken token);

    engine::Task<> SaveAsync();
    void SaveFormat();
    void SetEnableLoadingIcon(bool show) override;
    void PlayDecideSE();
    std::string GetNickName() const override;
    // The flat game's on-screen pointer.
    input::VirtualMouse* GetVirsualMouse() const;
    bool GetEffectiveFreeModeNotBurn() const;
    void InvokeLanguageChanged();

    // A desktop window keeps its shape; the choice is recorded, and while it is upright the game draws
    // in a centred 9:16 part of the window with dark bars beside it.
    engine::Task<> SetOrientationAsync(bool isLandscape);
    void SetOrientation(bool isLandscape);
    static ScreenOrientation Orientation() { return orientation; }

    // The frame rate the settings asked for: 60, 120, 240 or -1 for the platform's own.
    static int TargetFrameRate() { return targetFrameRate; }

    // ---- The account the backend calls use ----
    bool IsStartupDone() const override { return isInitialized; }
    std::string DeviceUniqueIdentifier() override;
    std::string SavedLoginId() const override;
    void StoreLoginId(const std::string& id) override;
    std::string GetTextOrFallback(int id, std::string_view jpn, std::string_view eng, std::string_view chs,
                                  std::string_view cht) const override;
    std::string LanguageCode() const override;
    std::optional<MeatCounts> MeatRecord() override;
    void StartSave() override;
    bool NeedsResync() const override { return netDataCache.NeedsResync; }

    // Seconds before check-in attempt `attempt` + 1 after `attempt` failed.
    static float CheckInRetryDelay(int attempt);

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    static engine::Task<> RunStartupAsync(engine::CompletionSource<> completion);
    // Gives the screen the shape of the recorded orientation.
    static void ShowOrientation();

    void ApplySettings();

    uint32_t myNetID = 0;
    int32_t mySeatIndex = 0;
    bool isNetworkLoginInProgress = false;
    bool networkConfigured = false;
    bool networkErrorsWatched = false;
    std::optional<std::string> deviceId;

    static inline std::optional<engine::CompletionSource<>> initializationCompletionSource;
    static inline engine::Ref<SystemManager> current;
    static inline ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    static inline bool landscapeAllowed = true;
    static inline int targetFrameRate = 60;
};

}  // namespace qz
