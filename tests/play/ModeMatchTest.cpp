// Whole matches of each timed or scored mode, played with the mouse on the real scenes to their game
// over, with the score worked out from what was served.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "foundation/platform/PlatformServices.h"
#include "match/Beer.h"
#include "match/MatchServices.h"
#include "match/hud/ScoreLabelManager.h"
#include "match/modes/GameController_BestFriend.h"
#include "match/modes/GameController_Combo.h"
#include "match/modes/GameController_Free.h"
#include "match/modes/GameController_GrillMaster.h"
#include "match/modes/GameController_Score.h"
#include "match/modes/GameController_TimeAttack.h"
#include "tests/match/modes/ModeFixture.h"
#include "tests/play/MatchDriver.h"

namespace qz::play {
namespace {

using namespace engine;
using G = Meat::Grade;

class Achievements final : public platform::IAchievementService {
public:
    std::vector<std::string> keys;
    void SetAchievement(const std::string& key, bool) override { keys.push_back(key); }
    void StoreStats() override {}
};

// The cuts each dish gives, and the tuning table's meat points: 2 to 6 a cut, times 0, 0, 0.5, 1 or 2.
const char* DishOf(int type) {
    return type == 2 || type == 5 ? "Table/Dish_Tongue" : "Table/Dish_Beef";
}
int MeatPoints(int type, G grade) {
    static const float factor[] = {0, 0.5f, 1, 2, 0};
    return static_cast<int>(std::lround((type + 1) * factor[static_cast<int>(grade)]));
}

class ModeMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        MatchServices::ResetProviders();
        testing::InstallMeatRows();
        platform::PlatformServices::SetAchievements(achievements);
    }
    void TearDown() override {
        platform::PlatformServices::SetAchievements(std::make_shared<platform::NullAchievementService>());
    }

    template <typename Mode>
    Mode& Start(const char* scene) {
        player.Load(scene);
        EXPECT_TRUE(player.RunUntil(
            [] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 5));
        auto* mode = dynamic_cast<Mode*>(driver.Manager().gameController.Get());
        if (!mode) throw std::logic_error("the scene has another mode");
        return *mode;
    }
    bool Over() const { return driver.Manager().IsGameOver(); }
    // Plays until game over (or `limit` seconds), keeping up to `pieces` on the grate from `take`.
    double Play(const std::function<void()>& take, const MatchDriver::Wanted& wanted, double limit) {
        double played = 0;
        while (!Over() && played < limit) {
            const int64_t before = engine::Time::FrameCount();
            take();
            if (!Over()) driver.Tend(wanted);
            played += static_cast<double>(engine::Time::FrameCount() - before) / 60.0;
        }
        return played;
    }
    int SumOfAdds() const {
        int sum = 0;
        for (const auto& s : driver.served) sum += s.add;
        return sum;
    }
    int SumOfMeatPoints() const {
        int sum = 0;
        for (const auto& s : driver.served) sum += MeatPoints(s.type, s.grade);
        return sum;
    }

    GamePlayer player;
    MatchDriver driver{player};
    std::shared_ptr<Achievements> achievements = std::make_shared<Achievements>();
};

MatchDriver::Wanted EatWhenDone() {
    return [](const Meat& meat) -> std::optional<int> {
        if (MatchDriver::BothDone(meat) || meat.IsBurnt()) return 0;
        return std::nullopt;
    };
}

