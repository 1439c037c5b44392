#include "tests/play/HeadsetHands.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "match/cursor/Cursor.h"
#include "match/meat/Meat.h"
#include "match/meat/MeatHoldVisual.h"
#include "match/table/Dish.h"
#include "match/table/Veggy.h"
#include "match/vr/VRTabletop.h"
#include "online/avatars/FixedViewAvatarDriver.h"
#include "online/avatars/FreeMultiStage.h"
#include "online/flat/PCViewPeekController.h"
#include "online/player/PlayerAvatarSync.h"
#include "shell/app/SystemManager.h"
#include "tests/play/ChildProcess.h"
#include "tests/play/OnlinePeer.h"
#include "vr/hands/interaction/VRHandRig.h"
#include "vr/hands/online/VRNetCursorDriver.h"
#include "vr/hands/throwing/ThrowTuning.h"
#include "vr/scene/VRNetBootstrap.h"
#include "vr/scene/VRSceneBootstrap.h"

namespace qz::play {

using namespace engine;

namespace {

// The tool points down at the table to take and lay, and lies flatter to lift a piece off the grate.
const Quat Down = Math::Euler(60, 0, 0);
const Quat Level = Math::Euler(15, 0, 0);
constexpr float ThrowFlightSeconds = 0.4f;  // game time from the release to the face
constexpr float Gravity = 9.81f;            // the flights' default
constexpr float ArmsLength = 0.6f;          // m, from the shoulder to the hand's grip
constexpr double StillAfterTheTake = 1.0;   // s of the wall clock

const Scene* TableScene() {
    Object* table = World::Find("Table");
    return table ? table->GetScene() : nullptr;
}

Cursor* OwnCursor() {
    for (Cursor* cursor : World::FindAll<Cursor>())
        if (cursor->IsSpawned() && cursor->IsOwner()) return cursor;
    return nullptr;
}

Quat Heading(const Transform& head) {
    return Math::AngleAxis(head.EulerAngles().y, Math::Up);
}

const Transform* SeatOf(int seat) {
    const FreeMultiStage* stage = World::FindFirst<FreeMultiStage>(true);
    return stage ? stage->GetSeatAnchor(seat) : nullptr;
}

float OffTheSeat(Vec3 head, const Transform& seat) {
    const Vec3 d = head - seat.Position();
    return glm::length(Vec2(d.x, d.z));
}

}  // namespace

// Wherever the player's room put the head: the table's recentre seats it.
HeadsetHands::HeadsetHands()
    : driver(&testing::InstallScriptedHeadset({0.1f, 1.2f, 0.1f}, Math::Euler(10, 30, 0))) {}

void HeadsetHands::BeforeFrame(float gameSeconds) {
    xr::XrRig* rig = xr::XrRig::Current();
    if (!rig || !rig->head) {
        placedAny = false;
        return;
    }
    const Transform& origin = rig->GetTransform();
    if (rigSeen.Get() != rig) placedAny = false;  // a new scene's rig
    rigSeen = Ref<xr::XrRig>(*rig);
    if (!placedAny) {
        // Hands rest low at the sides until a move needs them.
        const Transform& head = *rig->head;
        const Quat heading = Heading(head);
        for (Hand hand : {Hand::Left, Hand::Right}) placed[hand] = {RestFor(hand), heading, Vec3(0.0f)};
        placedAny = true;
    } else if (origin.Position() != rigAt || origin.Rotation() != rigTurn) {
        // The player's hands are the rig's: a recentre or a seat that moves it carries them along.
        const Quat turn = origin.Rotation() * Math::Inverse(rigTurn);
        for (Hand hand : {Hand::Left, Hand::Right}) {
            auto& p = placed[hand];
            p.tip = origin.Position() + turn * (p.tip - rigAt);
            p.rotation = Math::Normalized(turn * p.rotation);
            p.velocity = turn * p.velocity;
        }
    }
    rigAt = origin.Position();
    rigTurn = origin.Rotation();
    for (Hand hand : {Hand::Left, Hand::Right}) placed[hand].tip += placed[hand].velocity * gameSeconds;
    Repose();
}

void HeadsetHands::Repose() {
    if (xr::XrRig::Current()) placed.Repose(*driver);
}

void HeadsetHands::Place(Vec3 tip, Quat rotation) {
    Reaching() = {tip, rotation, Vec3(0.0f)};
    Repose();
}

void HeadsetHands::Grip(bool down) {
    driver->hands[static_cast<size_t>(reaching)].grip = down ? 1.0f : 0.0f;
    peer->Frame();
}

void HeadsetHands::MoveTo(Vec3 to, int frames) {
    const Vec3 from = Reaching().tip;
    for (int i = 1; i <= frames; ++i) {
        Place(Math::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)), Reaching().rotation);
        peer->Frame();
    }
}

