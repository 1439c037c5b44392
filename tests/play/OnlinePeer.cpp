#include "tests/play/OnlinePeer.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "apps/game/GameOptions.h"
#include "apps/game/GameServices.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/replication/NetworkObject.h"
#include "engine/replication/NetworkTransform.h"
#include "engine/replication/Protocol.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/xr/XrSystem.h"
#include "match/Beer.h"
#include "match/GameManager.h"
#include "match/GameTimer.h"
#include "match/MatchServices.h"
#include "match/cursor/Cursor.h"
#include "match/meat/Meat.h"
#include "match/meat/MeatHoldVisual.h"
#include "match/vr/VRGrabRequest.h"
#include "net/Kolvaris.h"
#include "net/LobbyManager.h"
#include "net/SessionManager.h"
#include "online/avatars/FixedViewAvatarDriver.h"
#include "online/flat/PCViewPeekController.h"
#include "online/player/PlayerAvatarSync.h"
#include "online/share/AvatarShareEndpoints.h"
#include "online/table/OnlineSceneParts.h"
#include "online/table/OnlineStartButton.h"
#include "online/table/OnlineTableState.h"
#include "online/table/Result_Net.h"
#include "shell/online/FreeMultiExitDialog.h"
#include "tests/play/ChildProcess.h"
#include "tests/play/HeadsetHands.h"

namespace qz::play {

using namespace engine;
using SteadyClock = std::chrono::steady_clock;

struct OnlinePeer::Services {
    apps::GameOptions options;
    std::unique_ptr<apps::GameServices> game;
};

namespace {

double WallSeconds() {
    return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

}  // namespace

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
        services->options.vrSim = true;
    }
    services->game = std::make_unique<apps::GameServices>(services->options);
    apps::StartApplication(services->options, *services->game, nullptr);
    apps::BeginStartup();
    lastFrame = WallSeconds();
    if (!RunUntil([] { return SystemManager::IsInitialized(); }, 60))
        throw std::runtime_error("the application did not start");
    SystemManager* system = SystemManager::Current();
    if (system && system->SaveData && system->SaveData->settings)
        system->SaveData->settings->playerName = options.name;
    Say("started");
    Meat::Eaten().Subscribe([](Meat* meat, int area) {
        Say(fmt::format("eaten area={} grade={}", area, meat ? static_cast<int>(meat->CurrentGrade()) : -1));
    });
    Meat::OnDone().Subscribe([] { Say("done"); });
    // A piece in a face, as every peer hears of it: whose face, and whether the piece shows on that head.
    PlayerAvatarSync::FaceHit.Subscribe([](PlayerAvatarSync& avatar, net::NetworkObject* meat) {
        const auto* visual = meat ? meat->GetObject().GetComponentInChildren<MeatHoldVisual>(true) : nullptr;
        Say(fmt::format("face hit seat={} mine={} on-head={}", avatar.SeatIndex(),
                        avatar.IsLocalPlayer() ? 1 : 0, visual && visual->IsAttached() ? 1 : 0));
    });
}

OnlinePeer::~OnlinePeer() {
    apps::FinishApplication();
    if (hands) engine::xr::XrSystem::SetDriver(nullptr);
}

void OnlinePeer::Play(OnlineMode mode, const std::string& room) {
    SystemManager* system = SystemManager::Current();
    system->onlineMode = mode;
    system->OnlinePassword = room;
    SceneManager::Load("GameFree");
    Frame();
}

void OnlinePeer::Frame() {
    const double now = Paced();
    Step(std::min(now - lastFrame, 0.1));
    lastFrame = now;
}

void OnlinePeer::SteadyFrame() {
    lastFrame = Paced();
    Step(1.0 / 60);
}

double OnlinePeer::Paced() const {
    // About sixty frames a second of the wall clock; the game's own time may run faster.
    constexpr double Interval = 1.0 / 60;
    const double now = WallSeconds();
    if (now - lastFrame >= Interval) return now;
    std::this_thread::sleep_for(std::chrono::duration<double>(Interval - (now - lastFrame)));
    return WallSeconds();
}

void OnlinePeer::Step(double seconds) {
    if (Time::TimeScale() == 1.0f) Time::SetTimeScale(options.timeScale);
    if (hands) hands->BeforeFrame(static_cast<float>(seconds) * Time::TimeScale());
    FrameLoop::RunFrame(seconds);
    if (holdingClock)
        for (GameTimer* timer : World::FindAll<GameTimer>())
            if (timer->IsServer() && timer->RemainingTime() < GameTimer::TimeMax() / 2)
                timer->SetTimer(GameTimer::TimeMax());
    Report();
}

