/*
 * Checks the text tables against the things that depend on them: the ids named in the source code,
 * the catalogue of collectibles and the glyphs of the fonts. The id check scans the source tree
 * beside the build with a regular expression, so it has to run from a build folder inside the
 * repository. The fixture loads the tables before each test and resets them afterwards, because
 * GameLocalization keeps static state. The last test does without the fixture, as it needs tables
 * that have not been loaded.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "engine/core/Assets.h"
#include "engine/core/Utf8.h"
#include "engine/text/FontAsset.h"
#include "engine/text/FontFace.h"
#include "shell/data/SD_GachaData.h"
#include "shell/text/GameLocalization.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"
#include "tests/shell/ShellFixture.h"

namespace qz {
namespace {

using testing::Await;

// The repository beside the build: build/PRESET/bin/test_shell.
std::filesystem::path SourceFolder() {
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    // The four steps up from build/PRESET/bin/test_shell give build/PRESET/bin, then build/PRESET,
    // then build, then the repository. A build folder nested more deeply would end in the wrong
    // place.
    return self.parent_path().parent_path().parent_path().parent_path() / "src";
}

// Every text id that the game's code names: in a lookup, as a label's id, or as a TextId constant.
std::map<int, std::string> IdsUsedByTheCode() {
    // Group 1 is a number written as the first argument of a lookup or setter, group 2 a number
    // assigned to a TextId name, group 3 a whole braced list. SetId(102) fills group 1 with 102.
    // GetTextGacha(9) does not match, since a bracket must follow the name, so gacha ids stay out
    // of the check on the common table. Ids that are computed at run time are not found.
    const std::regex uses(
        R"((?:GetText|GetTextOrFallback|SetId|SetTextId|Caption)\(\s*(\d+)|TextId\w*\s*=\s*(\d+)|RequiredTitleTextIds\{([\d,\s]+)\})");
    std::map<int, std::string> ids;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceFolder())) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        for (std::sregex_iterator it(text.begin(), text.end(), uses), end; it != end; ++it) {
            std::string where = entry.path().filename().string();
            // At most one group matches per hit. emplace keeps the first entry for an id, so the
            // file named in a failure is the first one the search met.
            for (int group : {1, 2})
                if ((*it)[group].matched) ids.emplace(std::stoi((*it)[group]), where);
            if ((*it)[3].matched) {
                // The list needs a named copy that outlives the loop, because the inner regex
                // iterator keeps references into the string it walks.
                std::string list = (*it)[3];
                static const std::regex number(R"(\d+)");
                for (std::sregex_iterator n(list.begin(), list.end(), number), e; n != e; ++n)
                    ids.emplace(std::stoi(n->str()), where);
            }
        }
    }
    return ids;
}

class TextTablesTest : public ::testing::Test {
protected:
    // The console is silenced for the test and the tables are reset before loading, so nothing
    // left by an earlier test can answer a lookup. TearDown undoes both.
    void SetUp() override {
        engine::Log::SetConsole(false);
        GameLocalization::ResetState();
        Await(GameLocalization::InitializeAsync(std::vector<int>{100, 101, 102, 103, 104}));
    }
    void TearDown() override {
        GameLocalization::ResetState();
        engine::Log::SetConsole(true);
    }
};

TEST_F(TextTablesTest, EveryIdTheCodeUsesHasATextInAllFourLanguages) {
    ASSERT_TRUE(GameLocalization::IsReady());
    std::map<int, std::string> ids = IdsUsedByTheCode();
    // Guards against an empty pass: if the search found next to nothing, the loop below would
    // check nothing and still succeed.
    ASSERT_GE(ids.size(), 5u) << "the search found the code in " << SourceFolder();
    for (const auto& [id, where] : ids)
        for (std::string_view code : GameLocalization::LocaleCodes) {
            // Get returns null for a missing entry, and a present but empty text counts as missing
            // too. The language code is passed in, so the result does not depend on any player
            // setting.
            const std::string* text = GameLocalization::Get(GameLocalization::CommonTable, id, code);
            EXPECT_TRUE(text && !text->empty())
                << "text " << id << " (used in " << where << ") has no " << code;
        }
}

TEST_F(TextTablesTest, EveryCollectibleHasANameInAllFourLanguages) {
    SD_GachaData catalogue = SD_GachaData::Load(engine::Assets::Root() / "data" / "GachaData.json");
    ASSERT_EQ(catalogue.datas.size(), 24u);
    std::map<int, int> rarities;
    for (const SD_GachaData::Data& row : catalogue.datas) {
        ++rarities[row.RARE];
        for (std::string_view code : GameLocalization::LocaleCodes) {
            const std::string* name = GameLocalization::Get(GameLocalization::GachaTable, row.ID, code);
            EXPECT_TRUE(name && !name->empty()) << "item " << row.ID << " has no " << code << " name";
        }
    }
    // The rarities must add up to the catalogue: 14 + 7 + 3 = 24. A new item changes both this map
    // and the count asserted above.
    EXPECT_EQ(rarities, (std::map<int, int>{{1, 14}, {2, 7}, {3, 3}}));
}

// Each language is drawn with its own body font; every character of every text must be in it.
TEST_F(TextTablesTest, TheFontsOfEachLanguageHoldEveryGlyphOfItsTexts) {
    // Fonts are loaded by name below, so the names have to be registered first.
    TextSetting::RegisterFonts();
    // The keys must cover the code of every loaded table, because fonts.at throws for one that is
    // not listed. Japanese and English share one font.
    const std::map<std::string_view, const char*> fonts{
        {GameLocalization::Japanese, TextSetting::DEFAULT_FONT_NAME_SDF},
        {GameLocalization::English, TextSetting::DEFAULT_FONT_NAME_SDF},
        {GameLocalization::ChineseSimplified, TextSetting::CHINESE_SIMP_FONT_NAME_SDF},
        {GameLocalization::ChineseTraditional, TextSetting::CHINESE_TRAD_FONT_NAME_SDF},
    };
    for (const auto& [key, table] : GameLocalization::Loaded()) {
        engine::AssetHandle handle = engine::Assets::LoadNow(fonts.at(key.second));
        ASSERT_EQ(handle.GetStatus(), engine::AssetHandle::Status::Succeeded) << handle.Error();
        const auto& font = handle.Result<engine::text::FontAsset>()->font;
        for (const auto& [id, text] : table) {
            // Tags and line breaks are not drawn, so they need no glyph. "<b>Go</b>" followed by a
            // newline is reduced to "Go" before the font is asked.
            std::string visible = std::regex_replace(text, std::regex(R"(<[^>]*>|\n)"), "");
            std::u32string missing;
            EXPECT_TRUE(font->HasGlyphs(visible, &missing))
                << key.first << " " << id << " (" << key.second << ") lacks "
                << engine::Utf8::FromCodePoints(missing);
        }
    }
}

// Chinese is drawn in the bold cut of its face, so that its strokes stand as heavy as the rounded face of
// Japanese and English, outline and all.
TEST_F(TextTablesTest, TheChineseBodyFontsAreBoldAndTheOthersRegular) {
    TextSetting::RegisterFonts();
    const std::pair<const char*, const char*> cases[] = {
        {TextSetting::DEFAULT_FONT_NAME_SDF, "Regular"},
        {TextSetting::CHINESE_SIMP_FONT_NAME_SDF, "Bold"},
        {TextSetting::CHINESE_TRAD_FONT_NAME_SDF, "Bold"},
    };
    for (auto [name, style] : cases) {
        engine::AssetHandle handle = engine::Assets::LoadNow(name);
        ASSERT_EQ(handle.GetStatus(), engine::AssetHandle::Status::Succeeded) << handle.Error();
        const auto& font = handle.Result<engine::text::FontAsset>()->font;
        // Checks the first face of the font, and none that may follow it as a fallback.
        EXPECT_EQ(font->Faces()[0]->StyleName(), style) << name;
    }
}

TEST_F(TextTablesTest, LookupsNameTheirLanguageAndFallBackQuietly) {
    EXPECT_EQ(GameLocalization::CodeFor(22), "ja");
    EXPECT_EQ(GameLocalization::CodeFor(6), "zh-Hans");
    // 6 and 40 both lead to simplified Chinese, while 14 stands for a language without a table of
    // its own and falls to English.
    EXPECT_EQ(GameLocalization::CodeFor(40), "zh-Hans");
    EXPECT_EQ(GameLocalization::CodeFor(41), "zh-Hant");
    EXPECT_EQ(GameLocalization::CodeFor(14), "en");
    EXPECT_EQ(TextUtils::GetText(102), "Settings");  // no settings loaded: English
    EXPECT_EQ(TextUtils::GetText(99999), "");
    // Before the start-up the literals stand in English, whatever the table holds.
    EXPECT_EQ(TextUtils::GetTextOrFallback(99999, "あ", "a", "啊", "阿"), "a");
    // The table's text wins over the literals when the id exists; 99999 above has no entry and
    // takes the English literal.
    EXPECT_EQ(TextUtils::GetTextOrFallback(102, "あ", "a", "啊", "阿"), "Settings");
    EXPECT_EQ(TextUtils::GetDefaultPlayerNameVR(), "VR Player");
}

// Three rounds over two tables make six lookups but must log two lines, one per table. The
// fallback call comes before the count, so it may not add a third line either.
TEST(TextUtilsTest, ALookupBeforeTheTablesAreReadIsEmptyAndLoggedOncePerTable) {
    GameLocalization::ResetState();
    testing::LogLines log;
    engine::Log::SetConsole(false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TextUtils::GetText(100), "");
        EXPECT_EQ(TextUtils::GetTextGacha(1), "");
    }
    EXPECT_EQ(TextUtils::GetTextOrFallback(2111, "ja", "en", "hs", "ht"), "en");
    EXPECT_EQ(log.Count("String Table not loaded"), 2u);
    engine::Log::SetConsole(true);
}

}  // namespace
}  // namespace qz