// Low at the hand's own side, under the shoulder.
Vec3 HeadsetHands::RestFor(Hand hand) const {
    const xr::XrRig* rig = xr::XrRig::Current();
    if (!rig || !rig->head) return Vec3(NAN);
    const float side = hand == Hand::Left ? -1.0f : 1.0f;
    return Head() + Heading(*rig->head) * Vec3(0.35f * side, -0.38f, 0.0f);
}

void HeadsetHands::Use(Hand hand) {
    if (hand == reaching) return;
    MoveTo(RestFor(reaching), 10);
    reaching = hand;
}

Vec3 HeadsetHands::Head() const {
    xr::XrRig* rig = xr::XrRig::Current();
    return rig && rig->head ? rig->head->Position() : Vec3(NAN);
}

Vec3 HeadsetHands::Mouth() const {
    xr::XrRig* rig = xr::XrRig::Current();
    auto* hands = World::FindFirst<vr::VRNetCursorDriver>();
    if (!rig || !rig->head || !hands) return Vec3(NAN);
    return rig->head->Position() + Heading(*rig->head) * hands->mouthLocalOffset;
}

// Each seat grills on its own part of the grate, as the flat players do, shown where the headset shows it.
Vec3 HeadsetHands::Spot() const {
    const SystemManager* system = SystemManager::Current();
    const int seat = system ? system->MySeatIndex() : 0;
    const float a = Math::Deg2Rad * (45.0f + 90.0f * static_cast<float>(seat));
    const Vec3 logical{0.08f * std::sin(a), 0.03f, 0.08f * std::cos(a)};
    return VRTabletopPresentation::ToDisplay(TableScene(), logical);
}

Meat* HeadsetHands::Held() const {
    Cursor* cursor = OwnCursor();
    return cursor ? cursor->HoldMeatObject() : nullptr;
}

// Where the player sees the dish: its copy served at the seat, else the dish itself.
Vec3 HeadsetHands::DishShownAt() const {
    Object* dish = World::Find("Table/Dish_Beef");
    if (!dish) return Vec3(NAN);
    if (const VRTabletopProp* copy = VRTabletopProp::For(dish->GetComponent<Collider>()))
        return copy->GetTransform().Position();
    return VRTabletopPresentation::ToDisplay(TableScene(), dish->GetTransform().Position());
}

// A seated player reaches from the shoulder without leaning: the reaching hand's controller, not the
// tool's tip, within an arm's length of the shoulder on its side.
bool HeadsetHands::WithinReach() const {
    xr::XrRig* rig = xr::XrRig::Current();
    if (!rig || !rig->head || !rig->Controller(reaching)) return false;
    const float side = reaching == Hand::Left ? -1.0f : 1.0f;
    const Vec3 shoulder = Head() + Heading(*rig->head) * Vec3(0.18f * side, -0.25f, 0.0f);
    return glm::distance(rig->Controller(reaching)->Position(), shoulder) <= ArmsLength;
}

