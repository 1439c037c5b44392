/*
 * Plays the whole game with random input, flat or in a scripted headset, until time runs out or
 * too much has gone wrong, and returns a report of faults and memory. Each pass of Run reads what
 * can be pressed, turns that into a signature of the screen, and then either makes one random
 * action or, when the signature has stayed the same too long, searches for a way out. Every action
 * moves the game through Step, which paces the frames and stops when the run is over. Hooks on
 * scene loads, the log and the end of a frame fill the same report meanwhile.
 */
#include "tests/play/SoakRun.h"

#include <fmt/format.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "apps/game/GameOptions.h"
#include "apps/game/GameServices.h"
#include "apps/game/GameSetup.h"
#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRayInteractor.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "match/meat/Meat.h"
#include "match/table/Dish.h"
#include "shell/app/SystemManager.h"
#include "shell/title/Title.h"
#include "tests/play/GamePlayer.h"
#include "tests/server/TestClock.h"
#include "vr/hands/interaction/VRHandRig.h"
#include "vr/menus/VRResultButtonStand.h"
#include "vr/minigames/VRDartsHanger.h"
#include "vr/table/VRHeatControlBox.h"

// Present in sanitizer builds only: the allocator's own count of live bytes.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace qz::play {

using namespace engine;
using engine::input::GamepadButton;
using engine::input::Key;
using xr::Hand;