bool OnlinePeer::RunUntil(const std::function<bool()>& done, double seconds) {
    const double until = WallSeconds() + seconds;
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
        auto* networked = meat->GetComponentInParent<net::NetworkObject>(true);
        if (networked && networked->IsSpawned()) ++count;
    }
    return count;
}

void OnlinePeer::Report() {
    const std::string scene = SceneName();
    if (scene != lastScene) {
        lastScene = scene;
        lastStatus.clear();
        lastResult.clear();
        lastMeats = -1;
        Say("scene " + scene);
    }
    if (GameManager* now = GameManager::Instance(); now != lastManager) {
        lastManager = now;
        if (now) Say("table " + scene);
    }
    const std::string status = Status();
    if (status != lastStatus) {
        lastStatus = status;
        std::string flat = status;
        for (char& c : flat)
            if (c == '\n') c = '|';
        Say("status " + flat);
    }
    GameManager* manager = GameManager::Instance();
    OnlineSceneParts* parts = manager ? manager->GetComponent<OnlineSceneParts>() : nullptr;
    if (SystemManager* system = SystemManager::Current(); system && AtTable()) {
        const int seat = system->MySeatIndex();
        if (seat != lastSeat) {
            lastSeat = seat;
            Say(fmt::format("seat {}", seat));
        }
    }
    if (AtTable() != lastReady) {
        lastReady = AtTable();
        if (lastReady) Say(GameManager::NetIsServer() ? "ready host" : "ready guest");
        OnlineTableState* state = manager ? OnlineTableState::Find(*manager) : nullptr;
        if (lastReady && state && GameManager::NetIsServer() && !state->sessionID.empty())
            Say("room " + state->sessionID);
    }
    if (OnlineTableState* state = manager ? OnlineTableState::Find(*manager) : nullptr) {
        std::string names;
        for (const ConnectData& player : state->host_connectDatas) names += player.UserName + ";";
        if (names != lastPlayers && AtTable()) {
            lastPlayers = names;
            Say("players " + names);
        }
    }
    ReportReactions();
    const int meats = MeatCount();
    if (meats != lastMeats && AtTable()) {
        lastMeats = meats;
        Say(fmt::format("meats {}", meats));
    }
    if (parts && parts->result_Net && parts->result_Net->IsActive()) {
        std::string rows;
        for (const auto& row : parts->result_Net->LastResults())
            rows += fmt::format("{}|{}|{}|{};", row.rank, row.name, row.score, row.isMine ? 1 : 0);
        if (rows != lastResult) {
            lastResult = rows;
            // Other players' pointers drawn over the board, which should show none.
            int pointers = 0;
            for (Cursor* cursor : World::FindAll<Cursor>())
                if (!cursor->IsOwner())
                    for (Image* image : cursor->GetObject().GetComponentsInChildren<Image>())
                        if (image->IsActiveAndEnabled()) ++pointers;
            Say(fmt::format("result {} host={} pointers={}", rows,
                            parts->result_Net->ShowsHostButtons() ? 1 : 0, pointers));
        }
    }
}

// Another player seen eating: a flat player's avatar carrying a piece to its mouth, a headset player's
// hand at its own face.
void OnlinePeer::ReportReactions() {
    if (!AtTable()) {
        reacting.clear();
        return;
    }
    for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>()) {
        if (avatar->IsLocalPlayer() || avatar->SeatIndex() < 0) continue;
        bool eating = false;
        if (const auto* simulated = avatar->GetObject().GetComponent<FixedViewAvatarDriver>())
            eating = simulated->IsEatMotionActive();
        else if (avatar->IsVRDevice() && avatar->headAnchor && avatar->handRAnchor) {
            // The anchors as the headset's owner sends them: its right hand comes up to the face, about
            // a third of a metre from the eyes, while at rest and over the table it is half a metre and more.
            eating = glm::distance(avatar->headAnchor->Position(), avatar->handRAnchor->Position()) < 0.38f;
        }
        bool& was = reacting[avatar->SeatIndex()];
        if (eating && !was) Say(fmt::format("reaction seat={} eats", avatar->SeatIndex()));
        was = eating;
    }
}

