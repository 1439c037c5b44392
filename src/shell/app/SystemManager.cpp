/*
 * Builds the application object from a template, carries it through start-up and then serves the
 * running game's save, account and server-data calls. CreateIfNeededAsync lets one start-up run
 * and has concurrent callers await its result, while RunStartupAsync does the work in a fixed
 * order: template, save system, texts, save file, settings, online login, backend login, check-in.
 * That order matters because later steps read what earlier ones stored, such as the player name
 * from the save or the encryption keys. Server answers go into netDataCache, which the check-in
 * replaces as a whole and the meat point calls update with the balance the service returns. Online
 * login failures are logged and tolerated, whereas the check-in is repeated until it succeeds or
 * is cancelled.
 */
#include "shell/app/SystemManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "backend/PlayfabManager.h"
#include "backend/PlayfabManagerEx.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/ScreenArea.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "foundation/core/ResourceManager.h"
#include "foundation/input/InputManager.h"
#include "foundation/input/VirtualMouse.h"
#include "foundation/save/SaveController_Standalone.h"
#include "net/NetworkException.h"
#include "net/NetworkManager.h"
#include "shell/app/ADManager.h"
#include "shell/app/AppOverlays.h"
#include "shell/app/AppServices.h"
#include "shell/app/CrashReporter.h"
#include "shell/app/DeviceIdentity.h"
#include "shell/app/PerformanceGovernor.h"
#include "shell/app/PlatformBootstrap.h"
#include "shell/collection/AtlasManagerKM.h"
#include "shell/sound/SoundManager.h"
#include "shell/text/GameLocalization.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"
#include "shell/title/TitleLog.h"
#include "shell/util/GameUtils.h"

