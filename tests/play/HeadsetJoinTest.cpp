// A headset player joins a friend's table by its room number, typed on the headset title's keypad with
// the scripted controllers alone. The service is the real server program and the host is the real game in
// a process of its own; the headset player is the real game in this one.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrRig.h"
#include "match/GameManager.h"
#include "match/table/Dish.h"
#include "match/vr/VRTabletop.h"
#include "shell/app/SystemManager.h"
#include "tests/play/HeadsetPlayer.h"
#include "tests/play/PeerProcesses.h"
#include "vr/menus/VROnlineMenu.h"
#include "vr/menus/VRTitle.h"

namespace qz::play {
namespace {

using namespace engine;

using HeadsetJoinTest = PeerProcesses;

TEST_F(HeadsetJoinTest, TheRoomNumberTypedOnTheKeypadSeatsTheHeadsetPlayerAtThatTable) {
    // The host opens a free table of its own and says its room number.
    auto host = Player("eiko");
    host->Send("play free_host");
    ExpectLine(*host, "^ready host$");
    const std::string room = Room(*host);
    ASSERT_FALSE(room.empty());

    // The headset player: the real game started in a headset, the scripted one.
    HeadsetPlayer headset(folder.Path() / "headset", fmt::format("127.0.0.1:{}", port));
    vr::VRTitle* title = headset.OpenTitle();
    ASSERT_NE(title, nullptr) << "the headset title never came up";

    // Online, then the free table's join: the keypad takes the host's five digits, and OK.
    headset.PressByRay(title->OnlineButton()->GetObject());
    vr::VROnlineMenu* online = title->OnlineMenu();
    ASSERT_TRUE(online->GetObject().ActiveInHierarchy());
    headset.PressByRay(online->ButtonOf(vr::VROnlineMenu::TextIdFreeMultiClient)->GetObject());
    vr::VRNumericKeypad* keypad = online->Keypad();
    ASSERT_TRUE(keypad->GetObject().ActiveInHierarchy());
    for (char digit : room) headset.PressByRay(keypad->Key(std::string(1, digit))->GetObject());
    EXPECT_EQ(keypad->Display()->Text(), room);
    headset.PressByRay(keypad->OkButton()->GetObject());
    EXPECT_EQ(SystemManager::Current()->onlineMode, OnlineMode::FreeMulti_Client);

    // At the host's table, in the second seat; the host lists the headset player beside itself.
    ASSERT_TRUE(headset.RunUntil(
        [] {
            GameManager* manager = GameManager::Instance();
            return SceneManager::ActiveName() == "GameFree" && manager && manager->IsInitialized() &&
                   GameManager::NetIsClient() && SystemManager::Current()->MySeatIndex() == 1;
        },
        60))
        << "seat " << SystemManager::Current()->MySeatIndex();
    const std::string me = SystemManager::Current()->GetNickName();
    ExpectLine(*host, "^players eiko;" + me + ";$", 30);

    // Seated there, the player finds both dishes served within reach of the seat, while the dishes
    // themselves stay where the host has them.
    const auto servedNearby = [] {
        const xr::XrRig* rig = xr::XrRig::Current();
        const std::vector<Dish*> dishes = World::FindAll<Dish>();
        if (!rig || dishes.size() != 2) return false;
        const Vec3 seat = rig->GetTransform().Position();
        for (const Dish* dish : dishes) {
            const VRTabletopProp* copy = VRTabletopProp::For(dish->GetComponent<Collider>());
            if (!copy) return false;
            const Vec3 d = copy->GetTransform().Position() - seat;
            if (glm::length(Vec2(d.x, d.z)) > 0.7f) return false;
        }
        return true;
    };
    EXPECT_TRUE(headset.RunUntil(servedNearby, 10));
    EXPECT_EQ(World::Find("Table/Dish_Beef")->GetTransform().Position(), Vec3(-0.56f, 0.0f, 0.08f));
    host->Send("quit");
}

}  // namespace
}  // namespace qz::play