std::optional<Vec2> OnlinePeer::ScreenOf(const std::string& path) const {
    Object* object = World::Find(path);
    if (!object) return std::nullopt;
    return player->ScreenPoint(object->GetTransform().Position());
}

void OnlinePeer::DragTo(Vec2 from, Vec2 to, const std::function<bool()>& arrived) {
    player->MoveTo(from);
    Frame();
    player->Press();
    Frame();
    for (int i = 1; i <= 20; ++i) {
        player->MoveTo(glm::mix(from, to, static_cast<float>(i) / 20));
        Frame();
    }
    // The owner sends its pointer a few times a second: hold still until the host has the last place
    // (as far as this peer can see it), and a little longer.
    if (arrived) RunUntil(arrived, 20);
    RunFor(0.3);
    player->Release();
    Frame();
    Frame();
}

namespace {

// This peer's own spawned cursor, once the host has given it one.
Cursor* OwnSpawnedCursor() {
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

Vec3 OnlinePeer::Spot() const {
    // Each seat grills on its own part of the grate, so that nobody takes another's piece.
    const SystemManager* system = SystemManager::Current();
    const int seat = system ? system->MySeatIndex() : 0;
    const float a = Math::Deg2Rad * (45.0f + 90.0f * static_cast<float>(seat));
    return {0.08f * std::sin(a), -0.03f, 0.08f * std::cos(a)};
}

bool OnlinePeer::LayOnePiece() {
    const auto dish = ScreenOf("Table/Dish_Beef");
    const auto grate = player->ScreenPoint(Spot());
    if (!dish || !grate) return false;
    WaitForOwnCursor(30);
    const int before = MeatCount();
    DragTo(*dish, *grate);
    if (RunUntil([&] { return MeatCount() > before; }, 20)) return true;
    GameManager* manager = GameManager::Instance();
    int cursors = 0, owned = 0;
    for (Cursor* cursor : World::FindAll<Cursor>()) {
        ++cursors;
        if (cursor->IsOwner()) ++owned;
    }
    const Vec3 pointer = MatchServices::PointerPosition();
    Say(
        fmt::format("diagnose meats={} all={} cursors={} owned={} canInput={} dish=({:.0f},{:.0f}) "
                    "pointer=({:.0f},{:.0f})",
                    MeatCount(), World::FindAll<Meat>().size(), cursors, owned,
                    manager && manager->CanInput(), dish->x, dish->y, pointer.x, pointer.y));
    return false;
}

bool OnlinePeer::GrillAndEatOne(double grillGameSeconds) {
    if (!LayOnePiece()) return false;
    RunFor(grillGameSeconds / options.timeScale);
    const SystemManager* system = SystemManager::Current();
    const int seat = system ? system->MySeatIndex() : 0;
    // The piece nearest the spot it was laid on, where the host's pose put it.
    const auto nearest = [&]() -> Meat* {
        Meat* piece = nullptr;
        float best = 1e9f;
        for (Meat* meat : World::FindAll<Meat>()) {
            const Vec3 at = meat->GetTransform().Position();
            const float d = glm::distance(Vec2(at.x, at.z), Vec2(Spot().x, Spot().z));
            if (meat->IsOnPan() && d < best) best = d, piece = meat;
        }
        return piece;
    };
    // A busy host may have grilled it for less of its own time meanwhile; a piece eaten raw scores nothing.
    RunUntil(
        [&] {
            Meat* piece = nearest();
            return piece && piece->CurrentGrade() != Meat::Grade::Grade_Raw;
        },
        30);
    Meat* piece = nearest();
    const auto from = piece ? player->ScreenPoint(piece->GetTransform().Position()) : std::nullopt;
    // The own cup as it shows, a little off its centre where a hand lets go, on another side each time.
    const float turn = Math::Deg2Rad * 90.0f * static_cast<float>(eatenHere++ % 4);
    const Vec3 offCentre = 0.03f * Vec3(std::cos(turn), 0.0f, std::sin(turn));
    const std::string cupPath = fmt::format("Table/SeatCup_{}", seat);
    const auto overCup = [&]() -> std::optional<Vec2> {
        Object* cup = World::Find(cupPath);
        return cup ? player->ScreenPoint(cup->GetTransform().Position() + offCentre) : std::nullopt;
    };
    const auto to = overCup();
    if (!from || !to) return false;
    const Ref<Meat> held(*piece);
    player->MoveTo(*from);
    Frame();
    player->Press();
    Frame();
    for (int i = 1; i <= 20; ++i) {
        player->MoveTo(glm::mix(*from, overCup().value_or(*to), static_cast<float>(i) / 20));
        Frame();
    }
    // Following the cup while it comes out under the pointer, until it and the piece, as the host carries
    // it after the pointer, have come to rest there; then a moment longer.
    Vec3 cupWas(0.0f), pieceWas(0.0f);
    int still = 0;
    RunUntil(
        [&] {
            Object* cup = World::Find(cupPath);
            if (!held || !cup) return true;
            if (const auto aim = overCup()) player->MoveTo(*aim);
            const Vec3 cupAt = cup->GetTransform().Position(), pieceAt = held->GetTransform().Position();
            const bool resting =
                glm::distance(cupAt, cupWas) < 1e-4f && glm::distance(pieceAt, pieceWas) < 1e-3f;
            cupWas = cupAt;
            pieceWas = pieceAt;
            still = resting ? still + 1 : 0;
            return still >= 10;
        },
        20);
    RunFor(0.3);
    // Eaten there, at this seat's cup: a piece let go beside it goes away as well, uneaten.
    bool eaten = false;
    const Meat* const letGo = held.Get();
    const int handler = Meat::Eaten().Subscribe([&](Meat* meat, int area) {
        if (meat == letGo && area == seat + 1) eaten = true;
    });
    player->Release();
    RunUntil([&] { return eaten; }, 20);
    Meat::Eaten().Unsubscribe(handler);
    return eaten;
}

}  // namespace qz::play

namespace qz::play {

namespace {

std::optional<OnlineMode> ModeNamed(const std::string& name) {
    if (name == "quick") return OnlineMode::Quick;
    if (name == "friend_host") return OnlineMode::Friend_Host;
    if (name == "friend_client") return OnlineMode::Friend_Client;
    if (name == "free_quick") return OnlineMode::FreeMulti_Quick;
    if (name == "free_host") return OnlineMode::FreeMulti_Host;
    if (name == "free_client") return OnlineMode::FreeMulti_Client;
    return std::nullopt;
}

engine::Button* HostButton(const std::string& which) {
    GameManager* manager = GameManager::Instance();
    OnlineSceneParts* parts = manager ? manager->GetComponent<OnlineSceneParts>() : nullptr;
    if (!parts) return nullptr;
    if (which == "start")
        return parts->buttonOnlineStart ? parts->buttonOnlineStart->uiParam.button.Get() : nullptr;
    if (!parts->result_Net) return nullptr;
    return which == "replay" ? parts->result_Net->ReplayButton() : parts->result_Net->TitleButton();
}

// A call as a peer that ignores the rules would send it: straight onto its connection to the host,
// whoever owns the object.
template <typename... Args>
void SendRawCall(net::NetworkBehaviour& behaviour, uint8_t index, const Args&... args) {
    net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
    net::Writer message(framework);
    message.WriteByte(static_cast<uint8_t>(net::protocol::Msg::Call));
    message.WriteInt32(behaviour.GetNetworkObject()->ObjectId());
    message.WriteByte(behaviour.BehaviourIndex());
    message.WriteByte(index);
    (message.Write(args), ...);
    net::Writer segment(framework);
    segment.WriteByte(static_cast<uint8_t>(net::protocol::SegmentKind::Messages));
    segment.WritePacked(message.Length());
    segment.WriteRaw(message.Data());
    framework->GetTransport()->SendToServer(net::Channel::Reliable, segment.Data());
}

// The cursor's calls to the host, by their index.
constexpr uint8_t UpdatePositionCall = 3, SetPressCall = 4;

Cursor* OwnCursor() {
    for (Cursor* cursor : World::FindAll<Cursor>())
        if (cursor->IsOwner()) return cursor;
    return nullptr;
}

// Moves and presses every other player's cursor, as if it were this peer's.
int StealCursors() {
    int sent = 0;
    for (Cursor* cursor : World::FindAll<Cursor>()) {
        if (cursor->IsOwner() || !cursor->IsSpawned()) continue;
        SendRawCall(*cursor, UpdatePositionCall, Vec3(0.95f, 0.95f, 0.0f));
        SendRawCall(*cursor, SetPressCall, Vec3(0.1f, 0.1f, 0.0f), true, false, false, false, VRGrabRequest{},
                    Vec3(0.0f), Vec3(0.0f));
        ++sent;
    }
    return sent;
}

// Positions that are no numbers, through every way this peer has of sending one: its cursor's place,
// a press with a grab and a throw, and its avatar's anchors.
void SendNonsense() {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    if (Cursor* own = OwnCursor()) {
        SendRawCall(*own, UpdatePositionCall, Vec3(nan, inf, 0.0f));
        VRGrabRequest grab;
        grab.kind = VRGrabTargetKind::Dish;
        grab.dishPath = "Table/Dish_Beef";
        grab.localGrabPoint = Vec3(nan, 0.0f, -inf);
        grab.localGrabForward = Vec3(inf, nan, 0.0f);
        SendRawCall(*own, SetPressCall, Vec3(-inf, nan, nan), true, false, true, true, grab,
                    Vec3(nan, inf, 0), Vec3(inf, 0, nan));
        SendRawCall(*own, SetPressCall, Vec3(nan, nan, nan), false, false, true, true, grab,
                    Vec3(inf, inf, inf), Vec3(nan, 0, 0));
    }
    // The anchors' poses as the owner's updates carry them, every anchor at once.
    net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
    for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>()) {
        if (!avatar->IsLocalPlayer()) continue;
        const auto anchors = avatar->GetObject().GetComponentsInChildren<net::NetworkTransform>(true);
        net::Writer message(framework);
        message.WriteByte(static_cast<uint8_t>(net::protocol::Msg::OwnerUpdate));
        message.WriteInt32(avatar->GetNetworkObject()->ObjectId());
        message.WritePacked(1u << 30);  // a tick from far ahead, so that no later pose replaces it
        message.WritePacked(anchors.size());
        for (net::NetworkTransform* anchor : anchors) {
            message.WriteByte(anchor->BehaviourIndex());
            message.WriteByte(0);
            message.WriteVector3(Vec3(nan, inf, -inf));
            message.WriteQuaternion(Quat(nan, 0, inf, 0));
        }
        net::Writer segment(framework);
        segment.WriteByte(static_cast<uint8_t>(net::protocol::SegmentKind::Messages));
        segment.WritePacked(message.Length());
        segment.WriteRaw(message.Data());
        framework->GetTransport()->SendToServer(net::Channel::Unreliable, segment.Data());
    }
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// How many things this peer shows at places that are no numbers: pieces of meat, cursors, avatars and
// everything under them.
int NonFiniteThings() {
    int count = 0;
    const auto check = [&](const Object& root) {
        if (!Finite(root.GetTransform().Position())) ++count;
        for (const Transform* child : root.GetComponentsInChildren<Transform>(true))
            if (!Finite(child->Position())) ++count;
    };
    for (Meat* meat : World::FindAll<Meat>(true)) check(meat->GetObject());
    for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>(true)) check(avatar->GetObject());
    for (Cursor* cursor : World::FindAll<Cursor>(true)) {
        check(cursor->GetObject());
        if (!Finite(cursor->Position()) || !Finite(cursor->DisplayedNormalizedPosition())) ++count;
    }
    return count;
}

// Opens the overview peek with Tab and tells what it shows over the diners once a tag stands over each
// of the `diners` expected: their name tags, with or without a font to draw them in; then closes it again.
// Tab is pressed once the table's peek controller runs, as a player presses it once the table shows; the
// peek itself opens when the player's avatar and cursor are there, which may take a moment on a guest.
void Peek(OnlinePeer& peer, size_t diners) {
    GamePlayer& player = peer.Player();
    const auto tapTab = [&] {
        player.KeyDown(engine::input::Key::Tab);
        peer.Frame();
        player.KeyUp(engine::input::Key::Tab);
        peer.Frame();
    };
    const auto controller = [] {
        auto* found = World::FindFirst<PCViewPeekController>();
        return found && found->IsActiveAndEnabled() ? found : nullptr;
    };
    if (!peer.RunUntil([&] { return controller() != nullptr; }, 30)) {
        Say("peeked nocontroller");
        return;
    }
    tapTab();
    peer.RunUntil(
        [&] {
            PCViewPeekController* peek = controller();
            return PCViewPeekController::IsPeekActive && peek && peek->NameTagCount() >= diners;
        },
        30);
    std::vector<std::string> names;
    int unfonted = 0;
    for (WorldLabel* label : World::FindAll<WorldLabel>())
        if (label->GetObject().Name().starts_with("PeekNameTag_")) {
            names.push_back(label->Text());
            if (!label->GetFont()) ++unfonted;
        }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) joined += name + ";";
    Say(fmt::format("peeked open={} tags={} unfonted={}", PCViewPeekController::IsPeekActive ? 1 : 0, joined,
                    unfonted));
    // The beer mug on the table: how many of its parts draw, and whether it heeds its button.
    const auto beer = [] {
        Beer* mug = World::FindFirst<Beer>(true);
        int drawn = 0;
        if (mug)
            for (Renderer* r : mug->GetObject().GetComponentsInChildren<Renderer>(true))
                drawn += r->Enabled();
        return fmt::format("beer={} drawn={} deaf={}", mug ? 1 : 0, drawn, Beer::InputSuppressed ? 1 : 0);
    };
    Say("peek " + beer());
    tapTab();
    peer.RunUntil([] { return !PCViewPeekController::IsPeekActive; }, 10);
    Say(fmt::format("peek closed={}", PCViewPeekController::IsPeekActive ? 0 : 1));
    Say("peek " + beer());
}

// Asks to leave the table with Escape, answers No with the pad's A, asks again and clicks Yes: each step
// reports whether the question shows and whether the table takes input meanwhile.
void AskToLeave(OnlinePeer& peer) {
    GamePlayer& player = peer.Player();
    const auto tapEscape = [&] {
        player.KeyDown(engine::input::Key::Escape);
        peer.Frame();
        player.KeyUp(engine::input::Key::Escape);
        peer.Frame();
    };
    const auto state = [] {
        GameManager* manager = GameManager::Instance();
        auto* dialog = World::FindFirst<FreeMultiExitDialog>(true);
        return fmt::format("open={} canInput={} selected={}", FreeMultiExitDialog::IsOpen() ? 1 : 0,
                           manager && manager->CanInput() ? 1 : 0, dialog ? dialog->SelectedIndex() : -1);
    };
    // Escape once the question is there to be asked and the table takes input, as a player presses it.
    peer.RunUntil(
        [] {
            GameManager* manager = GameManager::Instance();
            auto* dialog = World::FindFirst<FreeMultiExitDialog>(true);
            return dialog && manager && manager->CanInput();
        },
        30);
    tapEscape();
    Say("asked " + state());
    Say(fmt::format("laid while asked {}", peer.LayOnePiece() ? 1 : 0));
    player.PadButton(engine::input::GamepadButton::South, true);
    peer.Frame();
    player.PadButton(engine::input::GamepadButton::South, false);
    peer.Frame();
    Say("answered " + state());
    tapEscape();
    auto* dialog = World::FindFirst<FreeMultiExitDialog>(true);
    Object* yes = dialog ? dialog->GetObject().FindDeep("Btn_Yes") : nullptr;
    if (!FreeMultiExitDialog::IsOpen() || !yes) {
        Say("no question " + state());
        return;
    }
    const Vec3 at = yes->GetTransform().Position();
    // The pointer glides to where the mouse went; the button hears it come over it on the way.
    player.MoveTo({at.x, at.y});
    peer.RunUntil(
        [] {
            auto* shown = World::FindFirst<FreeMultiExitDialog>(true);
            return shown && shown->SelectedIndex() == 0;
        },
        10);
    Say("pointed " + state());
    player.Press();
    peer.Frame();
    player.Release();
    peer.Frame();
}

}  // namespace