namespace {

// The second field of statm is the resident size in pages, hence the page size. If the file cannot
// be read, both counts stay 0 and so does the result.
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t HeapBytes() {
    // The symbol is weak, so its address is null when no sanitizer is linked in; it has to be
    // tested before the call.
    if (&__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    struct mallinfo2 info = mallinfo2();
    // uordblks counts the bytes in use inside the allocator's arenas; large blocks mapped on their
    // own are in hblkhd, so both are needed.
    return info.uordblks + info.hblkhd;
}

// Walks up the parents. The root itself counts as under itself, and a null object gives false.
bool IsUnder(const Object* object, const Object& root) {
    for (; object; object = object->Parent())
        if (object == &root) return true;
    return false;
}

// Something on the screen to press: a button of the interface, or a button of the headset's room.
struct Target {
    std::string name;
    Selectable* selectable = nullptr;  // null for a button in the room
    Vec2 screen{0.0f};                 // where the mouse presses it (flat)
    Vec3 world{0.0f};                  // where a ray or a hand aims (headset)
};

// One run from start to stop. It keeps a reference to the options, which must outlive it, and its
// hooks capture this, so Stop has to remove them before the object goes.
class Soak {
public:
    // The seed fixes the sequence of random numbers, but what each number leads to depends on what
    // is on the screen when it is drawn.
    explicit Soak(const SoakOptions& options) : options(options), random(options.seed) {
        report.seed = options.seed;
        report.headset = options.headset;
    }

    SoakReport Run();

private:
    // ---- The game ----
    void Start();
    void Stop();
    void Step(int frames = 1);
    // Counts sixty frames to the second, so 1.5 becomes 90 frames, and runs at least one.
    void RunFor(double seconds) { Step(std::max(1, static_cast<int>(seconds * 60))); }
    bool Over() const;
    double GameTime() const { return Time::UnscaledSinceStart(); }
    double WallTime() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    void OnFrameEnd();
    void OnSceneLoaded(const std::string& name);
    void OnLog(LogLevel level, std::string_view line);
    void Fault(std::string what);

    // ---- What the screen offers ----
    std::vector<Target> Targets() const;
    std::string Signature(const std::vector<Target>& targets) const;
    std::optional<Vec2> OnScreen(Vec3 world) const;

    // ---- Random input ----
    int Pick(int count) { return std::uniform_int_distribution<int>(0, std::max(0, count - 1))(random); }
    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
    bool Chance(float p) { return Uniform(0, 1) < p; }
    // The same 1280 by 720 that Start gives the player and that OnScreen and Targets use as
    // limits; they have to change together.
    Vec2 AnyPoint() { return {Uniform(0, 1280), Uniform(0, 720)}; }
    void FlatAction(const std::vector<Target>& targets);
    void HeadsetAction(const std::vector<Target>& targets);
    void Press(const Target& target, bool byPad);
    void PadTap(GamepadButton button);
    void KeyTap(Key key);
    void Grill();
    // The headset's hands.
    xr::ScriptedDriver::HandInput& HandOf(Hand hand) { return headset->hands[static_cast<size_t>(hand)]; }
    void PlaceTip(Hand hand, Vec3 tip, Quat rotation);
    void AimAt(Hand hand, Vec3 at);
    bool RayPress(const Target& target);  // whether the ray met it
    void Reach(Hand hand, Vec3 to, int frames, bool grip);
    std::vector<Vec3> PlacesToReach() const;
    void HandAction();
    void ButtonAction(Hand hand);

    // ---- A way out ----
    void CheckWayOut(const std::string& stuck, const std::vector<Target>& targets);

    const SoakOptions& options;
    std::mt19937_64 random;
    SoakReport report;

    // Set when no data folder was named. Declared before the player and the services, so it is
    // destroyed after them.
    std::optional<server::testing::TempFolder> temporary;
    std::unique_ptr<GamePlayer> player;
    std::unique_ptr<apps::GameServices> services;
    // Owned by XrSystem from Start until Stop takes the driver away. Null on a flat run, which is
    // how the other methods tell the two modes apart.
    xr::ScriptedDriver* headset = nullptr;
    // -1 stands for not registered, and Stop skips those.
    int logListener = -1, frameHook = -1, loadedSubscription = -1;
    // Guards log and errors. It is not recursive, so nothing that holds it may call Fault, which
    // takes it as well.
    std::mutex logMutex;
    std::ofstream log;
    std::vector<std::string> errors;  // error lines of the log, handed over on the main thread
    // nextFrameAt starts at the clock's epoch, so the first Step finds itself far behind and
    // begins its pacing from the present.
    std::chrono::steady_clock::time_point wallStart, nextFrameAt;
    // The frame at which the next memory sample falls due; 0 when none is waiting.
    uint64_t sampleAtFrame = 0;
    std::string lastScene;
    std::map<std::string, int> screensSeen;  // each screen, with how often it came up
    int quits = 0;
    // Empty until the points have been sent for, then kept so that Run can ask whether the task is
    // done and never sends twice.
    std::optional<Task<std::optional<int32_t>>> savings;
    bool savingsShown = false, startUpLate = false, trapped = false;
    static constexpr double StartUpSeconds = 60;  // game and real time; the splash alone asks for 2.5
};

// ---- The game ----

void Soak::Start() {
    std::filesystem::path data = options.dataDir;
    if (data.empty()) {
        temporary.emplace();
        data = temporary->Path() / "game";
    }
    if (!options.logFile.empty()) log.open(options.logFile);
    // Listening begins before the application starts, so that errors during start-up are caught
    // too.
    logListener = Log::AddListener([this](LogLevel level, std::string_view line) { OnLog(level, line); });
    Log::SetConsole(false);

    if (options.headset) {
        auto driver = std::make_unique<xr::ScriptedDriver>(IVec2{320, 360});
        // Without drawing, the eyes need no rendering either.
        driver->renderEyes = options.draw;
        driver->head.position = {0.0f, 1.2f, 0.0f};
        // The plain pointer is taken before the driver is moved into XrSystem.
        headset = driver.get();
        xr::XrSystem::SetDriver(std::move(driver));
    }
    player = std::make_unique<GamePlayer>(GamePlayer::Options{.size = {1280, 720}, .draw = options.draw});
    apps::GameOptions game;
    game.vr = options.headset;
    game.dataDir = data;
    services = std::make_unique<apps::GameServices>(game);
    apps::StartApplication(game, *services, nullptr);
    // The title's Quit would end the program; here it only counts.
    Title::quitApplication = [this] { ++quits; };
    frameHook = FrameLoop::AddHook(FrameLoop::Phase::EndOfFrame, [this] { OnFrameEnd(); });
    // Subscribed before the first Load, so that the first scene is recorded like the later ones.
    loadedSubscription =
        SceneManager::Loaded().Subscribe([this](Scene& scene) { OnSceneLoaded(scene.Name()); });
    SceneManager::Load(apps::FirstScene());
    apps::BeginStartup();
    // Taken last, so that the set-up above does not use up the real time allowed for the run.
    wallStart = std::chrono::steady_clock::now();
}

// Undoes Start. The hooks go first, since they would call into this object while the scenes are
// torn down; the services go after the application and the player that used them; the log listener
// goes last, so that warnings and errors of the shutdown still reach the log file.
void Soak::Stop() {
    if (loadedSubscription >= 0) SceneManager::Loaded().Unsubscribe(loadedSubscription);
    if (frameHook >= 0) FrameLoop::RemoveHook(frameHook);
    Title::quitApplication = nullptr;
    if (player) {
        apps::FinishApplication();
        player.reset();  // ends the frame loop, every scene and task
    }
    xr::XrSystem::SetDriver(nullptr);
    services.reset();
    if (logListener >= 0) Log::RemoveListener(logListener);
    Log::SetConsole(true);
}

// The one place where frames are run. It asks Over before each frame, so any action, however long,
// ends early once the run is over. After that a call does nothing, while the code around it still
// lets go of its keys and buttons.
void Soak::Step(int frames) {
    using Clock = std::chrono::steady_clock;
    // A maxSpeed of 4 gives a frame every 4.2 ms or so; anything below 1 counts as 1, which is
    // real time.
    const auto pace = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / 60 / std::max(1.0, options.maxSpeed)));
    for (int i = 0; i < frames && !Over(); ++i) {
        // No faster than the service can answer: its replies take real time.
        const auto now = Clock::now();
        // A small delay is caught up by running the next frames without a sleep. Past 100 ms the
        // lost time is dropped, or a long load would be followed by a burst of frames with no
        // pacing.
        if (now < nextFrameAt)
            std::this_thread::sleep_until(nextFrameAt);
        else if (now > nextFrameAt + std::chrono::milliseconds(100))
            nextFrameAt = now;
        nextFrameAt += pace;
        player->Step();
        if (headset) headset->pulses.clear();  // the scripted headset keeps every pulse asked for
    }
}