// The dish is served within reach of one shoulder or the other, wherever the seat is: the chopstick
// hand takes from it where it reaches, else the tongs in the other hand do.
Meat* HeadsetHands::TakeFromDish() {
    const Vec3 at = DishShownAt();
    if (!std::isfinite(at.x)) return nullptr;
    bool reached = false;
    for (Hand hand : {Hand::Right, Hand::Left}) {
        Use(hand);
        MoveTo(at + Vec3(0.0f, 0.12f, 0.0f), 20);
        MoveTo(at + Vec3(0.0f, 0.03f, 0.0f), 10);
        Place(at + Vec3(0.0f, 0.03f, 0.0f), Down);
        peer->Frame();
        peer->Frame();
        if ((reached = WithinReach())) break;
    }
    if (!reached) {
        Use(Hand::Right);
        Say(fmt::format("diagnose: the dish stands out of reach, at {:.2f} {:.2f} {:.2f}", at.x, at.y, at.z));
        return nullptr;
    }
    // Every piece this peer shows from the take on is a new one, and it is shown in the tool: the worst
    // distance from the tip over the frames until the hand holds it and a few more, the hand kept still.
    std::vector<Ref<Meat>> before;
    for (Meat* meat : World::FindAll<Meat>()) before.emplace_back(*meat);
    float farthest = 0.0f;
    const auto measure = [&] {
        for (Meat* meat : World::FindAll<Meat>()) {
            if (std::any_of(before.begin(), before.end(),
                            [&](const Ref<Meat>& old) { return old.Get() == meat; }))
                continue;
            farthest = std::max(farthest, glm::distance(ShownAt(*meat), Reaching().tip));
        }
    };
    Grip(true);
    // The host makes the piece and tells this peer that the cursor holds it.
    if (!peer->RunUntil(
            [&] {
                measure();
                return Held() != nullptr;
            },
            5)) {
        Say("diagnose: the dish gave the hand nothing");
        Grip(false);
        Use(Hand::Right);
        return nullptr;
    }
    // The hand keeps still a moment longer, for as long as the others take to see it take the piece.
    int frames = 0;
    peer->RunUntil(
        [&] {
            measure();
            return !Held() || ++frames > 10;
        },
        5);
    peer->RunFor(StillAfterTheTake);
    Say(fmt::format(
        "took from the {} dish with the {} hand, shown at most {:.3f} m from the tip",
        VRTabletopProp::For(World::Find("Table/Dish_Beef")->GetComponent<Collider>()) ? "served" : "shared",
        reaching == Hand::Left ? "left" : "right", farthest));
    return Held();
}

// Where this peer draws the piece: its visual, which a hold may move off the piece itself.
Vec3 HeadsetHands::ShownAt(const Meat& piece) {
    if (const auto* hold = piece.GetObject().GetComponentInChildren<MeatHoldVisual>(true);
        hold && hold->visual)
        return hold->visual->Position();
    return VRTabletopPresentation::ToDisplay(piece.GetObject().GetScene(), piece.GetTransform().Position());
}

bool HeadsetHands::Take(Meat& piece) {
    Use(Hand::Right);
    const Vec3 at = piece.GetTransform().Position();
    MoveTo(at + Vec3(0.0f, 0.10f, -0.05f), 20);
    Place(at + Vec3(0.0f, 0.025f, -0.05f), Level);
    peer->Frame();
    peer->Frame();
    Grip(true);
    const Ref<Meat> wanted(piece);
    if (!peer->RunUntil([&] { return !wanted || Held() == wanted.Get(); }, 5) || !wanted) {
        Say("diagnose: the hand did not lift the piece off the grate");
        Grip(false);
        return false;
    }
    return true;
}

