#include "tests/play/FlatHands.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/GameManager.h"
#include "match/MatchServices.h"
#include "match/cursor/Cursor.h"
#include "match/meat/Meat.h"
#include "shell/app/SystemManager.h"
#include "tests/play/ChildProcess.h"
#include "tests/play/GamePlayer.h"
#include "tests/play/OnlinePeer.h"

namespace qz::play {

using namespace engine;

namespace {

int MySeat() {
    const SystemManager* system = SystemManager::Current();
    return system ? system->MySeatIndex() : 0;
}

}  // namespace

FlatHands::FlatHands(OnlinePeer& owner, GamePlayer& mouse) : peer(owner), player(&mouse) {}

std::optional<Vec2> FlatHands::ScreenOf(const std::string& path) const {
    Object* object = World::Find(path);
    if (!object) return std::nullopt;
    return player->ScreenPoint(object->GetTransform().Position());
}

void FlatHands::PressAndGlide(Vec2 from, const std::function<Vec2()>& to) {
    player->MoveTo(from);
    peer.Frame();
    player->Press();
    peer.Frame();
    for (int i = 1; i <= 20; ++i) {
        player->MoveTo(glm::mix(from, to(), static_cast<float>(i) / 20));
        peer.Frame();
    }
}

void FlatHands::WaitUntilStill(int frames, double seconds, bool withoutCursor) {
    Vec3 was(-1.0f);
    int still = 0;
    peer.RunUntil(
        [&] {
            const Cursor* own = MyCursor();
            if (!own) return withoutCursor;
            still = own->Position() == was ? still + 1 : 0;
            was = own->Position();
            return still >= frames;
        },
        seconds);
}

void FlatHands::DragTo(Vec2 from, Vec2 to, const std::function<bool()>& arrived) {
    PressAndGlide(from, [to] { return to; });
    // The pointer glides after the mouse, and the owner sends it a few times a second: hold still until
    // the host has had the same place for some frames (a release overtakes a place still on its way),
    // and the piece, as far as this peer can see it, is there; then a little longer.
    WaitUntilStill(10, 10, true);
    if (arrived) peer.RunUntil(arrived, 20);
    peer.RunFor(0.3);
    player->Release();
    peer.Frame();
    peer.Frame();
}

Vec3 FlatHands::Spot() const {
    // Each seat grills on its own part of the grate, so that nobody takes another's piece.
    const float a = Math::Deg2Rad * (45.0f + 90.0f * static_cast<float>(MySeat()));
    return {0.08f * std::sin(a), -0.03f, 0.08f * std::cos(a)};
}

bool FlatHands::LayOnePiece() {
    const auto dish = ScreenOf("Table/Dish_Beef");
    const auto grate = player->ScreenPoint(Spot());
    if (!dish || !grate) return false;
    peer.WaitForOwnCursor(30);
    const int before = peer.MeatCount();
    DragTo(*dish, *grate);
    if (peer.RunUntil([&] { return peer.MeatCount() > before; }, 20)) return true;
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
                    peer.MeatCount(), World::FindAll<Meat>().size(), cursors, owned,
                    manager && manager->CanInput(), dish->x, dish->y, pointer.x, pointer.y));
    return false;
}

bool FlatHands::GrillAndEatOne(double grillGameSeconds) {
    if (!LayOnePiece()) return false;
    peer.RunFor(grillGameSeconds / peer.TimeScale());
    const int seat = MySeat();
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
    peer.RunUntil(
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
    PressAndGlide(*from, [&] { return overCup().value_or(*to); });
    // Following the cup while it comes out under the pointer, until it and the piece, as the host carries
    // it after the pointer, have come to rest there; then a moment longer.
    Vec3 cupWas(0.0f), pieceWas(0.0f);
    int still = 0;
    peer.RunUntil(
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
    peer.RunFor(0.3);
    // Eaten there, at this seat's cup: a piece let go beside it goes away as well, uneaten.
    bool eaten = false;
    const Meat* const letGo = held.Get();
    const int handler = Meat::Eaten().Subscribe([&](Meat* meat, int area) {
        if (meat == letGo && area == seat + 1) eaten = true;
    });
    player->Release();
    peer.RunUntil([&] { return eaten; }, 20);
    Meat::Eaten().Unsubscribe(handler);
    return eaten;
}

void FlatHands::HoldAt(Vec2 at) {
    peer.WaitForOwnCursor(30);
    player->MoveTo(at);
    WaitUntilStill(60, 20, false);
}

}  // namespace qz::play
