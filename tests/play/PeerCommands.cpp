#include "tests/play/PeerCommands.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/replication/NetworkObject.h"
#include "engine/replication/NetworkTransform.h"
#include "engine/replication/Protocol.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "match/Beer.h"
#include "match/GameManager.h"
#include "match/GameTimer.h"
#include "match/cursor/Cursor.h"
#include "match/meat/Meat.h"
#include "match/meat/MeatHoldVisual.h"
#include "match/vr/VRGrabRequest.h"
#include "net/Kolvaris.h"
#include "net/LobbyManager.h"
#include "net/SessionManager.h"
#include "online/avatars/AvatarDrivers.h"
#include "online/flat/PCViewPeekController.h"
#include "online/player/PlayerAvatarSync.h"
#include "online/share/AvatarShareEndpoints.h"
#include "online/table/OnlineSceneParts.h"
#include "online/table/OnlineStartButton.h"
#include "online/table/OnlineTableState.h"
#include "online/table/Result_Net.h"
#include "shell/app/SystemManager.h"
#include "shell/online/FreeMultiExitDialog.h"
#include "tests/play/ChildProcess.h"
#include "tests/play/FlatHands.h"
#include "tests/play/GamePlayer.h"
#include "tests/play/HeadsetHands.h"
#include "tests/play/OnlinePeer.h"
#include "vr/hands/interaction/VRHandRig.h"