bool Soak::Over() const {
    // Twenty faults are enough to end a run; more would mostly repeat them.
    if (trapped || report.faults.size() >= 20) return true;
    if (GameTime() >= options.gameSeconds) return true;
    // A limit of 0 or less means that only game time counts.
    if (options.wallSeconds > 0) {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        if (wall >= options.wallSeconds) return true;
    }
    return false;
}

// Warnings go to the file alone; errors are also queued for OnFrameEnd, which turns them into
// faults. Calling Fault from here would lock logMutex a second time.
void Soak::OnLog(LogLevel level, std::string_view line) {
    if (level == LogLevel::Info) return;
    std::lock_guard lock(logMutex);
    if (log.is_open())
        log << fmt::format("{:9.2f} {} {}\n", GameTime(), level == LogLevel::Error ? "E" : "W", line);
    if (level == LogLevel::Error) errors.emplace_back(line);
}

void Soak::Fault(std::string what) {
    // Called outside the lock: a callback that logs a warning comes back into OnLog, which needs
    // the mutex.
    if (options.progress) options.progress(fmt::format("[{:.1f} s] FAULT {}", GameTime(), what));
    {
        std::lock_guard lock(logMutex);
        // Flushed at once, so that the line is in the file even if the game crashes soon after.
        if (log.is_open()) log << fmt::format("{:9.2f} FAULT {}\n", GameTime(), what) << std::flush;
    }
    report.faults.push_back(std::move(what));
}

void Soak::OnFrameEnd() {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(logMutex);
        // The lines are swapped out and the lock released before they are judged, since Fault
        // locks the same mutex.
        lines.swap(errors);
    }
    for (std::string& line : lines)
        if (!IsExpectedError(line))
            Fault(fmt::format("error logged in {}: {}", SceneManager::ActiveName(), line));
    // Takes the sample that OnSceneLoaded asked for, once its frame has come, and clears the
    // request so that each is met once.
    if (sampleAtFrame != 0 && Time::FrameCount() >= sampleAtFrame) {
        sampleAtFrame = 0;
        // A table played online is another scene as far as its objects go.
        std::string scene = SceneManager::ActiveName();
        // JudgeMemory groups the object counts by this text, so the mode in the name keeps online
        // and offline tables from being compared with each other.
        if (SystemManager* system = SystemManager::Current();
            system && system->onlineMode != OnlineMode::None)
            scene += fmt::format(" online {}", static_cast<int>(system->onlineMode));
        // The reference points into report.memory and holds only until the next sample is added.
        const MemorySample& sample = report.memory.emplace_back(
            MemorySample{report.sceneChanges, scene, GameTime(), ResidentBytes(), HeapBytes(),
                         World::AllObjects().size(), TaskScheduler::PendingCount()});
        std::lock_guard lock(logMutex);
        if (log.is_open())
            log << fmt::format(
                "{:9.2f} memory after change {} in {}: resident {} heap {} objects {} tasks {}\n", GameTime(),
                sample.change, sample.scene, sample.residentBytes, sample.heapBytes, sample.objects,
                sample.tasks);
    }
}

void Soak::OnSceneLoaded(const std::string& name) {
    ++report.scenes[name];
    // The first scene is a load but not a change: three loads make two changes.
    if (!lastScene.empty()) ++report.sceneChanges;
    lastScene = name;
    // A scene that loads before the sample was taken pushes it back. Loads at frames 1000 and 1030
    // give one sample, at 1090, and none for the first of the two scenes.
    sampleAtFrame = Time::FrameCount() + 60;  // a second in, once the scene's start-up has settled
    if (options.progress)
        options.progress(
            fmt::format("[{:.1f} s] scene {} ({} changes)", GameTime(), name, report.sceneChanges));
}

// ---- What the screen offers ----

std::optional<Vec2> Soak::OnScreen(Vec3 world) const {
    Camera* camera = Camera::Main();
    if (!camera) return std::nullopt;
    Vec3 p = camera->WorldToScreenPoint(world);
    // A point with a depth of 0 or less is refused, since its x and y would not be a place the
    // mouse can press. Points on the very edge still count.
    if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > 1280 || p.y > 720) return std::nullopt;
    return Vec2(p.x, p.y);
}

