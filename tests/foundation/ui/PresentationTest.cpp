/*
 * Drives the small visual components by running frames of chosen length and reading what they
 * leave on images, cameras and transforms. The frame times are picked so that the update in which
 * something changes can be worked out by hand. Several components keep class-wide state, such as a
 * cached camera or the atlas instance, which the fixture clears after a test.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Scene.h"
#include "foundation/ui/ActiveTimer.h"
#include "foundation/ui/AfterModelEffect.h"
#include "foundation/ui/AnimationRefObjs.h"
#include "foundation/ui/AspectCamera.h"
#include "foundation/ui/AtlasManager.h"
#include "foundation/ui/Billboard.h"
#include "foundation/ui/ComponentEnableTimer.h"
#include "foundation/ui/Fan.h"
#include "foundation/ui/ImageUVScroll.h"
#include "foundation/ui/SimpleSpriteAnimation.h"

namespace qz::core {
namespace {

using engine::FrameLoop;
using engine::Object;
using engine::Vec3;

class PresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One test sets the time scale to 0, so the clock is reset along with the objects.
        FrameLoop::Shutdown();
        engine::Time::Reset();
    }
    void TearDown() override {
        // These caches belong to the classes and outlast a test. They are emptied before the
        // shutdown, while the objects they may refer to still exist.
        AspectCamera::ClearBackgroundCameraCache();
        Billboard::ClearCameraCache();
        AtlasManager::Clear();
        FrameLoop::Shutdown();
    }
    template <typename T>
    T& Make(const char* name, std::function<void(T&)> setUp = nullptr) {
        // setUp runs inside Build, so the fields are filled by the time Make returns; the trail
        // test relies on this when it counts its copies at once. The explicit T& return type keeps
        // the component from being returned as a copy.
        return engine::Build([&]() -> T& {
            Object& o = Object::Create(name);
            T& component = o.AddComponent<T>();
            if (setUp) setUp(component);
            return component;
        });
    }
};

// The sprites of an animation tell apart by their pixels per unit.
std::vector<SimpleSpriteAnimation::Data> Frames(std::initializer_list<float> waits) {
    std::vector<SimpleSpriteAnimation::Data> frames;
    float n = 1;
    for (float wait : waits) {
        engine::Sprite sprite;
        // Numbers the sprites 1, 2, 3, the values the test below lists as seen.
        sprite.pixelsPerUnit = n++;
        frames.push_back({sprite, wait});
    }
    return frames;
}

TEST_F(PresentationTest, SpriteAnimationsPlayOnceOrLoopAtTheirSpeed) {
    auto& once = Make<SimpleSpriteAnimation>("Once", [](SimpleSpriteAnimation& a) {
        a.type = SimpleSpriteAnimation::Type::OneShot;
        a.datas = Frames({0.1f, 0.1f, 0.1f});
    });
    once.GetObject().AddComponent<engine::Image>();
    auto& loop =
        Make<SimpleSpriteAnimation>("Loop", [](SimpleSpriteAnimation& a) { a.datas = Frames({0.1f, 0.1f}); });
    auto& image = loop.GetObject().AddComponent<engine::Image>();
    auto& fast =
        Make<SimpleSpriteAnimation>("Fast", [](SimpleSpriteAnimation& a) { a.datas = Frames({0.2f, 0.2f}); });
    auto& fastImage = fast.GetObject().AddComponent<engine::Image>();
    fast.SetSpeedRatio(2);
    auto shown = [](const SimpleSpriteAnimation& a) {
        return a.GetObject().GetComponent<engine::Image>()->sprite.pixelsPerUnit;
    };

    std::vector<float> onceSeen, loopSeen, fastSeen;
    // A 0.1 s frame has 0.02 s left after two updates and ends in the third. The overrun is not
    // carried on, so a frame lasts three updates, 0.12 s; carried over, the loop would change
    // again in the eighth.
    for (int frame = 0; frame < 8; ++frame) {
        FrameLoop::RunFrame(0.04);
        onceSeen.push_back(shown(once));
        loopSeen.push_back(image.sprite.pixelsPerUnit);
        fastSeen.push_back(fastImage.sprite.pixelsPerUnit);
    }
    // 0.1 s frames in 0.04 s updates: the next frame comes in the update that runs the time down.
    EXPECT_EQ(onceSeen, (std::vector<float>{1, 1, 2, 2, 2, 3, 3, 3}));
    // The last sprite stays on show with no next one to come.
    EXPECT_EQ(once.NextFrame(), -1);
    EXPECT_EQ(loopSeen, (std::vector<float>{1, 1, 2, 2, 2, 1, 1, 1}));
    EXPECT_EQ(fastSeen, loopSeen);  // twice the speed of frames twice as long
    // A ratio of 0 stops the animation: half a second passes without a change.
    fast.SetSpeedRatio(0);
    FrameLoop::RunFrames(10, 0.05);
    EXPECT_EQ(fastImage.sprite.pixelsPerUnit, fastSeen.back());
}

TEST_F(PresentationTest, AFixedAspectGetsBarsOnlyWhereTheScreenDiffers) {
    engine::RenderTarget::SetScreen(0, {1920, 1080});
    Object& o = Object::Create("Camera");
    auto& camera = o.AddComponent<engine::Camera>();
    o.AddComponent<AspectCamera>();
    FrameLoop::RunFrame(0.016);
    // The target shape is 4:3. On 1920 by 1080 it is 1440 wide, 0.75 of the screen, and the
    // remaining 0.25 is split into two bars of 0.125.
    EXPECT_NEAR(camera.rect.x, 0.125f, 1e-5f);
    EXPECT_NEAR(camera.rect.z, 0.75f, 1e-5f);
    ASSERT_NE(AspectCamera::BackgroundCamera(), nullptr);
    EXPECT_TRUE(AspectCamera::BackgroundCamera()->Enabled());
    // With no layer in its mask this camera draws no objects and only fills the bars with its
    // background.
    EXPECT_EQ(AspectCamera::BackgroundCamera()->cullingMask, 0u);
    EXPECT_EQ(AspectCamera::BackgroundCamera()->GetObject().Name(), "BG Color Camera");

    // 1440 by 1080 is 4:3 already, so the view fills the screen and the bar camera is switched
    // off.
    engine::RenderTarget::SetScreen(0, {1440, 1080});
    FrameLoop::RunFrame(0.016);
    EXPECT_EQ(camera.rect, engine::Vec4(0, 0, 1, 1));
    EXPECT_FALSE(AspectCamera::BackgroundCamera()->Enabled());
}

TEST_F(PresentationTest, TrailCopiesFollowTheirDelayedPoses) {
    Object& model = Object::Create("Model");
    model.AddComponent<engine::MeshRenderer>();
    auto& trail = Make<AfterModelEffect>("Trail", [&](AfterModelEffect& t) {
        t.orgObject = engine::Ref<Object>(model);
        t.material = std::make_shared<engine::Material>("lit");
        // The first number is the delay in frames. 30 reaches past the history and -5 lies before
        // its newest end, so both are clamped.
        t.datas = {{30, {1, 0, 0, 1}}, {-5, {0, 1, 0, 1}}, {2, {0, 0, 1, 1}}};
        t.offsetZ = 0.5f;
    });
    ASSERT_EQ(trail.Models().size(), 3u);
    // Scale 0 keeps the copies out of sight until there are poses to follow; later they take the
    // model's scale.
    EXPECT_EQ(trail.Models()[0]->GetTransform().LocalScale(), Vec3(0, 0, 0));
    for (int x = 1; x <= 30; ++x) {
        model.GetTransform().SetPosition({static_cast<float>(x), 0, 0});
        FrameLoop::RunFrame(0.016);
    }
    // Once full, the history shifts each frame and its last two slots both hold the newest pose: after
    // 30 frames it holds x = 8 to 30, 30 twice.
    EXPECT_EQ(trail.Models()[0]->GetTransform().Position(), Vec3(8, 0, 0.5f));   // the oldest slot
    EXPECT_EQ(trail.Models()[1]->GetTransform().Position(), Vec3(30, 0, 1.0f));  // the newest
    // The 24 slots end in 29, 30, 30, so two back from the last is 29. Depth grows by offsetZ per
    // copy: 0.5, 1.0, 1.5.
    EXPECT_EQ(trail.Models()[2]->GetTransform().Position(), Vec3(29, 0, 1.5f));
    EXPECT_EQ(trail.Models()[1]->GetTransform().LocalScale(), Vec3(1, 1, 1));
}

TEST_F(PresentationTest, TexturesScrollAndWrapOnRealTime) {
    auto& scroll = Make<ImageUVScroll>("Scroll");
    auto& image = scroll.GetObject().AddComponent<engine::Image>();
    scroll.image = engine::Ref<engine::Image>(image);
    scroll.speed = {0.6f, 0};
    std::vector<float> seen;
    // Stops scaled time, so movement can only come from real time. At 0.6 a second the offset goes
    // 0.6, then 1.2 wrapped to 0.2, then 0.8.
    engine::Time::SetTimeScale(0);
    for (int i = 0; i < 3; ++i) {
        FrameLoop::RunFrame(1.0);
        seen.push_back(image.uvOffset.x);
    }
    EXPECT_NEAR(seen[0], 0.6f, 1e-5f);
    EXPECT_NEAR(seen[1], 0.2f, 1e-5f);
    EXPECT_NEAR(seen[2], 0.8f, 1e-5f);
}

TEST_F(PresentationTest, TheFirstAtlasManagerStaysAndCachesLookups) {
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->sprites["stick"].pixelsPerUnit = 4;
    auto& first = Make<AtlasManager>("Atlas", [&](AtlasManager& a) { a.common = atlas; });
    // Held as a Ref because the frame destroys this second manager; the Ref then tests false where
    // a plain reference would dangle.
    engine::Ref<AtlasManager> second(Make<AtlasManager>("Atlas2"));
    FrameLoop::RunFrame(0.016);
    EXPECT_EQ(AtlasManager::Instance(), &first);
    EXPECT_TRUE(first.GetObject().GetScene()->IsPersistent());
    EXPECT_FALSE(second);
    // The common atlas answers here for a tag that was never registered.
    EXPECT_EQ(first.RequestAtlas("any tag"), atlas);
    ASSERT_NE(first.GetCommonSprite("stick"), nullptr);
    EXPECT_EQ(first.GetCommonSprite("stick")->pixelsPerUnit, 4);
    EXPECT_EQ(first.GetCommonSprite("missing"), nullptr);
}

TEST_F(PresentationTest, TimersHideReleaseAndSwitchAndPropsTurn) {
    auto& hide = Make<ActiveTimer>("Hide", [](ActiveTimer& t) { t.ActiveTime = 0.1f; });
    auto& drop = Make<ActiveTimer>("Drop");
    // The second argument makes the timer destroy its object at the end, where the one above only
    // deactivates it.
    drop.Initialize(0.1f, true);
    auto& off = Make<ComponentEnableTimer>("Off", [](ComponentEnableTimer& t) {
        t.type = ComponentEnableTimer::Type::Image;
        t.ActiveTime = 0.1f;
    });
    auto& image = off.GetObject().AddComponent<engine::Image>();
    auto& fan = Make<Fan>("Fan", [](Fan& f) { f.speed = 90; });
    // Taken before the frames run, as drop itself cannot be used once its object is gone.
    engine::Ref<Object> dropped(drop.GetObject());
    // 3 frames make 0.06 s, short of the 0.1 s limit; 5 more make 0.16 s, past it.
    FrameLoop::RunFrames(3, 0.02);
    EXPECT_TRUE(hide.GetObject().ActiveSelf());
    EXPECT_TRUE(image.Enabled());
    FrameLoop::RunFrames(5, 0.02);
    EXPECT_FALSE(hide.GetObject().ActiveSelf());
    EXPECT_FALSE(dropped);
    EXPECT_FALSE(image.Enabled());
    image.SetEnabled(true);
    FrameLoop::RunFrame(0.02);
    EXPECT_FALSE(image.Enabled());  // kept so
    // Nine frames of 0.02 s have run by now: 0.18 s at 90 degrees a second is 16.2 degrees.
    EXPECT_NEAR(fan.GetTransform().LocalEulerAngles().z, 90 * 0.18f, 0.01f);

    Object& cameraObject = Object::Create("Camera");
    // The board is given no camera, so it has to find this one by its tag, and then takes the
    // camera's direction instead of turning towards its position.
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<engine::Camera>();
    cameraObject.GetTransform().SetEulerAngles({20, 30, 0});
    auto& board = Make<Billboard>("Board");
    FrameLoop::RunFrame(0.02);
    EXPECT_TRUE(
        engine::Math::Approximately(board.GetTransform().Forward(), cameraObject.GetTransform().Forward()));
}

}  // namespace
}  // namespace qz::core
