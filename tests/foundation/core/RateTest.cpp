/*
 * Tests the weighted draw and the seeded random stream. LotteryAt maps a given point on the summed
 * weights to an entry, which allows exact cases, while Lottery picks the point itself and is
 * checked by its frequencies. Both the draws and the stream tests reseed or advance the engine's
 * shared generator, so a test that depends on its values seeds it first.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "foundation/core/Random.h"
#include "foundation/core/Rate.h"
#include "tests/foundation/save/LogCapture.h"

namespace qz {
namespace {

// Builds entries that carry a weight and no payload.
std::vector<Rate::LotData> Weights(std::initializer_list<float> rates) {
    std::vector<Rate::LotData> list;
    for (float rate : rates) list.emplace_back(rate);
    return list;
}

TEST(RateTest, EachPointGoesToTheEntryThatOwnsIt) {
    // An entry owns the stretch up to its running sum. Weights 1, 2, 3, 4 sum to 1, 3, 6, 10, so
    // 2.5 falls to index 1, 5.9 to index 2 and 6.1 to index 3; the total itself, 10, still belongs
    // to the last.
    const struct {
        std::initializer_list<float> rates;
        float r;
        int index;
    } cases[] = {
        {{1, 0, 1}, 1.0f, 0},  // on the boundary, the zero-weight entry hands it back
        {{1, 0, 1}, 1.5f, 2},    {{1, 0, 1}, 0.5f, 0},     {{1, 0, 1}, 2.0f, 2},    {{1, 0}, 0.0f, 0},
        {{1, 0}, 1.0f, 0},       {{1, 2, 3, 4}, 0.2f, 0},  {{1, 2, 3, 4}, 2.5f, 1}, {{1, 2, 3, 4}, 5.9f, 2},
        {{1, 2, 3, 4}, 6.1f, 3}, {{1, 2, 3, 4}, 10.0f, 3}, {{5}, 3.0f, 0},          {{0.25f}, 0.0f, 0},
    };
    for (const auto& c : cases) {
        auto list = Weights(c.rates);
        EXPECT_EQ(Rate::LotteryAt(list, c.r), c.index) << "r = " << c.r;
    }
}

TEST(RateTest, LeadingZeroWeightsNeverWinAndEmptyListsDrawNothing) {
    // A draw of exactly 0 used to walk back past the first entry; the first weighted entry takes it.
    for (auto rates : {Weights({0, 0, 3}), Weights({0, 2}), Weights({0, 0, 0, 1, 1})}) {
        std::optional<int> drawn = Rate::LotteryAt(rates, 0.0f);
        ASSERT_TRUE(drawn);
        EXPECT_NE(rates[static_cast<size_t>(*drawn)].rate, 0.0f);
    }

    testing::LogCapture log;
    std::vector<Rate::LotData> none;
    EXPECT_EQ(Rate::Lottery(none), std::nullopt);
    auto zeros = Weights({0, 0, 0});
    EXPECT_EQ(Rate::Lottery(zeros), std::nullopt);
    auto single = Weights({0});
    EXPECT_EQ(Rate::Lottery(single), std::nullopt);
    // One warning for each draw that found nothing: no entries, all weights zero, and a lone entry
    // of zero weight, which does not win by default.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
}

TEST(RateTest, DrawsFollowTheWeightsAndWriteTheRunningSums) {
    // A fixed seed makes the counts repeatable, so the tolerances below cannot fail by chance.
    engine::Random::Shared().Seed(12345);
    auto list = Weights({1, 0, 3, 6});
    int counts[4] = {};
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        std::optional<int> index = Rate::Lottery(list);
        ASSERT_TRUE(index);
        ++counts[*index];
    }
    EXPECT_EQ(counts[1], 0);
    // The weights add up to 10, hence shares of 0.1, 0.3 and 0.6.
    EXPECT_NEAR(counts[0] / double(draws), 0.1, 0.015);
    EXPECT_NEAR(counts[2] / double(draws), 0.3, 0.015);
    EXPECT_NEAR(counts[3] / double(draws), 0.6, 0.015);
    // Drawing also writes the running sums 1, 1, 4, 10 into the caller's list; a zero weight
    // repeats the sum before it.
    EXPECT_EQ(list[0].comulativeWeight, 1);
    EXPECT_EQ(list[1].comulativeWeight, 1);
    EXPECT_EQ(list[3].comulativeWeight, 10);
}

TEST(RateTest, PayloadsStayWithTheirEntries) {
    std::vector<Rate::LotData> list{{0, std::string("never")}, {2, std::string("sometimes")}};
    std::optional<int> index = Rate::Lottery(list);
    ASSERT_TRUE(index);
    EXPECT_EQ(std::any_cast<std::string>(list[static_cast<size_t>(*index)].data), "sometimes");
}

TEST(RandomTest, AStreamIsRepeatableAndIndependentOfTheSharedOne) {
    Random a, b;
    a.SetSeed(77);
    b.SetSeed(77);
    std::vector<int> first, second;
    for (int i = 0; i < 20; ++i) {
        first.push_back(a.Range(0, 1000));
        engine::Random::Shared().NextUInt();  // other users of the shared generator change nothing here
        second.push_back(b.Range(0, 1000));
    }
    EXPECT_EQ(first, second);

    engine::Random::Shared().Seed(5);
    // Draws from a copy of the shared generator, which tells its next value without using it up.
    uint32_t expected = engine::Random(engine::Random::Shared()).NextUInt();
    a.Range(0.0f, 1.0f);
    EXPECT_EQ(engine::Random::Shared().NextUInt(), expected);  // and the stream does not move the shared one

    for (int i = 0; i < 200; ++i) {
        float f = a.Range(-1.0f, 1.0f);
        EXPECT_TRUE(f >= -1.0f && f <= 1.0f);
        // Integer ranges leave out the upper bound, so 3 to 5 yields 3 or 4; the float check above
        // accepts both ends.
        int n = a.Range(3, 5);
        EXPECT_TRUE(n == 3 || n == 4);
    }
    Random unseeded;
    // A stream must be seeded or initialised before its first draw; until then drawing throws.
    EXPECT_THROW(unseeded.Range(0, 1), std::logic_error);
    Random clock;
    clock.Initialize(-1);
    EXPECT_NO_THROW(clock.Range(0, 10));
}

}  // namespace
}  // namespace qz
