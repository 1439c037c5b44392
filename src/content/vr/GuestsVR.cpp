#include "content/vr/GuestsVR.h"

#include "content/avatars/AvatarContent.h"
#include "content/modes/ModeHud.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "vr/minigames/guests/VRBestFriendGuests.h"

namespace qz::content {

using namespace engine;

namespace {

const Color Paper = Colors::Hex(0xFBF3E2), Vermilion = Colors::Hex(0xD8432A);

// Across the table from the player: left, centre and right as the player sees them, in the order of the
// mode's cups. The seats stand a little in front of the chairs' centres, so that the guests' right
// hands rest over the table's far edge.
constexpr float GuestSeatZ = 0.60f;
constexpr float GuestSeatX[] = {-0.40f, 0.0f, 0.40f};
constexpr float BubbleHeadClearance = 0.6f;
// 0.18 m a side: three bubbles side by side keep a hand's breadth between them, and the outer ones have
// room to slide off the posters behind them.
constexpr float BubbleScale = 0.0006f;
// The far chairs of the base, matched to the guests' seats.
const char* const GuestChairs[] = {"Chairs/Chair_2", "Chairs/Chair_1", "Chairs/Chair_3"};

Object& BuildOrderDisplay(Object* parent) {
    Object& root = Object::Create("OrderDisplay", parent);
    AddRect(root).Place({0.5f, 0.5f}, {300, 300});
    // The bubble: paper with a tail at its top edge, which the bubble turns toward the guest's head.
    Image& bg = hud::AddPanel(root, "Bg", {250, 224}, {0, -14}, Paper, 64);
    Image& tail = hud::AddPanel(bg.GetObject(), "Bg_Tail", {54, 54}, {0, 104}, Paper, 6);
    tail.GetObject().GetTransform().SetLocalRotation(Math::Euler(0, 0, 45));
    hud::AddPanel(root, "Meat_Icon", {150, 150}, {0, 14}, Colors::White, 0);
    Image& gauge = hud::AddGauge(root, "OrderGauge", {190, 30}, {0, -92}, Vermilion);
    gauge.GetObject().SetName("OrderGauge_Main");
    return root;
}

}  // namespace

std::shared_ptr<Template> GuestOrderBubbleTemplate() {
    static const auto made = std::make_shared<Template>(BuildOrderDisplay);
    return made;
}

void AddBestFriendGuestsVR() {
    if (SceneManager::ActiveName() != "GameBestFriend") return;
    Object& object = Object::Create("VRBestFriendGuests");
    auto& guests = object.AddComponent<vr::VRBestFriendGuests>();
    guests.catalog = BuiltInAvatarCatalog();
    guests.sittingController = SeatedController();
    guests.orderBubbleTemplate = GuestOrderBubbleTemplate();
    // The built-in guests have big heads: the bubble clears the top of the head, not just its bone.
    guests.bubbleHeadClearance = BubbleHeadClearance;
    guests.bubbleScale = BubbleScale;
    for (int seat = 0; seat < 3; ++seat) {
        Object& anchor = Object::Create("GuestSeat_" + std::to_string(seat), &object);
        anchor.GetTransform().SetPositionAndRotation({GuestSeatX[seat], SeatAnchorHeight, GuestSeatZ},
                                                     Math::AngleAxis(180.0f, Math::Up));
        guests.seatAnchors[static_cast<size_t>(seat)] = Ref<Transform>(anchor.GetTransform());
        guests.flatCupPaths.push_back("Table/GuestCup_" + std::to_string(seat + 1));
        if (Object* chair = World::Find(GuestChairs[seat])) chair->SetActive(true);
    }
}

}  // namespace qz::content
