/*
 * Loads the real free-play scene, seats four baked figures on its chairs and takes three pictures
 * of them. The checks cover only that chairs, rigs and camera exist and that the screenshots
 * succeed; how the figures sit and reach is for the eye to judge. The avatar templates are
 * registered before anything loads them by address.
 */
#include <gtest/gtest.h>

#include "content/avatars/AvatarContent.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "online/avatars/SeatedAvatarRig.h"
#include "tests/play/GamePlayer.h"

namespace qz::play {
namespace {

using namespace engine;

// Seats a baked figure on a chair of the real table, its anchors where a flat player's rest, its right
// hand reaching for `reach` (in the seat's frame).
SeatedAvatarRig* SeatOnChair(int avatar, Object& chair, Vec3 reach) {
    Object& seat = Object::Create("Diner_" + std::to_string(avatar));
    const Vec3 at = chair.GetTransform().Position();
    // Chairs at negative z keep their heading and the others turn by 180 degrees, so each figure's
    // +z, where its hands reach, points over the table. The height comes from the anchor constant,
    // not from the chair.
    seat.GetTransform().SetPositionAndRotation({at.x, content::SeatAnchorHeight, at.z},
                                               Math::AngleAxis(at.z < 0 ? 0.0f : 180.0f, Math::Up));
    // Anchors are children of the seat, so they turn with it: a reach of 0.7 along z goes toward
    // world -z from a turned chair.
    const auto point = [&](const char* name, Vec3 local) {
        Object& o = Object::Create(name, &seat);
        o.GetTransform().SetLocalPosition(local);
        return &o.GetTransform();
    };
    Transform* head = point("Head", {0.0f, 0.44f, 0.05f});
    Transform* left = point("HandL", {-0.2f, 0.19f, 0.42f});
    Transform* right = point("HandR", reach);
    Object& model =
        Assets::LoadNow(content::AvatarModelAddress(avatar)).Result<Template>()->Instantiate(&seat);
    return AvatarIKRigBuilder::Build(model, content::SeatedController(), 1.3f, head, left, right);
}

TEST(AvatarSeatsTest, DinersSitOnTheChairsAndReachOverTheTable) {
    GamePlayer player({.draw = true});
    content::RegisterAvatarTemplates();
    player.Load("GameFree");
    player.Step(3);
    Object* chairs = World::Find("Chairs");
    ASSERT_NE(chairs, nullptr);
    std::vector<SeatedAvatarRig*> rigs;
    // One right-hand target a chair, from close by to far over the table at 0.7.
    const Vec3 reaches[] = {
        {0.2f, 0.28f, 0.35f}, {0.15f, 0.12f, 0.55f}, {0.2f, 0.2f, 0.45f}, {0.1f, 0.15f, 0.7f}};
    for (int i = 0; i < 4; ++i) {
        Object* chair = chairs->FindDeep("Chair_" + std::to_string(i));
        ASSERT_NE(chair, nullptr);
        chair->SetActive(true);
        // The chairs get figures 0, 1, 2 and 5: the last index skips two.
        rigs.push_back(SeatOnChair(i + (i == 3 ? 2 : 0), *chair, reaches[i]));
        ASSERT_NE(rigs.back(), nullptr);
    }
    player.Step(60);
    const std::filesystem::path folder = std::filesystem::path("test-images") / "play";
    EXPECT_TRUE(player.Screenshot(folder / "avatars_fixed_view.png"));

    // From the side, where floating or sinking would show.
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    // The direction runs from the camera to (0, 0.05, 0), just above the origin; the later view
    // from above aims at (0, 0.1, 0) in the same way.
    camera->GetTransform().SetPositionAndRotation({1.9f, 0.35f, 0.0f},
                                                  Math::LookRotation(Vec3(-1.9f, -0.3f, 0.0f)));
    player.Step(2);
    EXPECT_TRUE(player.Screenshot(folder / "avatars_side.png"));
    camera->GetTransform().SetPositionAndRotation({0.0f, 1.2f, -1.9f},
                                                  Math::LookRotation(Vec3(0.0f, -1.1f, 1.9f)));
    player.Step(2);
    EXPECT_TRUE(player.Screenshot(folder / "avatars_overview.png"));
}

}  // namespace
}  // namespace qz::play
