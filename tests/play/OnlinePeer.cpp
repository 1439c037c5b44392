/*
 * Steps the real game one frame at a time, feeding scripted input in before each frame and reading
 * reports out after it. The constructor wires up the helpers, starts the application and runs
 * frames until start-up is done. Frame and SteadyFrame both end in Advance, which calls the
 * before-hooks, the engine frame and the after-hooks in that order. RunUntil, RunFor and Serve
 * loop over Frame; their limits are real seconds, while the before-hooks receive scaled game
 * seconds.
 */
#include "tests/play/OnlinePeer.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "apps/game/GameOptions.h"
#include "apps/game/GameServices.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/replication/NetworkObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Label.h"
#include "engine/xr/XrSystem.h"
#include "match/GameManager.h"
#include "match/cursor/Cursor.h"
#include "match/meat/Meat.h"
#include "online/avatars/SeatedAvatarRig.h"
#include "online/player/PlayerAvatarSync.h"
#include "online/table/OnlineSceneParts.h"
#include "online/table/OnlineTableState.h"
#include "tests/play/ChildProcess.h"
#include "tests/play/FlatHands.h"
#include "tests/play/HeadsetHands.h"
#include "tests/play/PeerCommands.h"
#include "tests/play/PeerReports.h"

namespace qz::play {

using namespace engine;
using SteadyClock = std::chrono::steady_clock;

// options is declared before game, so the services are destroyed first and the options they were
// built from outlive them.
struct OnlinePeer::Services {
    apps::GameOptions options;
    std::unique_ptr<apps::GameServices> game;
};

namespace {

double WallSeconds() {
    return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

// About sixty frames a second of the wall clock (the game's own time may run faster): waits until a
// sixtieth of a second has passed since `last`, and gives the wall clock's time then.
double WaitForNextFrame(double last) {
    constexpr double Interval = 1.0 / 60;
    const double now = WallSeconds();
    // A late frame returns at once, with no catching up. With last at 10.000 and now at 10.010 it
    // sleeps about 6.7 ms; at 10.030 it does not sleep.
    if (now - last >= Interval) return now;
    std::this_thread::sleep_for(std::chrono::duration<double>(Interval - (now - last)));
    // A sleep can overrun, so the clock is read again to keep the next frame's length true.
    return WallSeconds();
}

}  // namespace

Cursor* MyCursor() {
    for (Cursor* cursor : World::FindAll<Cursor>())
        if (cursor->IsOwner()) return cursor;
    return nullptr;
}

std::string TableRoom() {
    GameManager* manager = GameManager::Instance();
    OnlineTableState* state = manager ? OnlineTableState::Find(*manager) : nullptr;
    return state ? state->sessionID : std::string();
}

// An avatar with a seat but no rig below it yet is left out, which keeps SeatGuests waiting until
// the model is there.
int SeatedAvatars() {
    int seated = 0;
    for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>())
        if (avatar->SeatIndex() >= 0 && avatar->GetObject().GetComponentInChildren<SeatedAvatarRig>())
            ++seated;
    return seated;
}

OnlinePeer::OnlinePeer(OnlinePeerOptions chosen) : options(std::move(chosen)) {
    // The game's log goes to the test with the reports; only the reports are looked for.
    Log::SetConsole(true);
    Log::SetFilter(LogLevel::Info);
    player = std::make_unique<GamePlayer>(GamePlayer::Options{.size = options.size, .draw = options.draw});
    services = std::make_unique<Services>();
    services->options.dataDir = options.dataDir;
    services->options.server = fmt::format("127.0.0.1:{}", options.port);
    services->options.noAds = true;
    services->options.verbose = true;
    if (options.headset) {
        // The headset game, as --vr-sim starts it, with a scripted headset in place of the simulator.
        hands = std::make_unique<HeadsetHands>();
        hands->Attach(*this);
        BeforeEachFrame([this](float gameSeconds) { hands->BeforeFrame(gameSeconds); });
        services->options.vrSim = true;
    } else {
        flat = std::make_unique<FlatHands>(*this, *player);
    }
    // Hooked in before the application starts, so the start-up frames are reported on too.
    reports = std::make_unique<PeerReports>(*this);
    AfterEachFrame([this] { reports->AfterFrame(); });
    commands = std::make_unique<PeerCommands>(*this);
    services->game = std::make_unique<apps::GameServices>(services->options);
    apps::StartApplication(services->options, *services->game, nullptr);
    apps::BeginStartup();
    // Start the pacing here, or the first frame would be measured from 0.
    lastFrame = WallSeconds();
    if (!RunUntil([] { return SystemManager::IsInitialized(); }, 60))
        throw std::runtime_error("the application did not start");
    SystemManager* system = SystemManager::Current();
    // If any link of this chain is missing, the name is left as it was and start-up still
    // succeeds.
    if (system && system->SaveData && system->SaveData->settings)
        system->SaveData->settings->playerName = options.name;
    Say("started");
}

OnlinePeer::~OnlinePeer() {
    apps::FinishApplication();
    // The members are destroyed only after this body, so the driver is cleared while hands still
    // exists.
    if (hands) engine::xr::XrSystem::SetDriver(nullptr);
}

void OnlinePeer::Play(OnlineMode mode, const std::string& room) {
    SystemManager* system = SystemManager::Current();
    // Mode and room are set before the load, so they are in place when the scene opens. Play
    // returns after one frame without waiting for the table.
    system->onlineMode = mode;
    system->OnlinePassword = room;
    SceneManager::Load("GameFree");
    Frame();
}

void OnlinePeer::Frame() {
    const double now = WaitForNextFrame(lastFrame);
    // A frame that took 0.5 s advances the game by 0.1 s; the rest is dropped, not made up later.
    Advance(std::min(now - lastFrame, 0.1));
    lastFrame = now;
}

void OnlinePeer::SteadyFrame() {
    // lastFrame still follows the real clock, so a following Frame does not count this time again.
    lastFrame = WaitForNextFrame(lastFrame);
    Advance(1.0 / 60);
}

void OnlinePeer::Advance(double seconds) {
    // Only a scale of exactly 1 is replaced; any other value, such as 0, is left alone.
    if (Time::TimeScale() == 1.0f) Time::SetTimeScale(options.timeScale);
    // At scale 4 a sixtieth of a second reaches the hooks as about 0.067, while RunFrame gets the
    // unscaled time. A hook must not register another of its kind here, as growing the vector
    // would invalidate the loop.
    for (const auto& work : before) work(static_cast<float>(seconds) * Time::TimeScale());
    FrameLoop::RunFrame(seconds);
    for (const auto& work : after) work();
}

bool OnlinePeer::RunUntil(const std::function<bool()>& done, double seconds) {
    const double until = WallSeconds() + seconds;
    // The condition is tested before the limit: if it already holds no frame runs, and success on
    // the last frame counts even when time is up.
    while (!done()) {
        if (WallSeconds() > until) return false;
        Frame();
    }
    return true;
}

void OnlinePeer::RunFor(double seconds) {
    const double until = WallSeconds() + seconds;
    while (WallSeconds() < until) Frame();
}

std::string OnlinePeer::SceneName() const {
    return SceneManager::ActiveName();
}

std::string OnlinePeer::Status() const {
    GameManager* manager = GameManager::Instance();
    OnlineSceneParts* parts = manager ? manager->GetComponent<OnlineSceneParts>() : nullptr;
    return parts && parts->textNetStats ? parts->textNetStats->Text() : std::string();
}

bool OnlinePeer::AtTable() const {
    GameManager* manager = GameManager::Instance();
    return manager && manager->IsInitialized() && manager->isNetInitialized;
}

int OnlinePeer::MeatCount() const {
    int count = 0;
    for (Meat* meat : World::FindAll<Meat>()) {
        // The network object may sit on a parent; pieces without a spawned one are not counted.
        auto* networked = meat->GetComponentInParent<net::NetworkObject>(true);
        if (networked && networked->IsSpawned()) ++count;
    }
    return count;
}

namespace {

// This peer's own spawned cursor, once the host has given it one.
Cursor* OwnSpawnedCursor() {
    // Unlike MyCursor, this passes over an owned cursor that is not spawned yet.
    for (Cursor* cursor : World::FindAll<Cursor>())
        if (cursor->IsSpawned() && cursor->IsOwner()) return cursor;
    return nullptr;
}

}  // namespace

bool OnlinePeer::WaitForOwnCursor(double seconds) {
    // The host spawns a joiner's cursor once that joiner is ready, so it may come a moment after the
    // table shows; a press before it is there would go nowhere.
    return RunUntil([] { return OwnSpawnedCursor() != nullptr; }, seconds);
}

bool OnlinePeer::SeatGuests(const std::vector<std::unique_ptr<ChildProcess>>& guests, int diners,
                            double seconds, std::vector<bool>& ready) {
    ready.assign(guests.size(), false);
    return RunUntil(
        [&] {
            // A guest once ready stays ready and is not asked again. Each one still awaited can
            // hold up the frame for 5 ms, so three take up to 15 ms.
            for (size_t i = 0; i < guests.size(); ++i)
                if (!ready[i]) ready[i] = !guests[i]->Expect("^ready guest$", 0.005).empty();
            return std::all_of(ready.begin(), ready.end(), [](bool r) { return r; }) &&
                   SeatedAvatars() == diners;
        },
        seconds);
}

int OnlinePeer::Serve() {
    // Without this, read would block and no frame would run until the next command came.
    fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
    // Keeps a half-received line between reads: "pl" and then "ay quick\nea" runs "play quick" and
    // leaves "ea".
    std::string pending;
    for (;;) {
        Frame();
        char buffer[256];
        const ssize_t got = read(0, buffer, sizeof buffer);
        // Zero means the input has ended, and an unfinished line is dropped. A negative result, as
        // when nothing is waiting, just goes on to the next frame.
        if (got == 0) return 0;
        if (got > 0) pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "quit") return 0;
            commands->Run(line);
        }
    }
}

}  // namespace qz::play