// The wrist stays rolled once the piece is over: rolled back, it would turn the piece again.
bool HeadsetHands::TurnOver(Meat& piece) {
    const Ref<Meat> held(piece);
    const int before = piece.SideValue();
    for (int degrees = 5; degrees <= 70; degrees += 5) {
        Place(Reaching().tip, Level * Math::AngleAxis(static_cast<float>(degrees), Math::Forward));
        peer->Frame();
    }
    // The host turns it and tells this peer the side it now lies on.
    if (!peer->RunUntil([&] { return !held || held->SideValue() != before; }, 5) || !held) {
        Say("diagnose: the rolled wrist did not turn the piece over");
        return false;
    }
    Say(fmt::format("turned side={}", held->SideValue()));
    return true;
}

void HeadsetHands::LookAtTheTable(float pitchDegrees) {
    xr::XrRig* rig = xr::XrRig::Current();
    const SystemManager* system = SystemManager::Current();
    const Transform* seat = system ? SeatOf(system->MySeatIndex()) : nullptr;
    if (!rig || !seat) return;
    const Quat along = vr::VRNetBootstrap::SeatFacing(*seat);
    driver->head.rotation =
        Math::Inverse(rig->GetTransform().Rotation()) * along * Math::Euler(pitchDegrees, 0, 0);
    peer->Frame();
}

void HeadsetHands::HoverOverTheDish() {
    Use(Hand::Right);
    const Vec3 at = DishShownAt();
    if (std::isfinite(at.x)) MoveTo(at + Vec3(0.0f, 0.04f, 0.0f), 20);
}

bool HeadsetHands::LayOnePiece() {
    const int before = peer->MeatCount();
    Meat* piece = TakeFromDish();
    if (!piece) return false;
    const Ref<Meat> held(*piece);
    const Vec3 spot = Spot();
    MoveTo(spot + Vec3(0.0f, 0.08f, 0.0f), 30);
    MoveTo(spot, 10);
    // Hold still until the host has the piece over the spot, as far as this peer sees it.
    peer->RunUntil(
        [&] {
            if (!held) return true;
            const Vec3 at = held->GetTransform().Position();
            return glm::distance(Vec2(at.x, at.z), Vec2(spot.x, spot.z)) < 0.05f;
        },
        5);
    Grip(false);
    MoveTo(spot + Vec3(0.0f, 0.15f, -0.1f), 10);
    Use(Hand::Right);
    const bool laid =
        peer->RunUntil([&] { return held && held->IsOnPan() && peer->MeatCount() > before - 1; }, 5);
    if (!laid)
        Say("diagnose: the piece did not come to lie on the grate");
    else
        Say(fmt::format("laid at {:.3f},{:.3f}", held->GetTransform().Position().x,
                        held->GetTransform().Position().z));
    return laid;
}

bool HeadsetHands::GrillAndEatOne(double grillGameSeconds, bool turn) {
    if (!Bite(grillGameSeconds, turn)) return false;
    // Hold it there a moment, as a player takes a bite, then let go: for some frames as well as some time,
    // so that the other peers get the hand at the face however slowly a busy machine runs this one.
    peer->RunFor(0.6);
    for (int frame = 0; frame < 30; ++frame) peer->Frame();
    return Swallow();
}

bool HeadsetHands::Bite(double grillGameSeconds, bool turn) {
    biting = {};
    if (!LayOnePiece()) return false;
    // The piece nearest this seat's spot.
    const Vec3 spot = Spot();
    peer->RunFor(grillGameSeconds / peer->TimeScale());
    Meat* piece = nullptr;
    float best = 1e9f;
    for (Meat* meat : World::FindAll<Meat>()) {
        const Vec3 at = meat->GetTransform().Position();
        const float d = glm::distance(Vec2(at.x, at.z), Vec2(spot.x, spot.z));
        if (meat->IsOnPan() && d < best) best = d, piece = meat;
    }
    if (!piece || !Take(*piece)) return false;
    piecesBeforeBite = peer->MeatCount();
    // Up from the grate, then to the mouth under the eyes, where the hand snaps to the own eat area.
    MoveTo(Reaching().tip + Vec3(0.0f, 0.15f, 0.0f), 15);
    if (turn && !TurnOver(*piece)) {
        Grip(false);
        return false;
    }
    MoveTo(Mouth(), 30);
    auto* hands = World::FindFirst<vr::VRNetCursorDriver>();
    if (!hands || !peer->RunUntil([hands] { return hands->IsSnapping(); }, 2)) {
        Say("diagnose: no snap at the mouth");
        Grip(false);
        return false;
    }
    biting = Ref<Meat>(*piece);
    return true;
}

