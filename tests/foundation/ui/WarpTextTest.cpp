#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "foundation/ui/WarpText.h"
#include "tests/engine/text/TestFonts.h"

namespace qz::core {
namespace {

using engine::Object;

class WarpTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameLoop::Shutdown();
        engine::Time::Reset();
        engine::Canvas::SetScreenSize({1920, 1080});
        engine::TextContent::SetDefaultFont(engine::text::TestFonts::Body());
        canvas = &Object::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        engine::FrameLoop::Shutdown();
        engine::TextContent::SetDefaultFont(nullptr);
    }
    engine::Label& MakeLabel(const char* name) {
        Object& o = Object::Create(name, canvas);
        engine::AddRect(o).Place({0.5f, 0.5f}, {1200, 200});
        auto& label = o.AddComponent<engine::Label>();
        label.SetFontSize(80);
        label.SetText("AAAAAAAAA");
        return label;
    }
    // The middle height of each shown character.
    static std::vector<float> Heights(engine::Label& label) {
        std::vector<float> out;
        for (auto& c : label.Characters())
            if (c.visible) out.push_back((c.vertices[0].position.y + c.vertices[2].position.y) / 2);
        return out;
    }

    Object* canvas = nullptr;
};

TEST_F(WarpTextTest, CharactersFollowTheCurveAndTheScaleGrowsOnce) {
    engine::Label& flat = MakeLabel("Flat");
    engine::Label& bent = MakeLabel("Bent");
    auto& warp = bent.GetObject().AddComponent<WarpText>();
    engine::FrameLoop::RunFrames(3, 0.02);
    EXPECT_EQ(warp.CurveScale, 10);
    std::vector<float> plain = Heights(flat), curved = Heights(bent);
    ASSERT_EQ(plain.size(), 9u);
    ASSERT_EQ(curved.size(), 9u);
    // The curve rises to 2 at a quarter and three quarters of the width and is 0 at its middle.
    EXPECT_GT(curved[2] - plain[2], 12);
    EXPECT_GT(curved[6] - plain[6], 12);
    EXPECT_NEAR(curved[4], plain[4], 6);

    bent.GetObject().SetActive(false);
    engine::FrameLoop::RunFrame(0.02);
    bent.GetObject().SetActive(true);
    engine::FrameLoop::RunFrames(3, 0.02);
    EXPECT_EQ(warp.CurveScale, 10);  // not a hundred
    EXPECT_NEAR(Heights(bent)[2] - plain[2], curved[2] - plain[2], 0.5f);

    bent.SetText("AAAAAAAAAAAAAAAAA");  // a new text is bent again
    engine::FrameLoop::RunFrames(3, 0.02);
    std::vector<float> longer = Heights(bent);
    ASSERT_EQ(longer.size(), 17u);
    EXPECT_GT(longer[4] - longer[8], 12);
}

TEST_F(WarpTextTest, ALabelLaidOutAgainWithItsOwnTextIsBentAgain) {
    engine::Label& flat = MakeLabel("Flat");
    engine::Label& bent = MakeLabel("Bent");
    bent.GetObject().AddComponent<WarpText>();
    engine::FrameLoop::RunFrames(3, 0.02);
    // A new size lays the same text out again, which drops the bend until it is made anew.
    for (engine::Label* label : {&flat, &bent}) label->SetFontSize(60);
    engine::FrameLoop::RunFrames(3, 0.02);
    std::vector<float> plain = Heights(flat), curved = Heights(bent);
    ASSERT_EQ(curved.size(), 9u);
    EXPECT_GT(curved[2] - plain[2], 12);
    EXPECT_NEAR(curved[4], plain[4], 6);

    bent.GetObject().Destroy();  // the loop that still waits ends quietly
    engine::FrameLoop::RunFrames(3, 0.02);
}

}  // namespace
}  // namespace qz::core
