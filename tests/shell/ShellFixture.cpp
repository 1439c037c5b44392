/*
 * Builds and ends the application inside a test process. A ShellWorld lays out its folders, picks
 * a port, starts the service if asked and then has Prepare set up the managers and a first scene.
 * EndApplication is the way back: it waits for saves, stops the frame loop and clears the
 * managers, which are static and would otherwise leak into the next world. Restart is the two in
 * turn, with folders and service left as they are.
 */
#include "tests/shell/ShellFixture.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <string_view>
#include <thread>

#include "backend/PlayfabManager.h"
#include "backend/PlayfabManagerEx.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "foundation/core/ResourceManager.h"
#include "foundation/input/InputManager.h"
#include "foundation/platform/PlatformServices.h"
#include "shell/app/ADManager.h"
#include "shell/app/AppServices.h"
#include "shell/app/CrashReporter.h"
#include "shell/app/PlatformBootstrap.h"
#include "shell/sound/SoundManager.h"

namespace qz::testing {

namespace {

// A loopback port below the range from which the system gives ports to outgoing connections and to
// listeners that ask for any port. While a world's service is stopped, no connection of a test running
// beside it can take its port; only another world's draw can, and that one then draws again.
uint16_t QuietPort() {
    // Seeded once per process, so that test programs running side by side draw different ports.
    static std::mt19937 random(std::random_device{}());
    return static_cast<uint16_t>(std::uniform_int_distribution<int>(20000, 32000)(random));
}

// Recognises the error by its text. If that wording changed, Serve would give up on the first
// taken port instead of trying again.
bool PortTaken(const std::exception& error) {
    return std::string_view(error.what()).find("already in use") != std::string_view::npos;
}

}  // namespace

LogLines::LogLines() {
    // The listener holds `this`, so the object must stay where it was made until the destructor
    // removes it. Lines are copied, as the view is only lent for the call.
    listener = engine::Log::AddListener(
        [this](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
}

LogLines::~LogLines() {
    engine::Log::RemoveListener(listener);
}

bool LogLines::Contains(std::string_view part) const {
    return Count(part) > 0;
}

// Counts lines, not occurrences: a line that holds the part twice adds one.
size_t LogLines::Count(std::string_view part) const {
    size_t n = 0;
    for (const std::string& line : lines) n += line.find(part) != std::string::npos;
    return n;
}

ShellWorld::ShellWorld(bool withService, std::string language) {
    ::setenv("LC_ALL", language.c_str(), 1);
    data = folder.Path() / "data";
    state = folder.Path() / "state";
    client = BackendWorld::Unreachable();
    // Drawn even without a service, so that the client has a fixed port on which StartService can
    // listen later.
    client.port = QuietPort();
    if (withService) {
        Serve(true);
        // Taken only after Serve, which may have moved to another port.
        client = BackendWorld::ClientOptions(*service);
    }
    Prepare();
}

ShellWorld::ShellWorld(services::BackendClient::Options server, std::string language) {
    ::setenv("LC_ALL", language.c_str(), 1);
    data = folder.Path() / "data";
    state = folder.Path() / "state";
    client = std::move(server);
    Prepare();
}

void ShellWorld::StartService() {
    Serve(false);
}

// StopService has to come before a new start: the new service is built before the assignment lets
// an old one go, and both would want the same port. Errors other than a taken port are passed on
// at once.
void ShellWorld::Serve(bool anyPort) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        server::testing::TestServiceOptions options;
        options.port = client.port;
        try {
            service = std::make_unique<server::testing::TestService>(folder.Path() / "service", serviceClock,
                                                                     options);
            return;
        } catch (const std::exception& error) {
            if (!PortTaken(error) || std::chrono::steady_clock::now() > deadline) throw;
        }
        // Before the client knows the port another will do; after, the port comes free again.
        if (anyPort)
            client.port = QuietPort();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void ShellWorld::Prepare() {
    engine::FrameLoop::Shutdown();
    engine::Time::Reset();
    engine::Log::SetConsole(false);
    engine::Log::SetFilter(engine::LogLevel::Info);
    SystemManager::ResetForTests();
    PlayfabManager::Configure(client);
    // Changes that a test made through Environment() are dropped here, so they do not outlast a
    // Restart. The callbacks below hold `this`.
    environment = {};
    environment.dataFolder = data;
    environment.stateFolder = state;
    environment.verbose = true;
    environment.backendDescription = "the test service";
    environment.setTargetFrameRate = [this](int rate) { frameRateApplied = rate; };
    environment.setVSync = [this](bool on) { vsyncApplied = on; };
    SystemManager::Configure(environment);
    SystemManager::RegisterTemplate();
    engine::SceneManager::Register("Logo", [](engine::Scene&) {});
    engine::SceneManager::Load("Logo");
    engine::FrameLoop::RunFrame(1.0 / 60);
    core::ResourceManager::Initialize();
}

void ShellWorld::TearDownApplication() {
    EndApplication();
}

void EndApplication() {
    // Let every save and its completion, which comes back through the frame loop, finish first.
    if (SystemManager* system = SystemManager::Current()) {
        RunFramesUntil([system] { return !system->saveManager.IsSaving(); }, 10);
        system->saveManager.FinishBeforeExit();
    }
    for (int i = 0; i < 3; ++i) engine::FrameLoop::RunFrame(1.0 / 60);
    engine::FrameLoop::Shutdown();
    CrashReporter::Stop();
    EnvironmentLightingRefresher::ResetInstalled();
    PlatformBootstrap::ResetForTests();
    // Null services replace the registered ones, so that nothing keeps using the managers cleared
    // below.
    platform::PlatformServices::Register(std::make_shared<platform::NullAdService>(), nullptr,
                                         std::make_shared<platform::NullStoreReviewService>());
    SystemManager::ClearInstance();
    PlayfabManager::ClearInstance();
    SoundManager::ClearInstance();
    core::ResourceManager::ClearInstance();
    input::InputManager::ClearInstance();
    mobile::ad::ADManager::ClearInstance();
    AchievementManager::ClearInstance();
    SystemManager::ResetForTests();
}

void ShellWorld::Restart() {
    TearDownApplication();
    Prepare();
}

ShellWorld::~ShellWorld() {
    // Runs while the service and the folder still exist, because the last saves may need both.
    TearDownApplication();
    engine::Log::SetConsole(true);
    engine::Log::SetFilter(engine::LogLevel::Info);
}

}  // namespace qz::testing
