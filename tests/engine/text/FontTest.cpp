/*
 * Follows a font from its family name to finished glyphs: FontLocator finds the file, FontFace
 * opens one face of it, and Font chains faces and draws glyphs into an atlas on demand. The
 * families named here have to be installed, or the tests fail. Tests that count glyphs or pages
 * make their own Font from an already opened face, so that they start with an empty cache and
 * atlas. The last tests cover baking on a worker, sharing a font through Assets, and speed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/core/Utf8.h"
#include "engine/text/Font.h"
#include "engine/text/FontAsset.h"
#include "engine/text/FontFace.h"
#include "engine/text/FontLocator.h"
#include "tests/engine/text/TestFonts.h"

namespace qz::engine::text {
namespace {

TEST(FontTest, FindsInstalledFamiliesAndTheFacesOfTheCjkCollection) {
    struct Case {
        const char* family;
        int faceIndex;
    };
    // A collection holds several faces in one file, so the path alone is not enough: the index has
    // to be found and passed on to Open, which the family name then confirms.
    for (Case c : {Case{"RocknRoll One", 0}, Case{"Reggae One", 0}, Case{"Noto Sans CJK JP", 0},
                   Case{"Noto Sans CJK SC", 2}, Case{"Noto Sans CJK TC", 3}}) {
        auto file = FontLocator::Find(c.family);
        ASSERT_TRUE(file) << c.family;
        EXPECT_EQ(file->faceIndex, c.faceIndex) << c.family;
        auto face = FontFace::Open(file->path, file->faceIndex);
        ASSERT_TRUE(face) << c.family;
        EXPECT_EQ(face->FamilyName(), c.family);
    }
    // No look-alike stands in for a font that is not there.
    EXPECT_FALSE(FontLocator::Find("Korvamel Missing Sans"));
    // The family is installed, but a style it does not have finds nothing rather than a nearby
    // one.
    EXPECT_FALSE(FontLocator::Find("RocknRoll One", "Black"));
}

TEST(FontTest, AMissingPrimaryFailsAndAMissingFallbackIsLeftOut) {
    std::string error;
    std::vector<FontSource> missingFirst = {{"Korvamel Missing Sans"}, {"Noto Sans CJK JP"}};
    EXPECT_FALSE(Font::Create("Broken", missingFirst, {}, &error));
    EXPECT_NE(error.find("Korvamel Missing Sans"), std::string::npos) << error;

    // The console is switched back on before the first ASSERT, which could otherwise leave the
    // test with it still off.
    Log::SetConsole(false);
    std::vector<FontSource> missingLater = {
        {"RocknRoll One"}, {"Korvamel Missing Sans"}, {"Noto Sans CJK SC"}};
    auto font = Font::Create("Partial", missingLater);
    Log::SetConsole(true);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->Faces().size(), 2u);
    // Faces close up over the gap: the third source becomes face 1, so face indexes need not match
    // positions in the source list.
    EXPECT_EQ(font->Faces()[1]->FamilyName(), "Noto Sans CJK SC");

    std::string unreadable;
    EXPECT_FALSE(FontFace::Open("/nonexistent/font.ttf", 0, &unreadable));
    EXPECT_FALSE(unreadable.empty());
}

TEST(FontTest, FallbackDrawsWhatTheBodyFaceLacksWithTheCjkFace) {
    auto font = TestFonts::Body();
    // FaceFor gives a position in the chain, 0 for the body face and 1 for the fallback; the first
    // face that has the character wins.
    EXPECT_EQ(font->FaceFor(U'A'), 0);
    EXPECT_EQ(font->FaceFor(U'\u8089'), 0);  // 肉 is in the body face
    EXPECT_EQ(font->FaceFor(U'\u70E4'), 1);  // 烤 and 这 are Chinese only
    EXPECT_EQ(font->FaceFor(U'\u8FD9'), 1);
    const Glyph& roast = font->GlyphFor(U'\u70E4');
    EXPECT_EQ(roast.face, 1);
    EXPECT_TRUE(roast.visible);
    EXPECT_GT(roast.advance, 0.9f);  // a full-width character
}

TEST(FontTest, PresenceQueryNamesEachMissingCharacterOnce) {
    auto font = TestFonts::Body();
    EXPECT_TRUE(font->HasGlyphs("Korvamel 焼肉 烤肉\n"));  // the line feed needs no glyph

    std::u32string missing;
    EXPECT_FALSE(font->HasGlyphs("A\U0001F356b\uE000\U0001F356", &missing));
    // Listed in order of first appearance: the emoji occurs twice in the text but is named once,
    // ahead of U+E000.
    EXPECT_EQ(missing, (std::u32string{0x1F356, 0xE000}));

    // Alone, the body face lacks the Chinese characters that the chain finds.
    auto bodyOnly = Font::FromFaces("BodyOnly", {font->Faces()[0]});
    // Emptied so that it can hold only what the next query reports.
    missing.clear();
    EXPECT_FALSE(bodyOnly->HasGlyphs("烤肉这", &missing));
    EXPECT_EQ(missing, U"烤这");
}

TEST(FontTest, GlyphsAreDistanceFieldsInTheAtlasAndBlanksTakeNoRoom) {
    auto font = Font::FromFaces("Bake", {TestFonts::Body()->Faces()[0]});
    const Glyph& space = font->GlyphFor(U' ');
    EXPECT_FALSE(space.visible);
    EXPECT_GT(space.advance, 0.0f);
    // A blank is measured and cached, but no page is made for it.
    EXPECT_EQ(font->Atlas().PageCount(), 0u);

    const Glyph& o = font->GlyphFor(U'O');
    ASSERT_TRUE(o.visible);
    ASSERT_EQ(font->Atlas().PageCount(), 1u);
    // The quad reaches the spread beyond the ink; the field is high inside the ring and low at its hole.
    EXPECT_NEAR(o.inkMin.x - o.quadMin.x, font->SpreadEm(), 1e-6f);
    const AtlasPage& page = font->Atlas().Page(0);
    // Reads the atlas at a place within the glyph's own rectangle, where u and v run from 0 to 1
    // across it.
    auto texel = [&](float u, float v) {
        Vec2 uv = glm::mix(o.uvMin, o.uvMax, Vec2(u, v));
        // The row is cut to a whole number before it is multiplied by the width. On a page 64
        // wide, row 2.5 has to give 128; multiplying first would give 160 and land half a row to
        // the side.
        return page.texels[static_cast<size_t>(uv.y * page.height) * page.width +
                           static_cast<size_t>(uv.x * page.width)];
    };
    EXPECT_LT(texel(0.02f, 0.5f), 40);  // outside, in the spread
    EXPECT_LT(texel(0.5f, 0.5f), 128);  // the hole of the O
    bool inked = false;
    // Scans the left part at mid-height, since the exact place of the stroke depends on the face;
    // one texel well inside the ink is enough.
    for (float u = 0.1f; u < 0.4f; u += 0.01f) inked |= texel(u, 0.5f) > 160;
    EXPECT_TRUE(inked);  // the left stroke

    // Prebake returns how many glyphs it added. O and the space are already cached, so this adds
    // none, and the next call adds only 焼, 肉 and K.
    EXPECT_EQ(font->Prebake("OOO  "), 0);
    EXPECT_EQ(font->Prebake("焼肉 OK"), 3);
    EXPECT_EQ(font->Prebake("焼肉"), 0);
    // The space, O, 焼, 肉 and K.
    EXPECT_EQ(font->CachedGlyphCount(), 5u);
}

TEST(FontTest, PrebakingOnAWorkerGivesTheSameGlyphsAsDrawingAtOnce) {
    auto face = TestFonts::Body()->Faces()[1];
    // Two fonts on one face, each with its own cache and atlas, so the two ways of baking can be
    // compared.
    auto later = Font::FromFaces("Later", {face}), now = Font::FromFaces("Now", {face});
    Task<int> task = Font::PrebakeAsync(later, "焼肉 焼き\n");
    // No frame loop runs here, so the test turns the scheduler itself. It gives up after 500 turns
    // of at least 2 ms, about a second.
    for (int i = 0; i < 500 && !task.IsDone(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        TaskScheduler::RunFrameWaits();
    }
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), 5);  // 焼, 肉, the space, き and the line feed
    EXPECT_EQ(later->CachedGlyphCount(), 5u);
    // The same five characters in the same order of first appearance as above, without the
    // repeated 焼. A different order would place the glyphs differently and fail the page
    // comparison.
    EXPECT_EQ(now->Prebake("焼肉 き\n"), 5);
    for (char32_t c : std::u32string_view(U"焼肉き")) {
        const Glyph &a = later->GlyphFor(c), &b = now->GlyphFor(c);
        ASSERT_TRUE(a.visible);
        EXPECT_EQ(a.inkMin, b.inkMin);
        EXPECT_EQ(a.uvMin, b.uvMin);  // the same order gives the same places
    }
    EXPECT_EQ(later->Atlas().Page(0).texels, now->Atlas().Page(0).texels);
    EXPECT_EQ(later->CachedGlyphCount(), 5u);  // nothing was drawn again
}

TEST(FontTest, AnAddressNamesOneSharedFont) {
    FontAsset::Register("Body SDF", {{"RocknRoll One"}, {"Noto Sans CJK JP"}});
    // Registering a font that cannot be made is accepted; the failure shows in the handle when it
    // is loaded.
    FontAsset::Register("Lost SDF", {{"Korvamel Missing Sans"}});
    AssetHandle first = Assets::Load("Body SDF"), second = Assets::Load("Body SDF");
    ASSERT_EQ(first.GetStatus(), AssetHandle::Status::Succeeded);
    auto font = first.Result<FontAsset>()->font;
    EXPECT_EQ(font->Name(), "Body SDF");
    EXPECT_EQ(second.Result<FontAsset>()->font, font);  // one atlas for every label of the font

    AssetHandle lost = Assets::Load("Lost SDF");
    EXPECT_EQ(lost.GetStatus(), AssetHandle::Status::Failed);
    EXPECT_NE(lost.Error().find("Korvamel Missing Sans"), std::string::npos) << lost.Error();
    Assets::Reset();
}

TEST(FontTest, PrebakingATableOfKanjiStaysQuick) {
    auto font = Font::FromFaces("Kanji", {TestFonts::Body()->Faces()[1]});
    std::string kanji;
    // Covers U+4E00 to U+4EC7, all different, so each of the 200 has to be baked.
    for (char32_t c = 0x4E00; c < 0x4E00 + 200; ++c) kanji += Utf8::FromCodePoints(std::u32string(1, c));
    // The clock starts after the font and the text are ready, so only baking is timed.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(font->Prebake(kanji), 200);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("ms_per_glyph", std::to_string(ms / 200));
    std::printf("baked 200 kanji in %.1f ms\n", ms);
    // The limit allows 4 seconds for the whole table.
    EXPECT_LT(ms / 200, 20.0);  // even unoptimised and sanitised
}

}  // namespace
}  // namespace qz::engine::text