namespace qz {
namespace {

using engine::Log::Error;
using engine::Log::Info;
using engine::Log::Warning;

// Function-local, so the environment exists from its first use, whatever the order in which static
// objects are set up. Environment() hands out a reference to this one object, so a later Configure
// changes what holders of that reference read.
AppEnvironment& EnvironmentStore() {
    static AppEnvironment environment;
    return environment;
}

// Gives log lines a short, stable name for a failure. Anything not listed falls through to
// "Exception"; a std::invalid_argument, for example, is logged as "FormatException".
std::string TypeName(const std::exception& error) {
    if (dynamic_cast<const CloudScriptFailedException*>(&error)) return "CloudScriptFailedException";
    if (dynamic_cast<const MeatPointSyncException*>(&error)) return "MeatPointSyncException";
    if (dynamic_cast<const std::overflow_error*>(&error)) return "OverflowException";
    if (dynamic_cast<const std::invalid_argument*>(&error)) return "FormatException";
    return "Exception";
}

// Turns one check-in item back into JSON so that PlayfabManagerEx::ToInt32 can convert it whatever
// kind it arrived as.
nlohmann::json ToJson(const CheckInItem& item) {
    switch (item.kind) {
        case CheckInItem::Kind::Integer: return item.integer;
        case CheckInItem::Kind::Real: return item.real;
        case CheckInItem::Kind::Text: return item.text;
        // With exceptions switched off, text that is not JSON gives a discarded value here instead
        // of a throw.
        case CheckInItem::Kind::Other: return nlohmann::json::parse(item.text, nullptr, false);
    }
    // Reached when the kind is none of the enumerators; the result is a JSON null.
    return nullptr;
}

}  // namespace

// Null until a manager, its save and the settings inside it all exist. The pointer leads into the
// current save container, so fetch it anew instead of keeping it: SaveFormat and the start-up's
// load put another container in place.
save::SettingsSaveData* SystemManager::CurrentSettings() {
    SystemManager* system = Current();
    return system && system->SaveData && system->SaveData->settings ? &*system->SaveData->settings : nullptr;
}

void SystemManager::Configure(AppEnvironment environment) {
    EnvironmentStore() = std::move(environment);
}

const AppEnvironment& SystemManager::Environment() {
    return EnvironmentStore();
}

void SystemManager::RegisterTemplate() {
    TextSetting::RegisterFonts();
    // The pointer shows the chosen pair of chopsticks, closed while pressed; item 0 until the start-up
    // has read the settings.
    input::VirtualMouse::CursorSprite = [](bool isPress) -> const engine::Sprite* {
        const save::SettingsSaveData* settings = isInitialized ? CurrentSettings() : nullptr;
        const int id = settings ? settings->chopStickId : 0;
        return isPress ? GameUtils::GetSpriteClick(id) : GameUtils::GetSpriteNeutral(id);
    };
    // The lambda runs when the template is instantiated, not here. Initialize and ApplySettings
    // later look up the input and sound managers on this same root object, so those components
    // must stay on it.
    engine::Template::Register(TemplateAddress, [](engine::Object* parent) -> engine::Object& {
        engine::Object& root = engine::Object::Create("SystemManager", parent);
        root.SetTag("GameController");
        engine::Object& icon = MakeLoadingIcon(root);
        SystemManager& manager = root.AddComponent<SystemManager>();
        manager.objSaveing = engine::Ref<engine::Object>(&icon);
        input::VirtualMouse& pointer = MakeVirtualMouse(root);
        manager.virsualMouse = engine::Ref<input::VirtualMouse>(pointer);
        // In the headset the hands point; the window keeps the system's pointer.
        if (Environment().startedInVR) pointer.GetObject().SetActive(false);
        // The data tables are read while the object is being built, so they are in place before
        // the start-up checks them in EnsureRuntimeTextDataAsync.
        std::filesystem::path data = engine::Assets::Root() / "data";
        manager.CommonData = std::make_shared<SD_CommonData>(SD_CommonData::Load(data / "CommonData.json"));
        manager.GachaData = std::make_shared<SD_GachaData>(SD_GachaData::Load(data / "GachaData.json"));
        root.AddComponent<input::InputManager>();
        root.AddComponent<PlayfabManager>();
        root.AddComponent<SoundManager>().seList = SoundManager::LoadEffectClips();
        root.AddComponent<mobile::ad::ADManager>();
        root.AddComponent<AchievementManager>();
        root.AddComponent<DebugManager>();
        return root;
    });
}

// Makes the object reachable in two ways: Current() for the application and
// IPlayerAccount::Current() for the backend calls.
void SystemManager::OnCreated() {
    current = engine::Ref<SystemManager>(this);
    IPlayerAccount::SetCurrent(this);
}

// The account is cleared only if it is still this manager, so that destroying an old one does not
// unregister a successor.
void SystemManager::OnDestroyed() {
    if (IPlayerAccount::Current() == this) IPlayerAccount::SetCurrent(nullptr);
    SingletonComponent::OnDestroyed();
}

void SystemManager::ResetForTests() {
    // Without its template a later table in the process starts on its own, as outside the application.
    engine::Assets::Unregister(TemplateAddress);
    isCreated = false;
    isInitialized = false;
    initializationCompletionSource.reset();
    current = {};
    IPlayerAccount::SetCurrent(nullptr);
    orientation = ScreenOrientation::LandscapeLeft;
    // Has to follow the assignment above, because ShowOrientation reads the recorded orientation.
    ShowOrientation();
    landscapeAllowed = true;
    PlayfabManagerEx::ResetForTests();
    GameLocalization::ResetState();
}

// Three cases: finished returns at once, running awaits the shared completion, and otherwise a new
// run begins. isCreated means a run has begun, isInitialized that it has succeeded.
engine::Task<> SystemManager::CreateIfNeededAsync() {
    if (isInitialized) co_return;
    if (isCreated) {
        if (initializationCompletionSource) co_await initializationCompletionSource->GetTask();
        co_return;
    }
    // Set before the run starts, so that a call made during the start-up joins it instead of
    // building a second manager.
    isCreated = true;
    engine::CompletionSource<> completion;
    // Stored before the run starts, so that a second caller finds it. This caller awaits its own
    // copy, which stays tied to this run even if a failure is followed by a new attempt that
    // replaces the stored one.
    initializationCompletionSource = completion;
    RunStartupAsync(completion).Forget();
    co_await completion.GetTask();
}

// Started with Forget, so no caller awaits the task itself; the outcome, good or bad, reaches the
// callers through `completion`.
engine::Task<> SystemManager::RunStartupAsync(engine::CompletionSource<> completion) {
    try {
        const AppEnvironment& environment = Environment();
        if (!environment.verbose) engine::Log::SetFilter(engine::LogLevel::Warning);
        // The keys must be set before the save file is loaded below; SaveAsync later writes with
        // the same pair.
        EncryptKey = environment.encryption.key;
        EncryptIv = environment.encryption.iv;

        core::ResourceManager* resources = core::ResourceManager::Instance();
        if (!resources) throw std::runtime_error("[SystemManager] the resource manager does not exist");
        engine::Object* made = co_await resources->InstantiateStaticAsync(TemplateAddress);
        if (!made)
            throw std::runtime_error("[SystemManager] the template \"SystemManager\" could not be loaded");
        // Keeps the manager alive when scenes change, since the save and the server data live in
        // it.
        resources->SetDontDestroy(*made);
        // The common sprites (the pointer's among them) are served from the start.
        if (!AtlasManagerKM::Instance())
            engine::Object::Create("AtlasManager").AddComponent<AtlasManagerKM>();
        SystemManager* self = made->GetComponent<SystemManager>();
        if (!self) throw std::runtime_error("[SystemManager] the template holds no SystemManager");
        // A checked reference, because the object may be destroyed while the load below is
        // suspended and `self` would then dangle.
        engine::Ref<SystemManager> manager(self);

        // Gives saveManager its names and its controller, so it has to come before the load.
        self->Initialize();
        co_await self->EnsureRuntimeTextDataAsync();
        PlatformBootstrap::Configure();

        std::shared_ptr<save::SaveDataContainer> loaded =
            co_await self->saveManager.LoadKeepingUnreadableAsync<save::SaveDataContainer>(EncryptKey,
                                                                                           EncryptIv);
        if (!manager) throw engine::OperationCancelled();
        self->SaveData = loaded;
        // A load that yields no container leads to a freshly formatted one, so SaveData is not
        // null from here on.
        if (!self->SaveData) self->SaveFormat();
        // A readable file may still lack a name or an avatar: fill in whatever is missing.
        self->SaveData->EnsureInitialized();
        // Dereferences the settings without a check and therefore relies on EnsureInitialized
        // having run.
        self->ApplySettings();

        // Comes after the load because the login passes on the player name from the settings.
        co_await self->EnsureNetworkInitializedAsync();
        MobilePerformanceGovernor::Install();
        EnvironmentLightingRefresher::Install();
        AndroidBackReceiver::Install();
        self->SetEnableLoadingIcon(true);
        CrashReporter::Start(environment.stateFolder);

        // Tied to the manager's object: destroying it cancels the login and ends the check-in
        // loop, which has no limit on attempts.
        engine::CancellationToken token = made->DestroyToken();
        PlayfabManager* playfab = PlayfabManager::Instance();
        (void)co_await PlayfabManagerEx::LoginAsync(playfab, token);
        // The login's result is discarded, so a cancellation is looked for explicitly before the
        // check-in begins.
        if (token.IsCancelled()) throw engine::OperationCancelled();
        // Returns only after a successful check-in, so the start-up stays here, icon showing,
        // while the service cannot be reached.
        co_await self->CheckInWithRetryAsync(token);

        self->SetEnableLoadingIcon(false);
        self->SetOrientation(true);
        // Must precede the cursor update below: the CursorSprite function uses the saved
        // chopsticks only once this is true, and would otherwise draw item 0.
        isInitialized = true;
        if (input::VirtualMouse* mouse = engine::World::FindFirst<input::VirtualMouse>())
            mouse->UpdateCursor(false);
        completion.TrySetResult();
    } catch (...) {
        // Reset before the exception is passed on, because a waiting caller may resume at once and
        // call CreateIfNeededAsync again; it must then find the way open for a new run.
        isCreated = false;
        completion.TrySetException(std::current_exception());
    }
}

void SystemManager::Initialize() {
    Info("SaveManager Initialize");
    saveManager.Initialize("Korvamelo", "User", PlatformBootstrap::CreateSaveController());
    if (input::InputManager* input = GetObject().GetComponent<input::InputManager>())
        input->Initialize(PlatformBootstrap::CreateInputController());
}

// The text is also the test in LogInvalidRuntimeDataReference, which compares it with "valid";
// change both together.
std::string SystemManager::DescribeAssetState(const void* asset) {
    return asset ? "valid" : "managed-null";
}

// Only logs: a missing table does not stop the start-up here.
void SystemManager::LogInvalidRuntimeDataReference(const std::string& name, const void* asset) {
    std::string state = DescribeAssetState(asset);
    if (state != "valid") Error("[SystemManager] {} serialized reference is {}.", name, state);
}

engine::Task<> SystemManager::EnsureRuntimeTextDataAsync() {
    LogInvalidRuntimeDataReference("CommonData", CommonData.get());
    LogInvalidRuntimeDataReference("GachaData", GachaData.get());
    co_await GameLocalization::InitializeAsync(RequiredTitleTextIds);
}

// Needs SaveData and its settings to exist. The environment's display hooks are optional, and the
// frame rate is recorded for TargetFrameRate() even when no hook is set.
void SystemManager::ApplySettings() {
    const save::SettingsSaveData& settings = *SaveData->settings;
    GameLocalization::ApplySelectedLocale(settings.language);
    if (SoundManager* sound = GetObject().GetComponent<SoundManager>())
        sound->ChangeVolume(settings.soundVolumeCoef);
    targetFrameRate = settings.targetFramerate;
    const AppEnvironment& environment = Environment();
    if (environment.setTargetFrameRate) environment.setTargetFrameRate(settings.targetFramerate);
    // The setting is stored as "off" while the hook takes "on", hence the negation: isVSyncOff
    // true calls setVSync(false).
    if (environment.setVSync) environment.setVSync(!settings.isVSyncOff);
}

namespace {

// The code's number is the index into the table, so the names must keep the order of the enum;
// code 3 gives "ConnectLoginFailed". The cast to size_t turns a negative code into a huge index,
// which also ends in "Unknown".
const char* NetworkErrorName(network::NetworkErrorCode code) {
    static constexpr const char* Names[] = {"Unknown",
                                            "EosInitializeFailed",
                                            "AuthCredentialsUnavailable",
                                            "ConnectLoginFailed",
                                            "ConnectUserCreationFailed",
                                            "SteamNotAvailable",
                                            "SteamTicketFailed",
                                            "LobbyCreateFailed",
                                            "LobbySearchFailed",
                                            "LobbyJoinFailed",
                                            "NoLobbyFound",
                                            "LobbyLeaveFailed",
                                            "NotInLobby",
                                            "LobbyAttributeUpdateFailed",
                                            "LobbyKickFailed",
                                            "SessionStartTimeout",
                                            "SessionStopTimeout",
                                            "SceneOperationTimeout"};
    const auto index = static_cast<size_t>(code);
    return index < std::size(Names) ? Names[index] : "Unknown";
}

// IsEmpty is asked first here and in ProductUserId, so Instance() is not used before the online
// layer has made its manager.
bool NetworkLoggedIn() {
    return !network::NetworkManager::IsEmpty() && network::NetworkManager::Instance()->IsLoggedIn();
}

std::string ProductUserId() {
    if (network::NetworkManager::IsEmpty()) return {};
    return network::NetworkManager::Instance()->ProductUserId().value_or("");
}

}  // namespace

// Ends normally whether or not the login worked, so the game can go on without online play. Only a
// cancellation is deliberately passed on, which ends the start-up.
engine::Task<> SystemManager::EnsureNetworkInitializedAsync() {
    // Set even when the login fails or none is installed. EnsureNetworkLoggedInAsync refuses to
    // try until this first attempt has begun.
    networkConfigured = true;
    bool loggedIn = false;
    if (networkLogin) {
        try {
            engine::Task<bool> login = networkLogin(GetNickName(), NetworkLobbyBucketId);
            // The login has made the online managers; every failure they report from now on is logged.
            if (!network::NetworkManager::IsEmpty() && !networkErrorsWatched) {
                // Guards against a second subscription, which would log each error twice if this
                // method ran again.
                networkErrorsWatched = true;
                network::NetworkManager::Instance()->OnError().Subscribe(
                    this, [](const network::NetworkException& error) {
                        Error("[SystemManager] Network初期化エラー: {} {}", NetworkErrorName(error.Code()),
                              error.what());
                    });
            }
            // Awaited after the subscription, so that errors reported while the login is still
            // under way are logged too.
            loggedIn = co_await login;
        } catch (const engine::OperationCancelled&) {
            throw;
        } catch (const std::exception& error) {
            Error("[SystemManager] Network初期化エラー: {}", error.what());
        }
    }
    if (!loggedIn)
        Error("[SystemManager] EOS Login failed. オンライン機能は利用できません。");
    else
        Info("[SystemManager] EOS Login succeeded. PUID={}", ProductUserId());
}

// Logs in again on demand after the start-up. It answers false without trying when there is no
// login to call or no network manager, and true at once when already logged in.
engine::Task<bool> SystemManager::EnsureNetworkLoggedInAsync() {
    if (!networkConfigured || !networkLogin || network::NetworkManager::IsEmpty()) co_return false;
    if (NetworkLoggedIn()) co_return true;
    if (isNetworkLoginInProgress) {
        // One login at a time: the later caller takes the first one's outcome.
        co_await engine::WaitWhile([this] { return isNetworkLoginInProgress; }, DestroyToken());
        // Asks the network manager for its present state, as the first caller's result is not
        // stored anywhere.
        co_return NetworkLoggedIn();
    }
    // No await lies between the check above and this line, so a second caller on the same thread
    // cannot slip in between.
    isNetworkLoginInProgress = true;
    bool ok = false;
    try {
        ok = co_await networkLogin(GetNickName(), NetworkLobbyBucketId);
    } catch (const std::exception& error) {
        Error("[SystemManager] {}", error.what());
    }
    // Placed after the catch, so that a login that threw a standard exception also releases the
    // waiting callers and allows another try.
    isNetworkLoginInProgress = false;
    if (ok)
        Info("[SystemManager] EOS 再ログイン成功. PUID={}", ProductUserId());
    else
        Error("[SystemManager] EOS 再ログインに失敗しました。オンライン機能は利用できません。");
    co_return ok;
}

engine::Task<> SystemManager::CheckInAsync(engine::CancellationToken token) {
    std::vector<CheckInItem> list =
        co_await PlayfabManagerEx::CheckInAsync(PlayfabManager::Instance(), token);
    ApplyCheckIn(list, netDataCache);
}

// Works in two stages: everything is converted into locals first, and the cache is written only
// when all of it is valid. Keep new checks above the first write to `cache`, or a bad answer would
// leave it half updated.
void SystemManager::ApplyCheckIn(const std::vector<CheckInItem>& list, NetDataCache& cache) {
    int32_t balance = 0;
    int32_t flags = 0;
    std::optional<InventoryData> inventory;
    try {
        // At least three items are needed, balance, flags and inventory text, in that order. Two
        // items fail on size, three with a number in last place fail on kind, and further items
        // are ignored.
        if (list.size() <= 2 || list[2].kind != CheckInItem::Kind::Text)
            throw std::invalid_argument("unexpected shape");
        nlohmann::json first = ToJson(list[0]);
        nlohmann::json second = ToJson(list[1]);
        balance = PlayfabManagerEx::ToInt32(&first);
        flags = PlayfabManagerEx::ToInt32(&second);
        inventory = InventoryData::FromJson(list[2].text);
    } catch (const std::exception& error) {
        // Conversion and shape failures alike leave as one exception type, so callers need to know
        // only that one; the original message is kept behind the prefix.
        throw CloudScriptFailedException(std::string("check_in: ") + error.what());
    }
    // Both parts must be present, because the branch below dereferences them.
    if (!inventory || !inventory->inventory || !inventory->collection_slots)
        throw CloudScriptFailedException("check_in: inventory is incomplete");
    cache.meatPoint = balance;
    cache.unlockFlags = static_cast<UnlockFlags>(flags);
    std::optional<InventoryData>& cached = cache.inventoryData;
    if (!cached || !cached->inventory || !cached->collection_slots) {
        // With no complete inventory cached, the new one is taken whole. Otherwise the contents
        // are assigned into the existing parts, so code that refers to those parts sees the new
        // values.
        cached = std::move(inventory);
    } else {
        *cached->inventory = std::move(*inventory->inventory);
        *cached->collection_slots = std::move(*inventory->collection_slots);
    }
    // This ends the state that ResyncAfterFailureAsync begins; it comes last, once the cache
    // matches the server again.
    cache.NeedsResync = false;
}

// Grows by 3 seconds an attempt and is capped: attempt 4 gives 12, attempt 10 gives 30, and
// attempt 11 would give 33 but stays at 30.
float SystemManager::CheckInRetryDelay(int attempt) {
    return static_cast<float>(std::min(3 * attempt, 30));
}

// Left in two ways: by a successful check-in, or by an exception such as the cancellation that is
// passed on.
engine::Task<> SystemManager::CheckInWithRetryAsync(engine::CancellationToken token) {
    int attempt = 0;
    for (;;) {
        ++attempt;
        std::string failure;
        try {
            co_await CheckInAsync(token);
            co_return;
        } catch (const engine::OperationCancelled&) {
            throw;
        } catch (const std::exception& error) {
            failure = TypeName(error);
            Warning("[CheckIn] failed (attempt {}): {}", attempt, failure);
            CrashReporter::Log(fmt::format("check_in failed (attempt {}): {}", attempt, failure));
            // Name the place and the reason, so that a player waiting at the splash can act.
            PlayfabManager* playfab = PlayfabManager::Instance();
            // The backend's own last message is preferred; the exception's text serves when that
            // is empty or there is no PlayfabManager.
            std::string reason = playfab && !playfab->LastError().message.empty()
                                     ? playfab->LastError().message
                                     : std::string(error.what());
            std::string address = playfab ? playfab->Address() : std::string("?");
            // Avoids naming the same place twice: a description equal to the address is printed
            // once, anything else as "description at address".
            std::string where = Environment().backendDescription == address
                                    ? address
                                    : Environment().backendDescription + " at " + address;
            Error("[CheckIn] {}: {}", where, reason);
        }
        SetEnableLoadingIcon(true);
        // The wait stands outside the handler because C++ does not allow co_await inside a catch
        // block. Unscaled time keeps it running when game time is slowed or paused.
        co_await engine::Delay(CheckInRetryDelay(attempt), engine::Clock::Unscaled, token);
    }
}

// Makes a single attempt, unlike the start-up's loop, and swallows an ordinary failure.
engine::Task<> SystemManager::ResyncAfterFailureAsync(engine::CancellationToken token) {
    // Raised before the attempt and lowered only by a successful ApplyCheckIn, so after a failure
    // or a cancellation NeedsResync() still reports that the cache is out of date.
    netDataCache.NeedsResync = true;
    try {
        co_await CheckInAsync(token);
    } catch (const engine::OperationCancelled&) {
        throw;
    } catch (const std::exception& error) {
        Warning("[CheckIn] resync failed: {}", TypeName(error));
    }
}

engine::Task<std::optional<int32_t>> SystemManager::SendEarnedMeatPointsAsync(int32_t points) {
    // Zero or negative points never reach the service; the caller gets the same empty answer as
    // for a failed call.
    if (points <= 0) co_return std::nullopt;
    try {
        auto [balance, change] =
            co_await PlayfabManagerEx::AddMeatPointAsync(PlayfabManager::Instance(), points, DestroyToken());
        (void)change;
        // The service's balance replaces the cached one, with no local addition, so the cache also
        // picks up changes made elsewhere. It is stored before the event so that listeners read
        // the new value.
        netDataCache.meatPoint = balance;
        OnServerDataChanged.Raise();
        co_return balance;
    } catch (const engine::OperationCancelled&) {
        throw;
    } catch (const std::exception& error) {
        Warning("[SystemManager] the earned meat points were not added: {}", error.what());
        co_return std::nullopt;
    }
}

// Sends the inventory as it stands in the cache, so the caller changes the cache first and then
// calls this. Without a cached inventory it answers false and logs nothing.
engine::Task<bool> SystemManager::BuyInventoryAsync(std::string warning, engine::CancellationToken token) {
    if (!netDataCache.inventoryData) co_return false;
    try {
        // Assigned only when the call succeeds; on a failure the cached balance keeps its old
        // value, while the caller's inventory change remains until the caller undoes it.
        netDataCache.meatPoint = co_await PlayfabManagerEx::UpdateInventory(
            PlayfabManager::Instance(), *netDataCache.inventoryData, true, token);
        co_return true;
    } catch (const engine::OperationCancelled&) {
        throw;
    } catch (const std::exception& error) {
        Warning("{}{}", warning, ErrorTypeName(error));
        co_return false;
    }
}

// The failure is held back until the icon is hidden again and then rethrown, so a failed save does
// not leave the icon showing.
engine::Task<> SystemManager::SaveAsync() {
    SetEnableLoadingIcon(true);
    std::exception_ptr failure;
    try {
        co_await saveManager.SaveAsync(SaveData, EncryptKey, EncryptIv);
    } catch (...) {
        failure = std::current_exception();
    }
    SetEnableLoadingIcon(false);
    if (failure) std::rethrow_exception(failure);
}

// For callers that cannot await: the save runs on its own and its outcome is not returned to them.
// Does nothing before a save exists.
void SystemManager::StartSave() {
    if (SaveData) SaveAsync().Forget();
}

// Puts a new container in place instead of clearing the old one, so anyone still holding the
// earlier shared pointer keeps the old data.
void SystemManager::SaveFormat() {
    SaveData = std::make_shared<save::SaveDataContainer>();
    SaveData->Format();
}

// Calls are not counted: the latest one decides whether the icon shows.
void SystemManager::SetEnableLoadingIcon(bool show) {
    if (engine::Object* icon = objSaveing.Get()) icon->SetActive(show);
}

void SystemManager::PlayDecideSE() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SE_ID::ButtonSizzling, 1, 0, false);
}