// Lists what a player could press at this moment. An interface button has to be interactable,
// active, on the screen when flat, and in front of whatever else the pointer would meet at its
// centre. The pointers in the list are only good while the scene stays as it is, so callers ask
// again after running frames.
std::vector<Target> Soak::Targets() const {
    std::vector<Target> out;
    EventSystem* events = EventSystem::Current();
    if (events) {
        for (Selectable* selectable : Selectable::All()) {
            if (!selectable->IsInteractable()) continue;
            Object& object = selectable->GetObject();
            const RectTransform* rect = RectOf(object);
            Canvas* canvas = Canvas::Of(object);
            if (!rect || !canvas || !object.ActiveInHierarchy()) continue;
            Vec3 centre(0.0f);
            // The mean of the four corners, which is the middle of the button wherever its pivot
            // lies.
            for (const Vec3& corner : rect->WorldCorners()) centre += corner * 0.25f;
            Target target{object.Name(), selectable, {}, centre};
            std::vector<UiHit> hits;
            if (headset) {
                // The rays work on canvases in the world, so any other canvas offers nothing to
                // press here.
                if (canvas->mode != CanvasMode::World) continue;
                xr::XrRig* rig = xr::XrRig::Current();
                if (!rig || !rig->head) continue;
                const Vec3 from = rig->head->Position();
                // Cast from the eyes, because AimAt holds the hand just beside them and its ray
                // then meets nearly the same things.
                hits = events->RaycastAll(Ray(from, centre - from), 10.0f, true);
            } else {
                if (canvas->mode == CanvasMode::World) {
                    std::optional<Vec2> at = OnScreen(centre);
                    if (!at) continue;
                    target.screen = *at;
                } else {
                    // On a canvas that is not in the world the corners are already in screen
                    // pixels.
                    target.screen = {centre.x, centre.y};
                }
                if (target.screen.x < 0 || target.screen.y < 0 || target.screen.x > 1280 ||
                    target.screen.y > 720)
                    continue;
                hits = events->RaycastAll(target.screen);
            }
            // Only what the pointer would really meet: the front graphic is the button or a part of it.
            if (hits.empty() || !hits.front().graphic || !IsUnder(&hits.front().graphic->GetObject(), object))
                continue;
            out.push_back(std::move(target));
        }
    }
    if (headset) {
        // Buttons in the room are no Selectables. They go in without the ray test, as the hand
        // reaches for them instead of pointing.
        if (auto* stand = World::FindFirst<vr::VRResultButtonStand>()) {
            out.push_back(
                {"ResultReplay", nullptr, {}, stand->ButtonTop(vr::VRResultButtonStand::Kind::Replay)});
            out.push_back(
                {"ResultTitle", nullptr, {}, stand->ButtonTop(vr::VRResultButtonStand::Kind::Title)});
        }
        for (vr::VRDartsCallButton* call : vr::VRDartsCallButton::Live())
            if (call->GetObject().ActiveInHierarchy())
                out.push_back({"DartsCall", nullptr, {}, call->TopPosition()});
        for (auto* heat : World::FindAll<vr::VRHeatControlBox::PressButton>())
            out.push_back({"Heat", nullptr, {}, heat->GetTransform().Position()});
    }
    return out;
}

// Names a screen by its scene and its buttons, for instance "Title: Exit Start Start". Sorting
// makes the order of the list irrelevant, while repeated names are kept, so one button more makes
// another screen. Buttons in the room are left out.
std::string Soak::Signature(const std::vector<Target>& targets) const {
    std::vector<std::string> names;
    for (const Target& target : targets)
        if (target.selectable) names.push_back(target.name);
    std::sort(names.begin(), names.end());
    std::string out = SceneManager::ActiveName() + ":";
    for (const std::string& name : names) out += " " + name;
    return out;
}

// ---- Random input: the flat screen ----

void Soak::PadTap(GamepadButton button) {
    player->PadButton(button, true);
    // Held for one to three frames; the Step after the release lets the game see the button up
    // before the next input.
    Step(1 + Pick(3));
    player->PadButton(button, false);
    Step();
}

void Soak::KeyTap(Key key) {
    player->KeyDown(key);
    Step(1 + Pick(3));
    player->KeyUp(key);
    Step();
}

void Soak::Press(const Target& target, bool byPad) {
    if (headset) {
        // Interface buttons are pointed at, buttons in the room are touched. byPad has no meaning
        // in the headset.
        if (target.selectable)
            RayPress(target);
        else
            Reach(Chance(0.7f) ? Hand::Right : Hand::Left, target.world, 20 + Pick(20), Chance(0.4f));
        return;
    }
    if (byPad) {
        // The button is pressed only if the pad's pointer arrived; otherwise the press would land
        // on something else.
        if (player->PadMoveTo(target.screen, 2.0)) PadTap(GamepadButton::South);
        return;
    }
    player->MoveTo(target.screen);
    Step();
    player->Press();
    Step(1 + Pick(4));
    player->Release();
    Step();
}