// Lets go of the piece held at the mouth.
bool HeadsetHands::Swallow() {
    const Ref<Meat> held = std::exchange(biting, {});
    const int before = piecesBeforeBite;
    Grip(false);
    const bool eaten = peer->RunUntil([&] { return !held || peer->MeatCount() < before; }, 5);
    if (!eaten) Say("diagnose: let go at the mouth and not eaten");
    MoveTo(Head() + Heading(*xr::XrRig::Current()->head) * Vec3(0.35f, -0.38f, 0.1f), 10);
    return eaten;
}

// A vegetable touched where this seat is served it, heard as the host tells this peer it crunched.
bool HeadsetHands::CrunchAVegetable() {
    Use(Hand::Right);
    Veggy* vegetable = nullptr;
    const VRTabletopProp* copy = nullptr;
    for (Veggy* veggy : World::FindAll<Veggy>())
        if ((copy = VRTabletopProp::For(veggy->GetComponent<Collider>()))) {
            vegetable = veggy;
            break;
        }
    if (!vegetable || !copy || !copy->ContactCollider()) {
        Say("diagnose: no vegetable is served at the seat");
        return false;
    }
    const Vec3 at = copy->ContactCollider()->WorldBounds().Center();
    MoveTo(at + Vec3(0.0f, 0.12f, 0.0f), 20);
    Place(at + Vec3(0.0f, 0.02f, 0.0f), Down);
    peer->Frame();
    if (!WithinReach()) {
        Say(fmt::format("diagnose: the vegetable stands out of reach, at {:.2f} {:.2f} {:.2f}", at.x, at.y,
                        at.z));
        return false;
    }
    auto* hands = World::FindFirst<vr::VRNetCursorDriver>();
    const auto hovered = [&] {
        for (const auto& hand : hands->Hands())
            if (!hand->isLeft && hand->CurrentHoverTarget() == vegetable) return true;
        return false;
    };
    if (!hands || !peer->RunUntil(hovered, 5)) {
        Say("diagnose: the hand does not find the served vegetable");
        return false;
    }
    Grip(true);
    const bool crunched = peer->RunUntil(
        [] {
            for (AudioSource* source : World::FindAll<AudioSource>())
                if (source->IsPlaying() && source->clip &&
                    source->clip->Name().find("veggy") != std::string::npos)
                    return true;
            return false;
        },
        5);
    Grip(false);
    MoveTo(at + Vec3(0.0f, 0.15f, 0.0f), 10);
    if (!crunched) Say("diagnose: no crunch came back");
    return crunched;
}

PlayerAvatarSync* HeadsetHands::OtherPlayer() const {
    for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>())
        if (!avatar->IsLocalPlayer() && !avatar->IsBot() && avatar->SeatIndex() >= 0 && avatar->HeadAnchor())
            return avatar;
    return nullptr;
}