input::VirtualMouse* SystemManager::GetVirsualMouse() const {
    return virsualMouse.Get();
}

// Empty both when there is no save yet and when the save holds no name; callers cannot tell the
// two apart.
std::string SystemManager::GetNickName() const {
    if (!SaveData || !SaveData->settings) return {};
    return SaveData->settings->playerName.value_or("");
}

// The three FreeMulti modes answer false whatever the player has saved. Other modes, None
// included, follow the saved setting, and without a save the answer is false.
bool SystemManager::GetEffectiveFreeModeNotBurn() const {
    if (onlineMode == OnlineMode::FreeMulti_Quick || onlineMode == OnlineMode::FreeMulti_Host ||
        onlineMode == OnlineMode::FreeMulti_Client)
        return false;
    return SaveData && SaveData->settings && SaveData->settings->isEnableFreeModeNotBurn;
}

// The locale is switched before the event is raised, so that listeners who fetch their texts again
// get the new language.
void SystemManager::InvokeLanguageChanged() {
    if (SaveData && SaveData->settings) GameLocalization::ApplySelectedLocale(SaveData->settings->language);
    OnLanguageChanged.Raise();
}

// Changes the orientation only when it is of the other kind: asking for landscape turns Portrait
// into LandscapeLeft but leaves LandscapeRight as it is. AutoRotation matches neither test and
// stays.
engine::Task<> SystemManager::SetOrientationAsync(bool isLandscape) {
    engine::CancellationToken token = DestroyToken();
    if (isLandscape &&
        (orientation == ScreenOrientation::Portrait || orientation == ScreenOrientation::PortraitUpsideDown))
        orientation = ScreenOrientation::LandscapeLeft;
    if (!isLandscape &&
        (orientation == ScreenOrientation::LandscapeLeft || orientation == ScreenOrientation::LandscapeRight))
        orientation = ScreenOrientation::Portrait;
    ShowOrientation();
    co_await engine::Delay(0.1f, token);
    landscapeAllowed = isLandscape;
}