// At a grilling table: takes from a dish, moves pieces about, eats and flips them.
void Soak::Grill() {
    // The places are collected in screen positions before anything moves; OnScreen leaves out what
    // the camera does not show.
    std::vector<Vec2> dishes, pieces, areas;
    for (Dish* dish : World::FindAll<Dish>())
        if (auto at = OnScreen(dish->GetTransform().Position())) dishes.push_back(*at);
    for (Meat* meat : World::FindAll<Meat>())
        if (auto at = OnScreen(meat->GetTransform().Position())) pieces.push_back(*at);
    for (Object* area : World::FindAllWithTag("eat_area"))
        if (auto at = OnScreen(area->GetTransform().Position())) areas.push_back(*at);
    // Without a grate in view, pieces are carried to a random point.
    Vec2 grate = AnyPoint();
    if (Object* pan = World::FindWithTag("pan_area"))
        if (auto at = OnScreen(pan->GetTransform().Position()))
            grate = *at + Vec2(Uniform(-60, 60), Uniform(-40, 40));
    // These two points stay for the fourth kind, and for a kind whose list is empty: a drag from
    // anywhere to anywhere.
    Vec2 from = AnyPoint(), to = AnyPoint();
    const int kind = Pick(4);
    if (kind == 0 && !dishes.empty()) {
        from = dishes[static_cast<size_t>(Pick(static_cast<int>(dishes.size())))];
        to = grate;
    } else if (kind == 1 && !pieces.empty()) {
        from = pieces[static_cast<size_t>(Pick(static_cast<int>(pieces.size())))];
        to = !areas.empty() && Chance(0.6f) ? areas[static_cast<size_t>(Pick(static_cast<int>(areas.size())))]
                                            : grate;
    } else if (kind == 2 && !pieces.empty()) {
        from = to =
            pieces[static_cast<size_t>(Pick(static_cast<int>(pieces.size())))];  // a quick click flips
    }
    const bool byPad = Chance(0.2f);
    if (byPad) {
        if (!player->PadMoveTo(from, 1.5)) return;
        player->PadButton(GamepadButton::South, true);
        // Whether the pointer arrived does not matter here, since the button has to be let go
        // either way.
        player->PadMoveTo(to, 1.5);
        player->PadButton(GamepadButton::South, false);
        Step();
        return;
    }
    player->MoveTo(from);
    Step();
    player->Press();
    Step();
    // A click is held for one to three frames, a drag takes 5 to 44.
    const int frames = from == to ? 1 + Pick(3) : 5 + Pick(40);
    for (int i = 1; i <= frames; ++i) {
        // The last share is exactly 1, so the drag ends on the target: five frames go to 0.2, 0.4,
        // 0.6, 0.8 and 1 of the way.
        player->MoveTo(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(frames)));
        Step();
    }
    player->Release();
    Step();
}

void Soak::FlatAction(const std::vector<Target>& targets) {
    const float roll = Uniform(0, 1);
    const bool atTable = World::FindFirst<Dish>() != nullptr;
    if (roll < 0.40f && !targets.empty()) {
        Press(targets[static_cast<size_t>(Pick(static_cast<int>(targets.size())))], Chance(0.2f));
    } else if (roll < 0.62f && atTable) {
        Grill();
    } else if (roll < 0.72f) {
        // The mouse anywhere: a move, a click or a drag.
        const Vec2 from = AnyPoint();
        player->MoveTo(from);
        Step(1 + Pick(5));
        if (Chance(0.6f)) {
            player->Press();
            Step(1 + Pick(3));
            if (Chance(0.4f)) {
                const Vec2 to = AnyPoint();
                for (int i = 1; i <= 10; ++i) {
                    player->MoveTo(glm::mix(from, to, i / 10.0f));
                    Step();
                }
            }
            player->Release();
            Step();
        }
    } else if (roll < 0.82f) {
        // The pad: a lean of the stick or a button.
        if (Chance(0.5f)) {
            player->PadStick({Uniform(-1, 1), Uniform(-1, 1)});
            Step(5 + Pick(60));
            player->PadStick({0, 0});
            Step();
        } else {
            static constexpr GamepadButton buttons[] = {
                GamepadButton::South,        GamepadButton::East,          GamepadButton::West,
                GamepadButton::North,        GamepadButton::Start,         GamepadButton::Select,
                GamepadButton::LeftShoulder, GamepadButton::RightShoulder, GamepadButton::DpadUp,
                GamepadButton::DpadDown,     GamepadButton::DpadLeft,      GamepadButton::DpadRight,
                GamepadButton::LeftTrigger,  GamepadButton::RightTrigger};
            PadTap(buttons[Pick(std::size(buttons))]);
        }
    } else if (roll < 0.92f) {
        // Keys, and now and then a few words typed into whatever has the focus.
        static constexpr Key keys[] = {Key::Escape,    Key::Enter,     Key::Space,      Key::UpArrow,
                                       Key::DownArrow, Key::LeftArrow, Key::RightArrow, Key::W,
                                       Key::A,         Key::S,         Key::D,          Key::B,
                                       Key::Tab,       Key::Backspace};
        if (Chance(0.1f)) {
            // Besides ordinary names there are blanks, a name too long for most fields, markup,
            // and letters outside ASCII, since the focus may be on a text field.
            static const char* words[] = {
                "Mika",  "焼肉",   "  ", "a very long name for a player indeed", "<color=#ff0000>x",
                "12345", "Ünïcødé"};
            player->Type(words[Pick(std::size(words))]);
        } else {
            KeyTap(keys[Pick(std::size(keys))]);
        }
    } else if (roll < 0.96f) {
        player->MoveTo(AnyPoint());
        player->Scroll({0, Chance(0.5f) ? 1.0f : -1.0f});
        Step(2);
    } else {
        Step(10 + Pick(200));  // a pause to watch
    }
}

// ---- Random input: the headset ----

void Soak::PlaceTip(Hand hand, Vec3 tip, Quat rotation) {
    xr::XrRig* rig = xr::XrRig::Current();
    if (!rig) return;
    const Transform& origin = rig->GetTransform();
    auto& input = HandOf(hand);
    // The driver takes poses in the rig's own space, so the rotation and position wanted in the
    // world are turned back by the rig's.
    input.pose.rotation = Math::Inverse(origin.Rotation()) * rotation;
    // The pose is that of the hand, not of the tool: the turned offset is taken off the tip first,
    // and the result goes into the rig's space.
    input.pose.position = origin.InverseTransformPoint(tip - rotation * vr::VRHandRig::ToolTip);
}