int OnlinePeer::Serve() {
    fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
    std::string pending;
    for (;;) {
        Frame();
        char buffer[256];
        const ssize_t got = read(0, buffer, sizeof buffer);
        if (got == 0) return 0;
        if (got > 0) pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "quit") return 0;
            Run(line);
        }
    }
}

void OnlinePeer::Run(const std::string& command) {
    std::istringstream words(command);
    std::string verb, argument, room;
    words >> verb >> argument >> room;
    if (verb == "play") {
        const auto mode = ModeNamed(argument);
        if (!mode) throw std::runtime_error("no mode " + argument);
        Play(*mode, room);
    } else if (verb == "lay") {
        Say((hands ? hands->LayOnePiece() : LayOnePiece()) ? "laid" : "not laid");
    } else if (verb == "grate") {
        std::string pieces;
        for (Meat* meat : World::FindAll<Meat>())
            if (meat->IsOnPan()) {
                const Vec3 at = meat->GetTransform().Position();
                pieces += fmt::format(" {:.3f},{:.3f}", at.x, at.z);
            }
        Say("grate" + pieces);
    } else if (verb == "eat") {
        Say((hands ? hands->GrillAndEatOne(6.0) : GrillAndEatOne()) ? "ate" : "missed");
    } else if (verb == "throw") {
        Say(hands && hands->ThrowAtAFace() ? "thrown" : "not thrown");
    } else if (verb == "start" || verb == "replay" || verb == "title") {
        Button* button = HostButton(verb);
        if (button && button->GetObject().ActiveInHierarchy()) {
            button->Click();
            Say("pressed " + verb);
        } else {
            Say("no " + verb);
        }
    } else if (verb == "silent") {
        JoinSilently(argument);
    } else if (verb == "name") {
        // The rest of the line as it stands, markup and all.
        SystemManager* system = SystemManager::Current();
        if (system && system->SaveData && system->SaveData->settings)
            system->SaveData->settings->playerName = command.substr(std::min(command.size(), size_t{5}));
        Say("named");
    } else if (verb == "garbage") {
        // Bytes that are no message of the game's, straight onto the connection to the host.
        net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
        if (framework && framework->GetTransport()) {
            const std::vector<uint8_t> junk{0xFF, 0xFE, 0x7F, 0x00, 0x13, 0x37, 0xFF, 0xFF, 0xFF, 0xFF};
            framework->GetTransport()->SendToServer(net::Channel::Reliable, junk);
            Say("sent garbage");
        } else {
            Say("no connection");
        }
    } else if (verb == "clock") {
        // "hold": the host's battle clock stays over half full; "end": it runs out in a few seconds.
        holdingClock = argument == "hold";
        if (argument == "end")
            for (GameTimer* timer : World::FindAll<GameTimer>())
                if (timer->IsServer()) timer->SetTimer(std::min(timer->RemainingTime(), 3.0f));
        Say("clock " + argument);
    } else if (verb == "sharing") {
        using network::avatarshare::AvatarShareEndpoints;
        if (argument == "on") {
            AvatarShareEndpoints::SetEnabled(true);
            network::avatarshare::AvatarShareConfig::ReceiveEnabled = true;
        }
        const double now = Time::Now(Clock::Unscaled);
        Say(fmt::format("sharing server={} client={} ticking={}", AvatarShareEndpoints::Server() ? 1 : 0,
                        AvatarShareEndpoints::Client() ? 1 : 0,
                        now - AvatarShareEndpoints::LastTick() < 1 ? 1 : 0));
    } else if (verb == "steal") {
        // Every other player's cursor first, as this peer sees the table.
        RunUntil(
            [] {
                GameManager* manager = GameManager::Instance();
                OnlineTableState* state = manager ? OnlineTableState::Find(*manager) : nullptr;
                size_t others = 0;
                for (Cursor* cursor : World::FindAll<Cursor>())
                    if (cursor->IsSpawned() && !cursor->IsOwner()) ++others;
                return state && others + 1 >= state->host_connectDatas.size();
            },
            30);
        Say(fmt::format("stole {}", StealCursors()));
    } else if (verb == "nonsense") {
        WaitForOwnCursor(30);
        RunUntil(
            [] {
                for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>())
                    if (avatar->IsLocalPlayer() && avatar->IsSpawned()) return true;
                return false;
            },
            30);
        SendNonsense();
        Say("sent nonsense");
    } else if (verb == "where") {
        WaitForOwnCursor(30);
        const Cursor* own = OwnCursor();
        Say(own ? fmt::format("where {:.2f} {:.2f} {}", own->Position().x, own->Position().y,
                              own->IsPressSynced() ? 1 : 0)
                : std::string("where nowhere"));
    } else if (verb == "aim") {
        // The pointer to a pixel of the screen, held there until the host has had the same place for a
        // second: the chopsticks at rest, sending nothing more.
        WaitForOwnCursor(30);
        player->MoveTo({std::stof(argument), std::stof(room)});
        Vec3 was(-1.0f);
        int still = 0;
        RunUntil(
            [&] {
                const Cursor* own = OwnCursor();
                if (!own) return false;
                still = own->Position() == was ? still + 1 : 0;
                was = own->Position();
                return still >= 60;
            },
            20);
        Say("aimed");
    } else if (verb == "seen") {
        // Where the other players' chopsticks show on this screen, as parts of its width and height.
        const auto others = [] {
            const auto cursors = World::FindAll<Cursor>();
            return std::count_if(cursors.begin(), cursors.end(),
                                 [](Cursor* c) { return c->IsSpawned() && !c->IsOwner(); });
        };
        RunUntil([&] { return others() > 0; }, 30);
        RunFor(0.2);  // a few frames on, as a player looks
        const Vec2 size = Vec2(player->ScreenSize());
        std::string seen;
        for (Cursor* cursor : World::FindAll<Cursor>())
            if (cursor->IsSpawned() && !cursor->IsOwner()) {
                const Vec3 at = cursor->GetTransform().Position();
                seen += fmt::format(" {:.2f},{:.2f}", at.x / size.x, at.y / size.y);
            }
        Say("seen" + seen);
    } else if (verb == "sane") {
        Say(fmt::format("nonfinite {}", NonFiniteThings()));
    } else if (verb == "peek") {
        Peek(*this, argument.empty() ? 1 : std::stoul(argument));
    } else if (verb == "leave") {
        AskToLeave(*this);
    } else if (verb == "measure") {
        Measure(std::stod(argument), room == "1");
    } else if (const auto said = HeadsetCommand(*this, verb)) {
        Say(*said);
    } else {
        throw std::runtime_error("no command " + verb);
    }
}