TEST_F(ModeMatchTest, ScoreAttackPlaysItsTwoMinutesAndEveryPerfectPieceBuysTwoSeconds) {
    auto& mode = Start<GameController_Score>("GameScore");
    int taken = 0;
    const double played = Play(
        [&] {
            if (driver.OnGrate().size() < 3)
                driver.Take(taken++ % 2 ? "Table/Dish_Tongue" : "Table/Dish_Beef");
        },
        EatWhenDone(), 600);
    ASSERT_TRUE(Over()) << "served " << driver.served.size() << " timer " << mode.gameTimer->RemainingTime()
                        << " played " << played << " score " << mode.score << " taken " << taken;
    ASSERT_GE(driver.served.size(), 10u);
    int perfect = 0;
    for (const auto& s : driver.served) perfect += s.grade == G::Grade_Perfect;
    EXPECT_EQ(perfect, static_cast<int>(driver.served.size()));  // a careful player burns nothing
    EXPECT_EQ(driver.served[0].add, 100);                        // 40 a side and the bonus of 20
    EXPECT_EQ(mode.score, SumOfAdds());
    EXPECT_EQ(mode.GetResult(), SumOfAdds());
    EXPECT_EQ(mode.uiParam.textScore->Text(), std::to_string(SumOfAdds()));
    EXPECT_EQ(mode.perfect_count, perfect);
    EXPECT_EQ(mode.meat_point, SumOfMeatPoints());
    // Two minutes, and two seconds more for each perfect piece (less whatever the cap swallowed).
    EXPECT_GT(played, 120.0);
    EXPECT_LE(played, 120.0 + 2.0 * perfect + 0.5);
    EXPECT_FALSE(mode.gameTimer->GetObject().Parent() == nullptr);
}

TEST_F(ModeMatchTest, TimeAttackEndsAtItsTargetWithTheTimeAsTheResult) {
    auto& mode = Start<GameController_TimeAttack>("GameTimeAttack");
    int taken = 0;
    const double played = Play(
        [&] {
            if (driver.OnGrate().size() < 6)
                driver.Take(taken++ % 2 ? "Table/Dish_Tongue" : "Table/Dish_Beef");
        },
        EatWhenDone(), 300);
    ASSERT_TRUE(Over());
    // Raw or burnt pieces never take points away here.
    int gained = 0;
    for (const auto& s : driver.served) gained += std::max(0, s.add);
    EXPECT_EQ(mode.score, std::min(2500, gained));
    EXPECT_EQ(mode.uiParam.textScore->Text(), "2,500/2,500");
    EXPECT_TRUE(mode.IsResultTime());
    EXPECT_NEAR(mode.GetResult(), played * 1000, 150);  // the last serve's own tenth of a second
}

TEST_F(ModeMatchTest, ComboServesTheOrdersInTurnAndMultipliesByTheCombo) {
    auto& mode = Start<GameController_Combo>("GameCombo");
    std::vector<int> ordersAtServe;
    std::map<const Meat*, int> laidFor;  // which order in the row a piece was taken for
    const double played = Play(
        [&] {
            // One piece for each of the next orders not yet on the grate.
            std::vector<int> wanted(mode.loaded_combo_list.begin(), mode.loaded_combo_list.begin() + 3);
            for (Meat* meat : driver.OnGrate()) {
                auto it = std::find(wanted.begin(), wanted.end(), meat->MeatType());
                if (it != wanted.end()) wanted.erase(it);
            }
            if (!wanted.empty() && driver.OnGrate().size() < 4) driver.Take(DishOf(wanted[0]), wanted[0]);
        },
        [&](const Meat& meat) -> std::optional<int> {
            const bool ready = MatchDriver::BothDone(meat) || meat.IsBurnt();
            if (!ready || (meat.MeatType() != mode.CurrentOrder() && !meat.IsBurnt())) return std::nullopt;
            ordersAtServe.push_back(mode.CurrentOrder());
            return 0;
        },
        200);
    ASSERT_TRUE(Over());
    EXPECT_GT(played, 119.0);
    ASSERT_GE(driver.served.size(), 6u);
    // The combo's rules: the order's cut well grilled raises the combo and earns 30 (OK) or 100 (perfect)
    // times it; anything else breaks it.
    int combo = 0, best = 0, score = 0;
    for (size_t i = 0; i < driver.served.size(); ++i) {
        const auto& s = driver.served[i];
        if (s.type == ordersAtServe[i] && (s.grade == G::Grade_OK || s.grade == G::Grade_Perfect)) {
            best = std::max(best, ++combo);
            score += (s.grade == G::Grade_Perfect ? 100 : 30) * combo;
        } else {
            combo = 0;
        }
    }
    EXPECT_EQ(mode.score, score);
    EXPECT_EQ(mode.done_count, best);
    EXPECT_GE(best, 6);
    EXPECT_EQ(mode.RemainingTime(), 0.0f);
}

