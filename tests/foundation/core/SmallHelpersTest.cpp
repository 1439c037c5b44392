/*
 * Pins down small helpers for hashing, Base64, countdowns, dates, languages, colours and extremes
 * with fixed inputs and expected results. The cases are independent of each other, but the
 * language test changes environment variables of the whole process.
 */
#include <gtest/gtest.h>
#include <xxhash.h>

#include "foundation/core/AppUtil.h"
#include "foundation/core/ColorUtils.h"
#include "foundation/core/Hash.h"
#include "foundation/core/IEnumerableExtensions.h"
#include "foundation/core/TimeUtil.h"

namespace qz {
namespace {

TEST(SmallHelpersTest, HashOfAnIntegerIsTheHashOfItsLittleEndianBytes) {
    // The lowest byte comes first. Hashing these four bytes with the library itself gives a
    // reference that does not depend on the helper.
    const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(xxHash::Calculate(0x12345678, 7), static_cast<int>(XXH32(bytes, 4, 7)));
    EXPECT_NE(xxHash::Calculate(1, 0), xxHash::Calculate(1, 1));
}

TEST(SmallHelpersTest, Base64RoundTripsAndRefusesMalformedText) {
    // Covers each remainder of the length by three: one byte over needs two padding signs, two
    // bytes over need one, and full groups none.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},        {"f", "Zg=="},  {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"肉", "6IKJ"}, {"Brasolin!", "QnJhc29saW4h"}};
    for (auto [text, encoded] : cases) {
        EXPECT_EQ(Base64::ToBase64(text), encoded);
        EXPECT_EQ(Base64::FromBase64(encoded), text);
    }
    // Line breaks inside the text are skipped when decoding.
    EXPECT_EQ(Base64::FromBase64("Zm9v\nYmFy"), "foobar");
    // In turn: too little padding, too much, a character outside the alphabet, data after the
    // padding, and padding at the front.
    for (std::string_view bad : {"Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "=Zm9"})
        EXPECT_THROW(Base64::FromBase64(bad), std::invalid_argument) << bad;
}

TEST(SmallHelpersTest, CountdownStepsStopAtZeroOnce) {
    int finished = 0;
    auto finish = [&] { ++finished; };
    EXPECT_FLOAT_EQ(TimeUtil::CalculateTime(1.0f, 0.25f, finish), 0.75f);
    // Reaching zero exactly counts as finishing and runs the callback.
    EXPECT_EQ(TimeUtil::CalculateTime(0.25f, 0.25f, finish), 0.0f);
    EXPECT_EQ(finished, 1);
    // A countdown already at or below zero is returned unchanged and does not finish again, so it
    // can be stepped every frame without repeating the callback.
    EXPECT_EQ(TimeUtil::CalculateTime(0.0f, 0.25f, finish), 0.0f);
    EXPECT_EQ(TimeUtil::CalculateTime(-1.0f, 0.25f, finish), -1.0f);
    EXPECT_EQ(finished, 1);
    // A step larger than the rest stops at 0 rather than going negative, and the callback may be
    // left out.
    EXPECT_EQ(TimeUtil::CalculateTime(0.1f, 1.0f), 0.0f);
}

TEST(SmallHelpersTest, DatesAreStoredAsUtcTicksWithTheLocalKind) {
    int64_t ticks = 638'000'000'000'000'000;  // a day in 2022
    int64_t binary = TimeUtil::ToLocalDateBinary(ticks);
    // The top two bits hold the kind, 2 meaning local, and the ticks fill the rest; reading them
    // back must strip those bits.
    EXPECT_EQ(static_cast<uint64_t>(binary) >> 62, 2u);
    EXPECT_EQ(TimeUtil::TicksOfDateBinary(binary), ticks);
    int64_t now = TimeUtil::UtcTicks();
    EXPECT_GT(now, 638'000'000'000'000'000);  // after 2022
    // Time zones lie at most 14 hours from UTC, so 15 leaves room for the moment between the two
    // readings.
    EXPECT_LT(std::llabs(TimeUtil::LocalTicks() - now), 15 * 3600 * TimeUtil::TicksPerSecond);
}

TEST(SmallHelpersTest, LanguageCodesAndLocales) {
    using AppUtil::SystemLanguage;
    EXPECT_EQ(AppUtil::GetLanguageCode(SystemLanguage::Japanese), 1);
    EXPECT_EQ(AppUtil::GetLanguageCode(SystemLanguage::Italian), 10);
    // Not every language has a code of its own, so going to a code and back need not return the
    // same language.
    EXPECT_EQ(AppUtil::GetLanguageCode(SystemLanguage::ChineseSimplified), 0);
    EXPECT_EQ(AppUtil::GetLanguage(3), SystemLanguage::Chinese);
    EXPECT_EQ(AppUtil::GetLanguage(99), SystemLanguage::Unknown);
    EXPECT_FALSE(AppUtil::IsMobile());

    // For Chinese the region or script picks the variant, and a bare "zh" stays general. Encoding
    // suffixes are ignored, and unlisted languages, "C" and empty text give Unknown.
    const std::pair<std::string_view, SystemLanguage> locales[] = {
        {"ja_JP.UTF-8", SystemLanguage::Japanese},
        {"en_GB", SystemLanguage::English},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_CN", SystemLanguage::ChineseSimplified},
        {"zh-Hant-HK", SystemLanguage::ChineseTraditional},
        {"zh", SystemLanguage::Chinese},
        {"C", SystemLanguage::Unknown},
        {"nl_NL@euro", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
    };
    for (auto [locale, language] : locales) EXPECT_EQ(AppUtil::LanguageOfLocale(locale), language) << locale;

    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    // An empty LC_ALL counts as not set, so LC_MESSAGES decides and wins over LANG.
    EXPECT_EQ(AppUtil::GetSystemLanguage(), SystemLanguage::Korean);
}

TEST(SmallHelpersTest, ColoursFromWholeNumbers) {
    // Hue is in degrees, saturation and value in percent. A hue of 360 wraps round to red, no
    // saturation leaves grey at 0.8 whatever the hue, and 51 / 255 = 0.2.
    const std::pair<engine::Vec4, engine::Vec4> cases[] = {
        {core::ColorUtils::CreateFromHSVInt(0, 100, 100), {1, 0, 0, 1}},
        {core::ColorUtils::CreateFromHSVInt(120, 100, 100), {0, 1, 0, 1}},
        {core::ColorUtils::CreateFromHSVInt(240, 100, 50), {0, 0, 0.5f, 1}},
        {core::ColorUtils::CreateFromHSVInt(60, 0, 80), {0.8f, 0.8f, 0.8f, 1}},
        {core::ColorUtils::CreateFromHSVInt(360, 100, 100), {1, 0, 0, 1}},
        {core::ColorUtils::CreateFromRGBInt(255, 51, 0), {1, 0.2f, 0, 1}},
    };
    for (const auto& [actual, expected] : cases)
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6f);
}

TEST(SmallHelpersTest, ExtremesTakeTheFirstOfEqualKeys) {
    // The largest and the smallest key each occur twice; the letters tell which of the two was
    // returned.
    std::vector<std::pair<int, char>> items{{3, 'a'}, {7, 'b'}, {7, 'c'}, {1, 'd'}, {1, 'e'}};
    auto key = [](const auto& item) { return item.first; };
    EXPECT_EQ(IEnumerableExtensions::FindMax(items, key).second, 'b');
    EXPECT_EQ(IEnumerableExtensions::FindMin(items, key).second, 'd');
    std::vector<int> none;
    // An empty list has no extreme to return, so it throws instead of making one up.
    EXPECT_THROW(IEnumerableExtensions::FindMax(none, [](int v) { return v; }), std::out_of_range);
}

}  // namespace
}  // namespace qz