void OnlinePeer::JoinSilently(const std::string& room) {
    auto* lobbies = network::LobbyManager::Instance();
    auto* sessions = network::SessionManager::Instance();
    auto join = lobbies->JoinByPasswordAsync(room, OnlineTableState::LobbyBucketId,
                                             {{"S", "3"}, {"O", "true"}, {"M", "0"}});
    RunUntil([&] { return join.IsDone(); }, 30);
    network::LobbyInfoPtr lobby;
    try {
        lobby = join.Result();
    } catch (const std::exception& error) {
        Say(std::string("silent nolobby ") + error.what());
        return;
    }
    network::ConnectionToken token{"0", GameManager::SERVER_VERSION, room, std::nullopt, 0};
    auto start = sessions->StartClientAsync(lobby->OwnerPuid.value_or(""), token);
    RunUntil([&] { return start.IsDone(); }, 30);
    bool joined = false;
    try {
        joined = start.Result();
    } catch (const std::exception&) {
    }
    Say(joined ? "silent joined" : "silent refused");
    // Dropped, it leaves the lobby as the game would on its way back to the title.
    lostHandler = sessions->OnDisconnected().Subscribe([lobbies] {
        lobbies->LeaveLobbyAsync().Forget();
        Say("silent dropped");
    });
}