TEST_F(ModeMatchTest, GrillMasterEndsWithTheEleventhPieceAndAQuickPerfectRunIsAMaster) {
    auto& mode = Start<GameController_GrillMaster>("GameGrillMaster");
    int taken = 0;
    const double played = Play(
        [&] {
            if (taken < 11 && driver.Take("Table/Dish_Beef")) ++taken;
        },
        EatWhenDone(), 200);
    ASSERT_TRUE(Over());
    EXPECT_EQ(taken, 11);
    EXPECT_EQ(driver.served.size(), 11u);
    EXPECT_FALSE(mode.dish->CanCreateMeat());
    EXPECT_EQ(mode.uiParam.textMeatCount->Text(), "0");
    EXPECT_EQ(World::Find("Table/Plate_lemon")->ActiveSelf(), false);
    // 250,000 less a thousand a second, plus what the pieces scored.
    EXPECT_NEAR(mode.GetResult(), 250000 - 1000 * played + SumOfAdds(), 150);
    const int result = mode.OnResult();
    EXPECT_GE(result, 600000) << "played " << played << " s";
    EXPECT_NE(std::find(achievements->keys.begin(), achievements->keys.end(), "grill_master"),
              achievements->keys.end());
}

TEST_F(ModeMatchTest, BestFriendFeedsEveryGuestTheirNineOrders) {
    auto& mode = Start<GameController_BestFriend>("GameBestFriend");
    std::map<const Meat*, int> guestOf;
    std::vector<float> timeLeft;
    auto wantedFrom = [](int level) { return level >= 8 ? 3 : level >= 5 ? 2 : level >= 2 ? 1 : 0; };
    Play(
        [&] {
            for (int guest = 1; guest <= 3; ++guest) {
                FriendCup& cup = *mode.friendCups[static_cast<size_t>(guest - 1)];
                auto order = cup.GetCurrentOrder();
                if (!order) continue;
                bool laid = false;
                for (auto& [meat, g] : guestOf)
                    if (g == guest) laid = true;
                if (laid) continue;
                if (Meat* meat = driver.Take(DishOf(order->first), order->first)) guestOf[meat] = guest;
                return;
            }
        },
        [&](const Meat& meat) -> std::optional<int> {
            auto it = guestOf.find(&meat);
            if (it == guestOf.end()) return meat.IsBurnt() ? std::optional<int>(0) : std::nullopt;
            FriendCup& cup = *mode.friendCups[static_cast<size_t>(it->second - 1)];
            auto order = cup.GetCurrentOrder();
            const int sum = MatchDriver::Level(meat, Meat::Side::A) + MatchDriver::Level(meat, Meat::Side::B);
            if (!order || order->first != meat.MeatType()) {
                // Its order timed out: it goes to nobody.
                guestOf.erase(it);
                return std::nullopt;
            }
            if (wantedFrom(sum) != order->second) return std::nullopt;
            const int guest = it->second;
            guestOf.erase(it);
            timeLeft.push_back(cup.timeleft());
            return guest;
        },
        400);
    ASSERT_TRUE(Over());
    // Every serving to a guest was at the wanted doneness: 100 and the seconds left, rounded.
    int expected = 0, toGuests = 0;
    for (const auto& s : driver.served)
        if (s.eatArea > 0)
            expected += 100 + static_cast<int>(std::nearbyint(timeLeft[static_cast<size_t>(toGuests++)]));
    EXPECT_GE(toGuests, 20);
    EXPECT_NEAR(mode.score, expected, toGuests);
    EXPECT_EQ(mode.perfect_count, toGuests);
    EXPECT_TRUE(mode.IsTrophy());
    for (const auto& cup : mode.friendCups) EXPECT_TRUE(cup->IsFinished());
    EXPECT_NE(std::find(achievements->keys.begin(), achievements->keys.end(), "best_friend"),
              achievements->keys.end());
}