bool HeadsetHands::ThrowAtAFace() {
    PlayerAvatarSync* target = OtherPlayer();
    if (!target) {
        Say("diagnose: nobody to throw at");
        return false;
    }
    Meat* piece = TakeFromDish();
    if (!piece) return false;
    // Wind up low over the table's near edge, where the cursor still holds the piece close under the hand,
    // coming from the side of the hand that took it: a piece lifted past the face is eaten, not thrown.
    const Transform& head = *xr::XrRig::Current()->head;
    const float side = reaching == Hand::Left ? -1.0f : 1.0f;
    const Vec3 windUp = head.Position() + Heading(head) * Vec3(0.2f * side, -0.15f, 0.3f);
    MoveTo(head.Position() + Heading(head) * Vec3(0.35f * side, -0.40f, 0.35f), 20);
    MoveTo(windUp, 20);
    peer->RunFor(0.2);
    // The flight the host will fly from where the hand lets go, ballistic into the head. The hand flicks
    // for a few frames at the release speed, which the host scales by the throw settings' factor.
    const Vec3 face = target->HeadAnchor()->Position();
    constexpr int FlickFrames = 2;
    const float flick = peer->TimeScale() / 60.0f * FlickFrames;
    const float t = ThrowFlightSeconds;
    const float scale = vr::MeatThrowSettings::FindOrDefault(nullptr).throwVelocityScale;
    Vec3 v{0.0f}, letGo = windUp;
    for (int round = 0; round < 3; ++round) {
        const Vec3 origin = VRTabletopPresentation::ToLogical(TableScene(), letGo);
        v = (face - origin) / t + Vec3(0.0f, 0.5f * Gravity * t, 0.0f);
        letGo = windUp + v / scale * flick;
    }
    Reaching().velocity = v / scale;
    for (int i = 0; i < FlickFrames; ++i) peer->SteadyFrame();
    driver->hands[static_cast<size_t>(reaching)].grip = 0;
    peer->SteadyFrame();
    Reaching().velocity = Vec3(0.0f);
    Repose();
    Use(Hand::Right);
    Say(fmt::format("threw at seat {}", target->SeatIndex()));
    return true;
}

std::string HeadsetHands::SeatReport() const {
    const xr::XrRig* rig = xr::XrRig::Current();
    const SystemManager* system = SystemManager::Current();
    const Transform* seat = system ? SeatOf(system->MySeatIndex()) : nullptr;
    if (!rig || !rig->head || !seat) return "seat unknown";
    Vec3 look = rig->head->Forward(), along = vr::VRNetBootstrap::SeatFacing(*seat) * Math::Forward;
    look.y = along.y = 0;
    return fmt::format("seat {} head-off={:.3f} look={:.4f}", system->MySeatIndex(),
                       OffTheSeat(Head(), *seat), glm::dot(Math::Normalized(look), Math::Normalized(along)));
}

