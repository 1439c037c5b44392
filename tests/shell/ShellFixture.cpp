#include "tests/shell/ShellFixture.h"

#include <cstdlib>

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

LogLines::LogLines() {
    listener = engine::Log::AddListener(
        [this](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
}

LogLines::~LogLines() {
    engine::Log::RemoveListener(listener);
}

bool LogLines::Contains(std::string_view part) const {
    return Count(part) > 0;
}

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
    if (withService) {
        StartService();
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
    server::testing::TestServiceOptions options;
    options.port = client.port;
    service =
        std::make_unique<server::testing::TestService>(folder.Path() / "service", serviceClock, options);
}

void ShellWorld::Prepare() {
    engine::FrameLoop::Shutdown();
    engine::Time::Reset();
    engine::Log::SetConsole(false);
    engine::Log::SetFilter(engine::LogLevel::Info);
    SystemManager::ResetForTests();
    PlayfabManager::Configure(client);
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
    TearDownApplication();
    engine::Log::SetConsole(true);
    engine::Log::SetFilter(engine::LogLevel::Info);
}

}  // namespace qz::testing
