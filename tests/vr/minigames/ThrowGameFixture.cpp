/*
 * Drives a throw game from application start to the checked leaderboard by stepping frames. Throw
 * swings the hand that holds a piece and returns its flight, Fly steps until the flights are over,
 * and ExpectResultOnBoard then waits for the result screen's data. That last check needs
 * StartApplication to have run before the scene was loaded.
 */
#include "tests/vr/minigames/ThrowGameFixture.h"

#include "content/Scenes.h"
#include "content/vr/TableVR.h"
#include "engine/scene/Object.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/Result.h"
#include "tests/backend/BackendFixture.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/hands/throwing/MeatThrowController.h"

namespace qz::testing {

using namespace engine;
using xr::Hand;

void ThrowGameScene::StartApplication() {
    ASSERT_TRUE(RunFramesUntil([] {
        (void)SystemManager::CreateIfNeededAsync();
        return SystemManager::IsInitialized();
    }));
    content::RegisterScenes();
    content::UseHeadsetTables();
}

vr::MeatThrowController* ThrowGameScene::Throw(float rise, float reach, float aside) {
    // The piece is noted before the swing, because afterwards the hand no longer holds it. The Ref
    // also covers a piece that ends during the swing; the answer is then null.
    Meat* held = RightHand() ? RightHand()->HeldMeat() : nullptr;
    Ref<Meat> piece = held ? Ref<Meat>(*held) : Ref<Meat>();
    SwingAndLetGo({0.15f, 0.20f, -0.45f}, 0.4f, {aside, rise, reach});
    return piece ? piece->GetComponent<vr::MeatThrowController>() : nullptr;
}

void ThrowGameScene::Fly(int frames) {
    // Stops quietly at the frame limit, so the caller's own checks have to show whether the piece
    // arrived.
    for (int i = 0; i < frames && World::FindFirst<vr::MeatThrowController>(); ++i) Frames(1);
}

void ThrowGameScene::ExpectResultOnBoard(const std::string& leaderboard, int total) {
    Result* result = manager ? manager->result.Get() : nullptr;
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->IsActive());
    EXPECT_EQ(result->Data().LeaderboardId, leaderboard);
    EXPECT_EQ(result->Data().Score, total);
    // The entries are read only once the screen has left Connecting.
    ASSERT_TRUE(
        RunFramesUntil([&] { return result->Data().Phase != Result::BoardData::State::Connecting; }, 20));
    ASSERT_EQ(result->Data().Phase, Result::BoardData::State::Ready);
    ASSERT_FALSE(result->Data().Total.empty());
    EXPECT_TRUE(result->Data().Total.front().isMine) << "the player leads the board " << leaderboard;
    EXPECT_EQ(result->Data().Total.front().score, total);
    EXPECT_EQ(SystemManager::Current()->SaveData->record->GetHighScore(leaderboard), total);
}

}  // namespace qz::testing
