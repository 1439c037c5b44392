#include <gtest/gtest.h>

#include "content/wall/WallProps.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/modes/GameController_Free.h"
#include "tests/shell/ShellFixture.h"
#include "tests/vr/wall/WallFixture.h"
#include "vr/scene/wall/IVRWallHanger.h"
#include "vr/scene/wall/VRPosterRail.h"
#include "vr/scene/wall/VRWallGameBoard.h"
#include "vr/scene/wall/VRWallGuidePoster.h"
#include "vr/scene/wall/VRWallProps.h"

namespace qz::testing {
namespace {

using namespace engine;
using vr::VRGuideContent;
using vr::VRPosterRail;
using vr::VRWallGuidePoster;

TEST(WallPosterLayout, FreeOffsetSearchesRightFirstOrBothWays) {
    using Spans = std::vector<VRWallGuidePoster::Span>;
    EXPECT_EQ(VRWallGuidePoster::FindFreeOffset({}, 0.875f, true), 0);
    EXPECT_NEAR(VRWallGuidePoster::FindFreeOffset(Spans{{-0.9f, 0.9f}}, 0.875f, true), 1.78f, 1e-5f);
    EXPECT_NEAR(VRWallGuidePoster::FindFreeOffset(Spans{{0.5f, 1.5f}}, 0.875f, false), -0.38f, 1e-5f);
    // Touching an edge is free: a span ending at 0.9 - 0.875 does not block 0.
    EXPECT_EQ(VRWallGuidePoster::FindFreeOffset(Spans{{-1.0f, -0.875f}}, 0.875f, true), 0);
    // Nothing free within 2.6 m: straight ahead.
    EXPECT_EQ(VRWallGuidePoster::FindFreeOffset(Spans{{-4, 4}}, 0.875f, false), 0);
    EXPECT_EQ(VRPosterRail::EvaluateSlide(-1), 0);
    EXPECT_EQ(VRPosterRail::EvaluateSlide(0.5f), 0.5f);
    EXPECT_EQ(VRPosterRail::EvaluateSlide(2), 1);
    const Rect recenter = VRGuideContent::IconUV(VRGuideContent::Icon::Recenter);
    EXPECT_EQ(recenter.x, 0);
    EXPECT_EQ(recenter.y, 0.0625f);
    EXPECT_EQ(VRGuideContent::IconUV(VRGuideContent::Icon::Throw).x, 0.375f);
    EXPECT_TRUE(VRGuideContent::BuildRules(false, false).empty());
    EXPECT_EQ(VRGuideContent::BuildRules(true, true).size(), 6u);
}

// Stands in for the darts hanger: what it hides, and whether it is down.
class Hanger : public vr::IVRWallHanger {
public:
    bool lowered = false;
    float progress = 0;
    std::vector<std::pair<float, float>> hides;
    bool IsLowered() const override { return lowered; }
    float Progress() const override { return progress; }
    void EnsurePlaced() override {}
    std::vector<std::pair<float, float>> OccludedSpansOnWall(Vec3, Vec3, float) override { return hides; }
    bool Carries(const Object&) const override { return false; }
};

class WallPosterTest : public WallTest {
protected:
    void SetUp() override {
        WallTest::SetUp();
        RegisterRenderAssetLoaders();
        content::RegisterWallTemplates();
        AddRoomWalls();
        AddFontRoot();
        Object& eye = Object::Create("Main Camera");
        eye.SetTag("MainCamera");
        eye.GetTransform().SetPosition({0, 0.48f, -0.70f});
        eye.AddComponent<Camera>();
        GameDeltaTime::ResetPause();
    }
    void TearDown() override {
        vr::IVRWallHanger::ClearCurrent(&hanger);
        WallTest::TearDown();
    }
    void AddMonitor() {
        Object& modes = Object::Create("Modes");
        modes.SetActive(false);
        Object& score = Object::Create("GameScore_Template");
        AddRect(score);
        vr::VRWallGameBoard::Create(&modes.AddComponent<GameController_Free>(),
                                    score.GetComponent<RectTransform>(), nullptr, nullptr, nullptr);
    }
    Hanger hanger;
};

TEST_F(WallPosterTest, ControlsPosterHangsRightOfTheMonitorSunkIntoTheWall) {
    AddMonitor();
    VRWallGuidePoster* poster = VRWallGuidePoster::TryCreate();
    ASSERT_NE(poster, nullptr);
    // Right of the monitor's 0.822 m half width with its own half width and margin: 1.70 m.
    EXPECT_TRUE(Math::Approximately(poster->GetTransform().Position(), Vec3(1.70f, 0.85f, 2.31f)));
    EXPECT_TRUE(Math::Approximately(poster->GetTransform().Forward(), Vec3(0, 0, -1)));
    EXPECT_EQ(poster->Title(), "Controls");
    // The controller drawing with its five callouts, then the three gesture cards.
    ASSERT_NE(poster->DiagramArt().texture, nullptr);
    EXPECT_EQ(poster->Lines(), (std::vector<std::string>{"Table distance", "Pause", "Table height",
                                                         "Recenter\n<size=70%>(hold)</size>", "Grab", "Eat",
                                                         "Flip", "Throw"}));
    EXPECT_EQ(poster->Width(), 1.65f);
    // Three gesture cards, their labels at -435, 65 and 565, their icons behind the print.
    std::vector<float> xs;
    for (size_t i = 0; i < poster->Print()->GetObject().ChildCount(); ++i)
        if (Object& child = poster->Print()->GetObject().Child(i); child.Name() == "Gesture")
            xs.push_back(child.GetComponent<RectTransform>()->AnchoredPosition().x);
    EXPECT_EQ(xs, (std::vector<float>{-435, 65, 565}));
    Object* eat = poster->GetObject().FindDeep("Icon_Eat");
    ASSERT_NE(eat, nullptr);
    EXPECT_TRUE(Math::Approximately(eat->GetTransform().LocalPosition(), Vec3(0.67f, -0.365f, -0.00075f)));
    // Hung flat: no cord or nail shows, and meat hits the frame.
    for (MeshRenderer* part : poster->GetObject().GetComponentsInChildren<MeshRenderer>(true))
        if (part->GetObject().Name() == "Cord" || part->GetObject().Name() == "Nail")
            EXPECT_FALSE(part->Enabled());
    EXPECT_NE(poster->GetObject().Find(vr::VRWallProps::ColliderName), nullptr);
    // A second poster keeps clear of the first; the rules poster needs a pachinko board.
    VRWallGuidePoster* second = VRWallGuidePoster::TryCreate();
    EXPECT_NEAR(second->GetTransform().Position().x, -1.70f, 1e-4f);
    EXPECT_EQ(VRWallGuidePoster::TryCreateRules(), nullptr);
    // The icon quads are shared by icon and size.
    EXPECT_EQ(VRWallGuidePoster::IconMesh(VRGuideContent::Icon::Eat, 0.11f),
              VRWallGuidePoster::IconMesh(VRGuideContent::Icon::Eat, 0.110001f));
}

TEST_F(WallPosterTest, NoWallNoPoster) {
    for (const char* wall : {"Wall_N", "Wall_S", "Wall_E", "Wall_W"}) World::Find(wall)->SetActive(false);
    LogLines log;
    EXPECT_EQ(VRWallGuidePoster::TryCreate(), nullptr);
    EXPECT_TRUE(log.Contains("[VRWallGuidePoster] 席の正面の壁が見つからないのでポスターを貼りません"));
}

TEST_F(WallPosterTest, PosterWhereTheHangerComesDownRidesARailAndSlidesAside) {
    AddMonitor();
    hanger.hides = {{1.0f, 2.6f}};  // from the eye along the wall: where the poster would rest
    vr::IVRWallHanger::SetCurrent(&hanger);
    VRWallGuidePoster* poster = VRWallGuidePoster::TryCreate();
    ASSERT_NE(poster, nullptr);
    EXPECT_NEAR(poster->GetTransform().Position().z, 2.30f - 0.085f, 1e-4f);  // out on the rail
    VRPosterRail* rail = World::FindFirst<VRPosterRail>();
    ASSERT_NE(rail, nullptr);
    EXPECT_NEAR(rail->SlideDistance(), -3.40f, 1e-4f);  // to the free stretch left of the monitor
    // The rail covers both places with 0.12 m to spare, brackets from end to end.
    Object* bar = rail->GetObject().FindDeep("Rail");
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->GetTransform().LocalScale().x, 3.40f + 1.89f, 1e-4f);
    int brackets = 0;
    Object& model = rail->GetObject().Child(0);
    for (size_t i = 0; i < model.ChildCount(); ++i)
        brackets += model.Child(i).Name() == "RailBracket" ? 1 : 0;
    EXPECT_EQ(brackets, 7);  // ceil((5.29 - 0.16) / 0.9) + 1
    EXPECT_NE(poster->GetObject().FindDeep("PosterHanger"), nullptr);