// Holds the hand just under the eyes, pointing at `at`: its ray then meets what the eyes see first.
void Soak::AimAt(Hand hand, Vec3 at) {
    xr::XrRig* rig = xr::XrRig::Current();
    if (!rig || !rig->head) return;
    const Transform& origin = rig->GetTransform();
    const Vec3 side = origin.Rotation() * Vec3(hand == Hand::Right ? 0.02f : -0.02f, -0.04f, 0.0f);
    const Vec3 from = rig->head->Position() + side;
    auto& input = HandOf(hand);
    input.pose.position = origin.InverseTransformPoint(from);
    // The direction is measured from the hand, not from the head, so the ray passes through the
    // point in spite of the small offset.
    input.pose.rotation = Math::Inverse(origin.Rotation()) * Math::LookRotation(at - from);
}

bool Soak::RayPress(const Target& target) {
    const Hand hand = Chance(0.8f) ? Hand::Right : Hand::Left;
    AimAt(hand, target.world);
    // Lets the ray follow the new pose before it is asked what it meets.
    Step(2);
    // Whether the ray meets the button it is aimed at, for the report of a screen with no way out.
    bool met = false;
    // Read before the trigger is pulled, as the press may change the screen. The trigger is pulled
    // even when the ray met something else.
    if (xr::XrRayInteractor* ray = xr::XrRayInteractor::For(hand); ray && ray->CurrentUiHit())
        if (const Graphic* graphic = ray->CurrentUiHit()->graphic; graphic && target.selectable)
            met = IsUnder(&graphic->GetObject(), target.selectable->GetObject());
    HandOf(hand).trigger = 1;
    Step(1 + Pick(4));
    HandOf(hand).trigger = 0;
    Step(2);
    return met;
}

// Moves the hand's tool tip to `to` over `frames`, gripping on the way when asked, and lets go at the end.
// The rig is looked up every frame: a step may change the scene under it.
void Soak::Reach(Hand hand, Vec3 to, int frames, bool grip) {
    xr::XrRig* rig = xr::XrRig::Current();
    if (!rig) return;
    const auto& input = HandOf(hand);
    const Transform& origin = rig->GetTransform();
    // Where the tip is now, in the world: the reverse of what PlaceTip does.
    const Vec3 from = origin.TransformPoint(input.pose.position) +
                      origin.Rotation() * input.pose.rotation * vr::VRHandRig::ToolTip;
    // One turn for the whole way, set against the rig, so the wrist takes it up in the first frame
    // and then holds it.
    const Quat turn = Math::Euler(Uniform(20, 80), Uniform(-40, 40), Uniform(-30, 30));
    for (int i = 1; i <= frames; ++i) {
        rig = xr::XrRig::Current();
        if (!rig) break;
        PlaceTip(hand, glm::mix(from, to, static_cast<float>(i) / static_cast<float>(frames)),
                 rig->GetTransform().Rotation() * turn);
        // Closes at half way, frame 10 of 20. A call with a single frame would never grip, as 1 /
        // 2 is 0.
        if (grip && i == frames / 2) HandOf(hand).grip = 1;
        Step();
    }
    Step(1 + Pick(10));
    // Without grip the hand is left as it was, open or closed, which lets HandAction carry a piece
    // through a Reach.
    if (grip) {
        HandOf(hand).grip = 0;
        Step();
    }
}

// Points a little above dishes, pieces and the grate, and the mouth below and before the eyes.
// Each entry has the same chance when one is drawn, so a table full of pieces draws the hand
// mostly to pieces.
std::vector<Vec3> Soak::PlacesToReach() const {
    std::vector<Vec3> out;
    for (Dish* dish : World::FindAll<Dish>())
        out.push_back(dish->GetTransform().Position() + Vec3(0, 0.03f, 0));
    for (Meat* meat : World::FindAll<Meat>())
        out.push_back(meat->GetTransform().Position() + Vec3(0, 0.01f, 0));
    if (Object* pan = World::FindWithTag("pan_area"))
        out.push_back(pan->GetTransform().Position() + Vec3(0, 0.05f, 0));
    if (xr::XrRig* rig = xr::XrRig::Current(); rig && rig->head)
        out.push_back(rig->head->Position() + rig->head->Forward() * 0.08f +
                      Vec3(0, -0.08f, 0));  // the mouth
    return out;
}

