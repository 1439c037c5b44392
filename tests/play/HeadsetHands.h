// The hands of an online player who plays in a headset: the scripted headset's head and controllers,
// placed by where the tools' tips should be in the world, and the moves a player makes with them at the
// table: take a piece from the dish, lay it on the grate, bring a grilled one to the mouth, and throw one
// into another player's face. Everything goes through the game's own headset input.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRig.h"
#include "tests/vr/ScriptedHeadset.h"

namespace qz {
class Meat;
class PlayerAvatarSync;
}  // namespace qz

namespace qz::play {

class OnlinePeer;

class HeadsetHands {
public:
    // Installs the scripted headset as the game's headset.
    HeadsetHands();
    void Attach(OnlinePeer& owner) { peer = &owner; }

    // Before each frame, with the game time it will step: moves a flicking hand on and keeps the placed
    // tips where they are in the world, whatever the rig did.
    void BeforeFrame(float gameSeconds);

    bool LayOnePiece();
    // Turns the head to look down at the table by `pitchDegrees`, along the seat, and holds the right
    // tool over the dish as the player sees it, for a picture of the seated view.
    void LookAtTheTable(float pitchDegrees);
    void HoverOverTheDish();
    // Takes a piece from the dish, lays it on the grate and grills it, lifts it and, when `turn`, turns
    // it over by rolling the wrist, then eats it at the mouth.
    bool GrillAndEatOne(double grillGameSeconds, bool turn = false);
    // The same in two steps: grill a piece and hold it at the mouth, then let go of it there.
    bool Bite(double grillGameSeconds, bool turn = false);
    bool Swallow();
    // Touches a vegetable where the seat is served it, and hears it crunch.
    bool CrunchAVegetable();
    // The head against the own seat: how far off it, and how well it looks along it.
    std::string SeatReport() const;
    // A piece from the dish, flung so that it flies into the face of the first other seated player.
    bool ThrowAtAFace();

private:
    using Hand = engine::xr::Hand;

    // The hand that reaches for things now; the other rests.
    testing::PlacedTips::Placed& Reaching() { return placed[reaching]; }
    // Rests the reaching hand and reaches with `hand` from now on.
    void Use(Hand hand);
    engine::Vec3 RestFor(Hand hand) const;
    void Place(engine::Vec3 tip, engine::Quat rotation);
    void Grip(bool down);
    // Moves the right tip in even steps of wall-clock frames.
    void MoveTo(engine::Vec3 to, int frames);
    engine::Vec3 Head() const;
    engine::Vec3 Mouth() const;
    engine::Vec3 Spot() const;
    Meat* Held() const;
    static engine::Vec3 ShownAt(const Meat& piece);
    engine::Vec3 DishShownAt() const;
    bool WithinReach() const;
    Meat* TakeFromDish();
    bool Take(Meat& piece);
    // Rolls the wrist holding `piece` until the host has turned it over.
    bool TurnOver(Meat& piece);
    PlayerAvatarSync* OtherPlayer() const;
    void Repose();

    OnlinePeer* peer = nullptr;
    engine::xr::ScriptedDriver* driver = nullptr;
    testing::PlacedTips placed;
    Hand reaching = Hand::Right;
    bool placedAny = false;
    engine::Ref<engine::xr::XrRig> rigSeen;
    engine::Vec3 rigAt{0.0f};
    engine::Quat rigTurn = engine::Math::Identity;
    engine::Ref<Meat> biting;
    int piecesBeforeBite = 0;
};

// The commands of a player in a headset, and what any peer reports of the headset players it sees;
// nothing for another command.
std::optional<std::string> HeadsetCommand(OnlinePeer& peer, const std::string& verb);

}  // namespace qz::play