    // Lowered: it starts at once and takes 1.4 s; paused, it waits.
    hanger.lowered = true;
    hanger.progress = 1;
    Frames(42);
    EXPECT_NEAR(rail->Progress(), 0.5f, 0.02f);
    GameDeltaTime::IsPause = true;
    Frames(30);
    EXPECT_NEAR(rail->Progress(), 0.5f, 0.02f);
    GameDeltaTime::IsPause = false;
    Frames(60);
    EXPECT_EQ(rail->Progress(), 1.0f);
    EXPECT_NEAR(poster->GetTransform().Position().x, -1.70f, 1e-4f);
    // Going up, it waits until the hanger is nearly home.
    hanger.lowered = false;
    hanger.progress = 0.5f;
    Frames(10);
    EXPECT_EQ(rail->Progress(), 1.0f);
    hanger.progress = 0.3f;
    rail->FinishMotionForTests();
    EXPECT_NEAR(poster->GetTransform().Position().x, 1.70f, 1e-4f);
}

TEST_F(WallPosterTest, RailCoversBothPlacesWithBracketsFromEndToEnd) {
    struct Case {
        float slide, left, right;
        std::vector<float> brackets;  // offsets along the viewer's right
    };
    const Case cases[] = {{-1.2f, -2.145f, 0.945f, {-2.065f, -1.3325f, -0.6f, 0.1325f, 0.865f}},
                          {0.3f, -0.945f, 1.245f, {-0.865f, -0.18833f, 0.48833f, 1.165f}}};
    for (const Case& c : cases) {
        Object& holder = Object::Create("Holder");
        holder.GetTransform().SetPositionAndRotation({0, 0.85f, 2.215f}, Math::LookRotation({0, 0, -1}));
        auto& poster = holder.AddComponent<VRWallGuidePoster>();
        poster.SetWidth(1.65f);
        VRPosterRail* rail = VRPosterRail::Create(&poster, &hanger, {1, 0, 0}, c.slide);
        ASSERT_NE(rail, nullptr);
        // The rail's own x runs to the viewer's left.
        Object& model = rail->GetObject().Child(0);
        std::vector<float> brackets, caps;
        Object* bar = nullptr;
        for (size_t i = 0; i < model.ChildCount(); ++i) {
            Object& part = model.Child(i);
            const Vec3 at = part.GetTransform().LocalPosition();
            EXPECT_NEAR(at.y, 0.72f, 1e-5f);
            EXPECT_NEAR(at.z, 0.011f, 1e-5f);
            if (part.Name() == "RailBracket") brackets.push_back(-at.x);
            if (part.Name() == "RailCap") caps.push_back(-at.x);
            if (part.Name() == "Rail") bar = &part;
        }
        ASSERT_NE(bar, nullptr);
        EXPECT_NEAR(bar->GetTransform().LocalScale().x, c.right - c.left, 1e-4f);
        EXPECT_NEAR(-bar->GetTransform().LocalPosition().x, (c.left + c.right) / 2, 1e-4f);
        ASSERT_EQ(caps.size(), 2u);
        EXPECT_NEAR(caps[0], c.left - 0.004f, 1e-4f);
        EXPECT_NEAR(caps[1], c.right + 0.004f, 1e-4f);
        ASSERT_EQ(brackets.size(), c.brackets.size());
        for (size_t i = 0; i < brackets.size(); ++i) EXPECT_NEAR(brackets[i], c.brackets[i], 1e-4f) << i;
        // The poster's holder now rides with the poster.
        EXPECT_EQ(holder.FindDeep("PosterHanger")->Parent(), &holder);
    }
    LogLines log;
    EXPECT_EQ(VRPosterRail::Create(World::FindFirst<VRWallGuidePoster>(), nullptr, {1, 0, 0}, 1), nullptr);
    EXPECT_TRUE(log.Contains("[VRPosterRail] 作れません(ポスター=True, 吊り具=False, テンプレート=True)"));
}

}  // namespace
}  // namespace qz::testing