// The player must see where each guest's cup stands to serve it: none hides under its order card.
TEST_F(ModeMatchTest, EveryGuestsCupShowsBesideItsOrderCardAndServesClearOfTheGrate) {
    auto& mode = Start<GameController_BestFriend>("GameBestFriend");
    // Once every guest has an order, its card has popped up to its full size.
    ASSERT_TRUE(player.RunUntil(
        [&] {
            for (const auto& cup : mode.friendCups)
                if (!cup->GetCurrentOrder()) return false;
            return true;
        },
        5));
    player.RunFor(0.5);
    const Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    for (int guest = 1; guest <= 3; ++guest) {
        Object* cup = World::Find("Table/GuestCup_" + std::to_string(guest));
        ASSERT_NE(cup, nullptr) << guest;
        auto* renderer = cup->GetComponentInChildren<Renderer>();
        ASSERT_NE(renderer, nullptr) << guest;
        // The cup on the screen: the box round its corners as the camera sees them.
        const Bounds bounds = renderer->WorldBounds();
        Vec2 low(INFINITY), high(-INFINITY);
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 e = bounds.Extents();
            const Vec3 at = bounds.Center() +
                            Vec3(corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y, corner & 4 ? e.z : -e.z);
            const Vec2 p(camera->WorldToScreenPoint(at));
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        // The guest's order card, in the same pixels.
        Object* card = mode.friendCups[static_cast<size_t>(guest - 1)]->uiParam.objRoot.Get();
        ASSERT_NE(card, nullptr) << guest;
        const auto corners = RectOf(*card)->WorldCorners();
        const Vec2 cardLow = glm::min(Vec2(corners[0]), Vec2(corners[2]));
        const Vec2 cardHigh = glm::max(Vec2(corners[0]), Vec2(corners[2]));
        const Vec2 overlap = glm::max(glm::min(high, cardHigh) - glm::max(low, cardLow), Vec2(0.0f));
        const Vec2 size = high - low;
        EXPECT_LT(overlap.x * overlap.y, 0.25f * size.x * size.y)
            << "guest " << guest << "'s cup lies under its order card";
        // Nor does the place where a piece counts as served reach over the grate, where it is laid.
        Object* area =
            World::Find("Table/GuestCup_" + std::to_string(guest) + "/EatArea_" + std::to_string(guest));
        Object* pan = World::Find("Table/PanArea");
        ASSERT_TRUE(area && pan) << guest;
        const Bounds served = area->GetComponent<Collider>()->WorldBounds();
        const Bounds grate = pan->GetComponent<Collider>()->WorldBounds();
        const bool apart =
            glm::any(glm::lessThan(served.max, grate.min)) || glm::any(glm::lessThan(grate.max, served.min));
        EXPECT_TRUE(apart) << "guest " << guest << "'s serving area reaches over the grate";
    }
}

TEST_F(ModeMatchTest, AtTheFreeTableTheBeerIsDrunkByHoldingB) {
    auto& mode = Start<GameController_Free>("GameFree");
    ASSERT_TRUE(mode.beer);
    Beer& beer = *mode.beer;
    Object* level = World::Find("Table/BeerMug/Beer");
    ASSERT_NE(level, nullptr);
    // Half a mug, a pause, then the rest: the level stays where it was left.
    player.KeyDown(engine::input::Key::B);
    player.RunFor(5.5);
    player.KeyUp(engine::input::Key::B);
    player.RunFor(1.0);
    const float half = level->GetTransform().LocalScale().y;
    EXPECT_GT(half, 0.3f);
    EXPECT_LT(half, 0.8f);
    player.RunFor(1.0);
    EXPECT_FLOAT_EQ(level->GetTransform().LocalScale().y, half);
    player.KeyDown(engine::input::Key::B);
    EXPECT_TRUE(player.RunUntil([&] { return beer.BeerCount() == 1; }, 8));
    player.KeyUp(engine::input::Key::B);
    // The mug goes down and is filled again.
    player.RunFor(1.5);
    EXPECT_FLOAT_EQ(level->GetTransform().LocalScale().y, 1.0f);
    EXPECT_EQ(achievements->keys, (std::vector<std::string>{"beer1"}));
    EXPECT_FALSE(Over());
}

}  // namespace
}  // namespace qz::play
