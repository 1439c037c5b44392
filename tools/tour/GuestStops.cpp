// The tour's stop at the best-friend table in the headset: the three guests across the table with their
// order bubbles, one of them leaning toward a piece held out to it, its bubble glowing.
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/GameManager.h"
#include "tests/play/GamePlayer.h"
#include "tools/tour/SeatedHeadset.h"
#include "tools/tour/Stops.h"

namespace qz::tour {

using namespace engine;
using namespace seated;
using xr::Hand;

namespace {

void VisitGuests(Context& c) {
    PutOn({640, 720}, Math::Euler(3, 0, 0));  // across the table at the guests and the monitor over them
    StartApplication(c);
    c.player.Load("GameBestFriend");
    c.player.RunUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 6);
    RestHands();
    c.player.RunFor(4.5);  // the countdown, then every guest's first order

    // A piece from the dish, held out to the right-hand guest.
    Object* dish = World::Find("Table/Dish_Tongue");
    const Vec3 from = (dish ? dish->GetTransform().Position() : Vec3(0.57f, 0, 0.10f)) + Vec3(0, 0.03f, 0);
    const Quat down = Math::Euler(60, 0, 0);
    PlaceTip(Hand::Right, from, down);
    c.player.Step(2);
    Headset().hands[1].grip = 1.0f;
    c.player.Step(1);
    const Vec3 to{0.36f, 0.16f, 0.30f};
    for (int i = 1; i <= 40; ++i) {
        PlaceTip(Hand::Right, Math::Lerp(from, to, i / 40.0f), Math::Euler(20, 10, 0));
        c.player.Step(1);
    }
    c.player.RunFor(0.8);
}

}  // namespace

std::vector<Stop> GuestStops() {
    return {{"vr-guests", VisitGuests, {}, TakeOff}};
}

}  // namespace qz::tour