void Soak::HandAction() {
    const Hand hand = Chance(0.7f) ? Hand::Right : Hand::Left;
    auto somewhere = [this] {
        xr::XrRig* rig = xr::XrRig::Current();
        std::vector<Vec3> places = PlacesToReach();
        // One time in four, and whenever there is nothing to reach for, a point around the rig is
        // taken.
        if (rig && (places.empty() || Chance(0.25f)))
            return rig->GetTransform().TransformPoint(
                {Uniform(-0.6f, 0.6f), Uniform(-0.5f, 0.6f), Uniform(0.0f, 0.8f)});
        return places.empty() ? Vec3(0.0f, 0.1f, 0.0f)
                              : places[static_cast<size_t>(Pick(static_cast<int>(places.size())))];
    };
    if (!xr::XrRig::Current()) return;
    const Vec3 first = somewhere();
    Reach(hand, first, 10 + Pick(30), false);
    // Mostly a full grip, otherwise a partial one, which may or may not be enough to hold
    // something.
    HandOf(hand).grip = Chance(0.8f) ? 1.0f : Uniform(0, 1);
    Step(2);
    if (Chance(0.3f)) {
        // A throw: a quick swing forward and up, let go on the way.
        Vec3 tip = first;
        const Vec3 swing(Uniform(-0.02f, 0.02f), Uniform(0.0f, 0.04f), Uniform(0.03f, 0.08f));
        // Eight frames of the same swing: 0.03 to 0.08 forward in each adds up to 0.24 to 0.64.
        for (int i = 0; i < 8; ++i) {
            xr::XrRig* rig = xr::XrRig::Current();
            if (!rig) break;
            tip += rig->GetTransform().Rotation() * swing;
            PlaceTip(hand, tip, rig->GetTransform().Rotation() * Math::Euler(60, 0, 0));
            Step();
        }
        HandOf(hand).grip = 0;
        // Half a second for the thrown thing to fly and land before the next action.
        Step(30);
        return;
    }
    // Turning the wrist on the way turns a held piece over.
    Reach(hand, somewhere(), 10 + Pick(40), false);
    HandOf(hand).grip = 0;
    Step(2);
}

void Soak::ButtonAction(Hand hand) {
    auto& input = HandOf(hand);
    switch (Pick(7)) {
        case 0: input.primary = true; break;
        case 1: input.secondary = true; break;
        case 2: input.menu = true; break;
        case 3: input.stickClick = true; break;
        case 4: input.stick = {Uniform(-1, 1), Uniform(-1, 1)}; break;
        case 5: input.trigger = 1; break;
        default: input.tracked = false; break;  // the hand out of sight for a moment
    }
    Step(1 + Pick(20));
    // Everything is put back, whichever input was chosen, so nothing stays pressed into the next
    // action. The grip is not touched here.
    input.primary = input.secondary = input.menu = input.stickClick = false;
    input.stick = {0, 0};
    input.trigger = 0;
    input.tracked = true;
    Step();
}

// Limits add up as in FlatAction. With nothing to press, the first 35 in 100 go to the hands as
// well, which then get 65.
void Soak::HeadsetAction(const std::vector<Target>& targets) {
    const float roll = Uniform(0, 1);
    if (roll < 0.35f && !targets.empty()) {
        Press(targets[static_cast<size_t>(Pick(static_cast<int>(targets.size())))], false);
    } else if (roll < 0.65f) {
        HandAction();
    } else if (roll < 0.80f) {
        ButtonAction(Chance(0.5f) ? Hand::Right : Hand::Left);
    } else if (roll < 0.88f) {
        // A look around, and back at the table.
        headset->head.rotation = Math::Euler(Uniform(-30, 60), Uniform(-90, 90), Uniform(-10, 10));
        Step(10 + Pick(60));
        headset->head.rotation = Math::Euler(Uniform(10, 40), Uniform(-15, 15), 0);
        Step();
    } else if (roll < 0.92f) {
        static constexpr Key keys[] = {Key::Escape, Key::Enter, Key::Space, Key::B};
        KeyTap(keys[Pick(std::size(keys))]);
    } else if (roll < 0.94f) {
        // The headset loses track of the head for 5 to 34 frames, then finds it again.
        headset->headTracked = false;
        Step(5 + Pick(30));
        headset->headTracked = true;
        Step();
    } else {
        Step(10 + Pick(200));
    }
}

// ---- A way out ----