namespace qz::play {

using namespace engine;

namespace {

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
    if (Cursor* own = MyCursor()) {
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

// Presses and lets go of a key over two of the peer's frames.
void TapKey(OnlinePeer& peer, engine::input::Key key) {
    peer.Player().KeyDown(key);
    peer.Frame();
    peer.Player().KeyUp(key);
    peer.Frame();
}

// Opens the overview peek with Tab and tells what it shows over the diners once a tag stands over each
// of the `diners` expected: their name tags, with or without a font to draw them in; then closes it again.
// Tab is pressed once the table's peek controller runs, as a player presses it once the table shows; the
// peek itself opens when the player's avatar and cursor are there, which may take a moment on a guest.
void Peek(OnlinePeer& peer, size_t diners) {
    const auto controller = [] {
        auto* found = World::FindFirst<PCViewPeekController>();
        return found && found->IsActiveAndEnabled() ? found : nullptr;
    };
    if (!peer.RunUntil([&] { return controller() != nullptr; }, 30)) {
        Say("peeked nocontroller");
        return;
    }
    TapKey(peer, engine::input::Key::Tab);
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
    TapKey(peer, engine::input::Key::Tab);
    peer.RunUntil([] { return !PCViewPeekController::IsPeekActive; }, 10);
    Say(fmt::format("peek closed={}", PCViewPeekController::IsPeekActive ? 0 : 1));
    Say("peek " + beer());
}

// Asks to leave the table with Escape, answers No with the pad's A, asks again and clicks Yes: each step
// reports whether the question shows and whether the table takes input meanwhile.
void AskToLeave(OnlinePeer& peer) {
    GamePlayer& player = peer.Player();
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
    TapKey(peer, engine::input::Key::Escape);
    Say("asked " + state());
    Say(fmt::format("laid while asked {}", peer.Flat()->LayOnePiece() ? 1 : 0));
    player.PadButton(engine::input::GamepadButton::South, true);
    peer.Frame();
    player.PadButton(engine::input::GamepadButton::South, false);
    peer.Frame();
    Say("answered " + state());
    TapKey(peer, engine::input::Key::Escape);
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

PeerCommands::PeerCommands(OnlinePeer& owner) : peer(owner) {
    peer.AfterEachFrame([this] {
        HoldTheClock();
        WatchHeldPieces();
    });
}

// A player's hand poses go out every 0.2 s, and are eased into over as long.
constexpr double PoseDelay = 0.5;  // s of the wall clock

void PeerCommands::WatchHeldPieces() {
    HeldWatch& watch = heldWatch;
    if (!watch.on) return;
    for (Cursor* cursor : World::FindAll<Cursor>()) {
        Meat* held = cursor->IsSpawned() && !cursor->IsOwner() ? cursor->HoldMeatObject() : nullptr;
        PlayerAvatarSync* player = nullptr;
        for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>())
            if (held && avatar->OwnerId() == AvatarCursors::OwnerOf(*cursor)) player = avatar;
        const Transform* hand =
            player ? (cursor->IsLeftHandSynced() ? player->handLAnchor : player->handRAnchor).Get() : nullptr;
        if (!hand) continue;
        // The anchor follows the controller; the tool's tip stands ahead of it.
        const Vec3 tip = hand->Position() + hand->Rotation() * vr::VRHandRig::ToolTip;
        const auto* hold = held->GetObject().GetComponentInChildren<MeatHoldVisual>(true);
        const Vec3 piece = hold && hold->visual ? hold->visual->Position() : held->GetTransform().Position();
        // A piece newly held is watched once the hand's pose sent since the take has reached this peer,
        // and only while hand and piece keep still for longer than the poses take to come.
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        if (watch.piece != held) watch.piece = held, watch.heldSince = now;
        if (!(glm::distance(tip, watch.lastTip) < 0.002f && glm::distance(piece, watch.lastPiece) < 0.002f)) {
            watch.lastTip = tip;
            watch.lastPiece = piece;
            watch.stillSince = now;
        }
        if (now - watch.heldSince >= PoseDelay && now - watch.stillSince >= PoseDelay) {
            watch.farthest = std::max(watch.farthest, glm::distance(tip, piece));
            ++watch.stillFrames;
        }
        return;
    }
    watch.lastTip = watch.lastPiece = Vec3(NAN);
    watch.piece = nullptr;
}

void PeerCommands::HoldTheClock() const {
    if (!holdingClock) return;
    for (GameTimer* timer : World::FindAll<GameTimer>())
        if (timer->IsServer() && timer->RemainingTime() < GameTimer::TimeMax() / 2)
            timer->SetTimer(GameTimer::TimeMax());
}

void PeerCommands::Run(const std::string& command) {
    std::istringstream words(command);
    std::string verb, argument, room;
    words >> verb >> argument >> room;
    if (verb == "play") {
        const auto mode = ModeNamed(argument);
        if (!mode) throw std::runtime_error("no mode " + argument);
        peer.Play(*mode, room);
    } else if (verb == "lay") {
        Say((peer.Headset() ? peer.Headset()->LayOnePiece() : peer.Flat()->LayOnePiece()) ? "laid"
                                                                                          : "not laid");
    } else if (verb == "grate") {
        std::string pieces;
        for (Meat* meat : World::FindAll<Meat>())
            if (meat->IsOnPan()) {
                const Vec3 at = meat->GetTransform().Position();
                pieces += fmt::format(" {:.3f},{:.3f}", at.x, at.z);
            }
        Say("grate" + pieces);
    } else if (verb == "eat") {
        // "eat turned": a headset player turns the piece over by the wrist on its way to the mouth.
        Say((peer.Headset() ? peer.Headset()->GrillAndEatOne(6.0, argument == "turned")
                            : peer.Flat()->GrillAndEatOne())
                ? "ate"
                : "missed");
    } else if (verb == "throw") {
        Say(peer.Headset() && peer.Headset()->ThrowAtAFace() ? "thrown" : "not thrown");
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
        peer.RunUntil(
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
        peer.WaitForOwnCursor(30);
        peer.RunUntil(
            [] {
                for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>())
                    if (avatar->IsLocalPlayer() && avatar->IsSpawned()) return true;
                return false;
            },
            30);
        SendNonsense();
        Say("sent nonsense");
    } else if (verb == "where") {
        peer.WaitForOwnCursor(30);
        const Cursor* own = MyCursor();
        Say(own ? fmt::format("where {:.2f} {:.2f} {}", own->Position().x, own->Position().y,
                              own->IsPressSynced() ? 1 : 0)
                : std::string("where nowhere"));
    } else if (verb == "aim") {
        // The chopsticks at rest at a pixel, sending nothing more.
        peer.Flat()->HoldAt({std::stof(argument), std::stof(room)});
        Say("aimed");
    } else if (verb == "seen") {
        // Where the other players' chopsticks show on this screen, as parts of its width and height.
        const auto others = [] {
            const auto cursors = World::FindAll<Cursor>();
            return std::count_if(cursors.begin(), cursors.end(),
                                 [](Cursor* c) { return c->IsSpawned() && !c->IsOwner(); });
        };
        peer.RunUntil([&] { return others() > 0; }, 30);
        peer.RunFor(0.2);  // a few frames on, as a player looks
        const Vec2 size = Vec2(peer.Player().ScreenSize());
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
        Peek(peer, argument.empty() ? 1 : std::stoul(argument));
    } else if (verb == "leave") {
        AskToLeave(peer);
    } else if (verb == "watch") {
        heldWatch = {};
        heldWatch.on = true;
        Say("watching");
    } else if (verb == "held") {
        Say(fmt::format("held {:.3f} still={}", heldWatch.farthest, heldWatch.stillFrames));
        heldWatch = {};
    } else if (verb == "measure") {
        Measure(std::stod(argument), room == "1");
    } else if (const auto said = HeadsetCommand(peer, verb)) {
        Say(*said);
    } else {
        throw std::runtime_error("no command " + verb);
    }
}

void PeerCommands::JoinSilently(const std::string& room) {
    auto* lobbies = network::LobbyManager::Instance();
    auto* sessions = network::SessionManager::Instance();
    auto join = lobbies->JoinByPasswordAsync(room, OnlineTableState::LobbyBucketId,
                                             {{"S", "3"}, {"O", "true"}, {"M", "0"}});
    peer.RunUntil([&] { return join.IsDone(); }, 30);
    network::LobbyInfoPtr lobby;
    try {
        lobby = join.Result();
    } catch (const std::exception& error) {
        Say(std::string("silent nolobby ") + error.what());
        return;
    }
    network::ConnectionToken token{"0", GameManager::SERVER_VERSION, room, std::nullopt, 0};
    auto start = sessions->StartClientAsync(lobby->OwnerPuid.value_or(""), token);
    peer.RunUntil([&] { return start.IsDone(); }, 30);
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

void PeerCommands::Measure(double seconds, bool moving) {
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
            const Vec2 size = Vec2(peer.Player().ScreenSize());
            peer.Player().MoveTo({size.x * (0.5f + 0.3f * static_cast<float>(std::sin(t * 1.7))),
                                  size.y * (0.5f + 0.25f * static_cast<float>(std::cos(t * 1.1)))});
        }
        peer.Frame();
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