void SystemManager::ShowOrientation() {
    // A desktop window keeps its shape: an upright layout gets an upright 9:16 part of it.
    const bool upright =
        orientation == ScreenOrientation::Portrait || orientation == ScreenOrientation::PortraitUpsideDown;
    // Upright sets a width-to-height ratio of 9/16 = 0.5625; an empty value lifts the restriction.
    // AutoRotation counts as not upright.
    engine::ScreenArea::SetAspect(upright ? std::optional<float>(9.0f / 16.0f) : std::nullopt);
}

void SystemManager::SetOrientation(bool isLandscape) {
    SetOrientationAsync(isLandscape).Forget();
}

// Read or created on the first call and then kept for the manager's lifetime, so later calls do
// not go back to the data folder.
std::string SystemManager::DeviceUniqueIdentifier() {
    if (!deviceId) deviceId = DeviceIdentity::LoadOrCreate(Environment().dataFolder);
    return *deviceId;
}

std::string SystemManager::SavedLoginId() const {
    if (!SaveData || !SaveData->settings) return {};
    return SaveData->settings->uuid.value_or("");
}

// Changes the save in memory only; the file follows with the next save. Without settings the id is
// dropped silently.
void SystemManager::StoreLoginId(const std::string& id) {
    if (SaveData && SaveData->settings) SaveData->settings->uuid = id;
}

std::string SystemManager::GetTextOrFallback(int id, std::string_view jpn, std::string_view eng,
                                             std::string_view chs, std::string_view cht) const {
    return TextUtils::GetTextOrFallback(id, jpn, eng, chs, cht);
}

// Language 10 stands in until the save's settings exist, so the backend calls get a code even
// during the start-up.
std::string SystemManager::LanguageCode() const {
    int language = SaveData && SaveData->settings ? SaveData->settings->language : 10;
    return std::string(GameLocalization::CodeFor(language));
}

// An empty result means there is no record yet, which differs from a record whose counts are zero.
// The pending count goes first and the total second, in the order MeatCounts takes them.
std::optional<IPlayerAccount::MeatCounts> SystemManager::MeatRecord() {
    if (!SaveData || !SaveData->record) return std::nullopt;
    return MeatCounts{SaveData->record->world_meat_pending, SaveData->record->meat_total};
}

}  // namespace qz