void OnlinePeer::Measure(double seconds, bool moving) {
    net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
    auto* transport = framework ? dynamic_cast<network::Kolvaris*>(framework->GetTransport()) : nullptr;
    if (!transport) {
        Say("measure: no table");
        return;
    }
    const bool host = framework->IsServerStarted();
    // What the relay adds to each segment: its kind, channel, socket name and peer id, ENet's protocol
    // and command headers, and IPv4 with UDP.
    const double perSegment = 4.0 + static_cast<double>(transport->SocketName().size()) + 16 + 12 + 28;
    uint64_t bytes = 0, segments = 0;
    std::set<int> senders;
    const int handler =
        host ? transport->serverReceivedData.Subscribe(
                   [&](std::span<const uint8_t> data, net::Channel, int id) {
                       if (id == net::HostClientId) return;
                       bytes += data.size();
                       ++segments;
                       senders.insert(id);
                   })
             : transport->clientReceivedData.Subscribe([&](std::span<const uint8_t> data, net::Channel) {
                   bytes += data.size();
                   ++segments;
               });
    const double start = WallSeconds();
    while (WallSeconds() - start < seconds) {
        if (moving) {
            const double t = WallSeconds() - start;
            const Vec2 size = Vec2(player->ScreenSize());
            player->MoveTo({size.x * (0.5f + 0.3f * static_cast<float>(std::sin(t * 1.7))),
                            size.y * (0.5f + 0.25f * static_cast<float>(std::cos(t * 1.1)))});
        }
        Frame();
    }
    if (host)
        transport->serverReceivedData.Unsubscribe(handler);
    else
        transport->clientReceivedData.Unsubscribe(handler);
    const double guests = host ? std::max<double>(1.0, static_cast<double>(senders.size())) : 1.0;
    const double rate =
        (static_cast<double>(bytes) + perSegment * static_cast<double>(segments)) / guests / seconds;
    Say(fmt::format("measured {} {:.0f} B/s {:.1f} segments/s", host ? "up" : "down", rate,
                    static_cast<double>(segments) / guests / seconds));
}

}  // namespace qz::play