// Tries, one after another, what a player would try on a screen that does not change: Escape, the pad's
// back and start buttons, the headset's menu and back buttons, then every button on show. A fault when
// none of them, nor another half minute of waiting, leads anywhere else.
void Soak::CheckWayOut(const std::string& stuck, const std::vector<Target>& targets) {
    ++report.wayOutChecks;
    // Gives each attempt a second and a half to show an effect. The end of the run counts as
    // moved, so that a run that merely ran out of time is not reported as a dead end.
    auto moved = [&] {
        RunFor(1.5);
        return Over() || Signature(Targets()) != stuck;
    };
    KeyTap(Key::Escape);
    if (moved()) return;
    PadTap(GamepadButton::East);
    if (moved()) return;
    PadTap(GamepadButton::Start);
    if (moved()) return;
    if (headset) {
        for (Hand hand : {Hand::Left, Hand::Right}) {
            // The menu button and then the secondary button, first on the left hand and then on
            // the right.
            for (bool* button : {&HandOf(hand).menu, &HandOf(hand).secondary}) {
                *button = true;
                Step(2);
                *button = false;
                if (moved()) return;
            }
        }
    }
    // Gathered only for the text of the fault: where the eyes and the first button were, and which
    // buttons the ray did not meet.
    std::string missed;
    if (xr::XrRig* rig = xr::XrRig::Current(); rig && rig->head && !targets.empty()) {
        const Vec3 head = rig->head->Position(), at = targets.front().world;
        missed += fmt::format(" (eyes at ({:.2f} {:.2f} {:.2f}), {} at ({:.2f} {:.2f} {:.2f}))", head.x,
                              head.y, head.z, targets.front().name, at.x, at.y, at.z);
    }
    // Looked up afresh before each press: what came before may have moved the menus or the seat.
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::vector<Target> now = Targets();
        // The list may have become shorter since the check began; then there is nothing at this
        // index to press.
        if (i >= now.size()) break;
        const Target& target = now[i];
        if (headset && target.selectable) {
            if (!RayPress(target)) missed += " " + target.name;
        } else {
            Press(target, false);
        }
        if (moved()) return;
    }
    // Last, a screen that moves on by itself: half a minute of game time and a quarter of a minute of real
    // time, so that a service slowed by a busy machine is not taken for a dead end.
    const double waitFrom = GameTime();
    const auto wallFrom = std::chrono::steady_clock::now();
    // Both waits must be over. At ten times the speed 30 s of game time pass in 3 s, so the loop
    // goes on to 15 real seconds, about 150 s in the game.
    while (GameTime() - waitFrom < 30 ||
           std::chrono::steady_clock::now() - wallFrom < std::chrono::seconds(15))
        if (moved()) return;
    // For the fault's text too: whether each hand's ray is on and shown, where it points and what
    // it meets.
    std::string rays;
    if (headset)
        for (Hand hand : {Hand::Left, Hand::Right}) {
            const xr::XrRayInteractor* ray = xr::XrRayInteractor::For(hand);
            if (!ray) {
                rays += " no ray;";
                continue;
            }
            const Ray& r = ray->CurrentRay();
            rays += fmt::format(" ray {} {}, {}, from ({:.2f} {:.2f} {:.2f}) along ({:.2f} {:.2f} {:.2f});",
                                hand == Hand::Left ? "left" : "right", ray->UiInteraction() ? "on" : "off",
                                ray->GetObject().ActiveInHierarchy() ? "shown" : "hidden", r.origin.x,
                                r.origin.y, r.origin.z, r.direction.x, r.direction.y, r.direction.z);
            if (EventSystem* events = EventSystem::Current()) {
                const std::vector<UiHit> hits = events->RaycastAll(r, ray->maxDistance, true);
                rays += fmt::format(" it meets {} graphics, first {};", hits.size(),
                                    hits.empty() || !hits.front().graphic
                                        ? "none"
                                        : hits.front().graphic->GetObject().Name());
            }
        }
    Fault(fmt::format("no way out of {}{}{}", stuck, missed.empty() ? "" : "; the ray did not meet" + missed,
                      rays));
    trapped = true;  // nothing more can be played
}

SoakReport Soak::Run() {
    Start();
    // Stops the game however the loop is left, also by an exception.
    struct Ending {
        Soak& soak;
        ~Ending() { soak.Stop(); }
    } ending{*this};

    // The splash until the start-up has finished, as a player waits for it.
    std::string screen;
    double since = 0;
    while (!Over()) {
        // Even seeds only, and once: after the first sending, savings holds a value and this is
        // skipped.
        if (!savings && SystemManager::IsInitialized() && options.seed % 2 == 0 && Title::Instance()) {
            // Every other seed plays as a player with savings, so that locked modes and prizes open too.
            if (SystemManager* system = SystemManager::Current())
                savings = system->SendEarnedMeatPointsAsync(5000);
        }
        // The points arrive after the title has drawn itself, so it is refreshed once when the
        // task is done and a title is there to show them.
        if (savings && !savingsShown && savings->IsDone() && Title::Instance()) {
            Title::Instance()->UpdateUI();
            savingsShown = true;
        }
        // Both clocks must have passed the limit: a game run faster than real time, or a slow
        // machine, is not enough alone. The fault is made once and the run goes on.
        if (!SystemManager::IsInitialized() && GameTime() > StartUpSeconds && WallTime() > StartUpSeconds &&
            !startUpLate) {
            Fault(fmt::format("the start-up had not finished after {} s", StartUpSeconds));
            startUpLate = true;
        }
        const std::vector<Target> targets = Targets();
        const std::string now = Signature(targets);
        if (now != screen) {
            screen = now;
            since = GameTime();
            ++screensSeen[now];
        } else if (GameTime() - since > options.stuckSeconds && SystemManager::IsInitialized()) {
            CheckWayOut(screen, targets);
            // The next pass takes its screen for a new one, which restarts the timer and counts
            // the screen again. The targets read before the check are out of date by now, hence
            // the fresh pass.
            screen.clear();
            continue;
        }
        if (headset)
            HeadsetAction(targets);
        else
            FlatAction(targets);
    }
    report.gameSeconds = GameTime();
    report.wallSeconds = WallTime();
    report.frames = Time::FrameCount();
    report.screens = screensSeen.size();
    {
        // The log listener is still registered here, so lines may arrive while this is written.
        std::lock_guard lock(logMutex);
        if (log.is_open())
            for (const auto& [seen, times] : screensSeen) log << fmt::format("screen {}x {}\n", times, seen);
    }
    // Judged after the loop, when all samples are in, so these faults may take the report past the
    // twenty that end a run.
    for (std::string& growth : JudgeMemory(report.memory, WarmUpChanges)) Fault("memory: " + growth);
    // The report is copied out before Ending's destructor runs Stop, so nothing that happens in
    // the shutdown changes it.
    return report;
}

}  // namespace

SoakReport RunSoak(const SoakOptions& options) {
    Soak soak(options);
    return soak.Run();
}

}  // namespace qz::play