std::optional<std::string> HeadsetCommand(OnlinePeer& peer, const std::string& verb) {
    HeadsetHands* hands = peer.Headset();
    if (verb == "bite") return hands && hands->Bite(6.0) ? "biting" : "no bite";
    if (verb == "swallow") return hands && hands->Swallow() ? "ate" : "missed";
    if (verb == "hover") {
        if (!hands) return "no hover";
        hands->HoverOverTheDish();
        return "hovering";
    }
    if (verb == "crunch") return hands && hands->CrunchAVegetable() ? "crunched" : "no crunch";
    if (verb == "seat") {
        if (!hands) return "seat unknown";
        // Once the host has seated this player: the seat that the headset's seat follows is its own.
        peer.RunUntil(
            [] {
                const SystemManager* system = SystemManager::Current();
                const Transform* seat = system ? SeatOf(system->MySeatIndex()) : nullptr;
                vr::VRSceneBootstrap* bootstrap = vr::VRSceneBootstrap::Find();
                if (!seat || !bootstrap || !bootstrap->HasSeatAnchor()) return false;
                const Vec3 d = bootstrap->SeatPosition() - seat->Position();
                return glm::length(Vec2(d.x, d.z)) < 1e-3f;
            },
            20);
        return hands->SeatReport();
    }
    if (verb == "served") {
        // Whatever is served at this peer's seat and stands on a seat's cup, shown yet or not.
        std::vector<std::pair<std::string, Bounds>> cups;
        const Object* table = World::Find("Table");
        for (const Renderer* r :
             table ? table->GetComponentsInChildren<Renderer>(true) : std::vector<Renderer*>{})
            if (const Object* cup = r->GetObject().Parent();
                r->GetObject().Name() == "Cup" && cup && cup->Name().rfind("SeatCup_", 0) == 0)
                cups.emplace_back(cup->Name(), r->WorldBounds());
        std::string on;
        for (Dish* dish : World::FindAll<Dish>()) {
            const VRTabletopProp* copy = VRTabletopProp::For(dish->GetComponent<Collider>());
            if (!copy || !copy->ContactCollider()) return std::string("served nothing");
            const Bounds b = copy->ContactCollider()->WorldBounds();
            for (const auto& [cup, at] : cups)
                if (b.min.x < at.max.x && at.min.x < b.max.x && b.min.z < at.max.z && at.min.z < b.max.z)
                    on += fmt::format(" {} on {}", dish->GetObject().Name(), cup);
        }
        return "served" + (on.empty() ? std::string(" clear") : on);
    }
    if (verb == "chairs") {
        // Whether each chair is drawn here, by seat.
        std::string seen = "chairs";
        const Object* chairs = World::Find("Chairs");
        for (int seat = 0; chairs && seat < 4; ++seat) {
            const Object* chair = chairs->FindDeep("Chair_" + std::to_string(seat));
            if (!chair) continue;
            bool drawn = false;
            for (Renderer* r : chair->GetComponentsInChildren<Renderer>())
                drawn = drawn || r->IsActiveAndEnabled();
            seen += fmt::format(" {}={}", seat, drawn ? 1 : 0);
        }
        return seen;
    }
    if (verb == "peekable") {
        // The overview peek is a flat player's: a headset player has none, and Tab (which switches hands
        // in the simulator) opens nothing.
        peer.Player().KeyDown(engine::input::Key::Tab);
        peer.Frame();
        peer.Player().KeyUp(engine::input::Key::Tab);
        peer.RunFor(0.3);
        int fixed = 0;
        for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>())
            if (avatar->IsLocalPlayer() && avatar->GetComponent<FixedViewAvatarDriver>()) ++fixed;
        // The hands still drive this player's own cursor.
        int driven = 0;
        for (Cursor* cursor : World::FindAll<Cursor>())
            if (cursor->IsSpawned() && cursor->IsOwner() &&
                dynamic_cast<vr::VRNetCursorDriver*>(cursor->InputSource()))
                ++driven;
        return fmt::format("peekable controllers={} fixed={} open={} driven={}",
                           World::FindAll<PCViewPeekController>(true).size(), fixed,
                           PCViewPeekController::IsPeekActive ? 1 : 0, driven);
    }
    if (verb == "headsets") {
        // Every other headset player as this peer sees its avatar: the head against that player's seat,
        // and the right hand against the head.
        std::string seen = "headsets";
        for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>()) {
            if (avatar->IsLocalPlayer() || !avatar->IsVRDevice() || !avatar->headAnchor ||
                !avatar->handRAnchor)
                continue;
            const Transform* seat = SeatOf(avatar->SeatIndex());
            if (!seat) continue;
            const Vec3 head = avatar->headAnchor->Position();
            // How near the right tool's tip comes to a dish, as the dishes stand on this peer.
            const Vec3 tip = avatar->handRAnchor->TransformPoint(vr::VRHandRig::ToolTip);
            float toDish = INFINITY;
            for (Dish* dish : World::FindAll<Dish>())
                if (const auto* box = dish->GetComponent<Collider>()) {
                    const Bounds b = box->WorldBounds();
                    toDish = std::min(toDish, glm::distance(glm::clamp(tip, b.min, b.max), tip));
                }
            seen += fmt::format(" seat={} head-off={:.3f} hand-head={:.3f} tip-dish={:.3f}",
                                avatar->SeatIndex(), OffTheSeat(head, *seat),
                                glm::distance(head, avatar->handRAnchor->Position()), toDish);
        }
        return seen;
    }
    return std::nullopt;
}

}  // namespace qz::play
