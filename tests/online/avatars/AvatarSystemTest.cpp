/*
 * Exercises AvatarSystem in a small scene built in code: a stage with one seat, a bare humanoid
 * registered as a template, and a catalog whose second entry names a template that is not
 * registered. The tests take a generation number for an avatar, start a load with it, run frames
 * until the load has had time to finish, and then look at the visual the system holds for that
 * avatar. The frame loop, scenes, assets and log are global, so the fixture resets them around
 * each test and gathers warnings through a log listener.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "online/avatars/AvatarSystem.h"
#include "online/avatars/SeatedAvatarRig.h"
#include "online/flat/PCViewPeekController.h"
#include "online/player/PlayerAvatarSync.h"

namespace qz {
namespace {

using namespace engine;

// A bare humanoid: one object a bone, standing, without a mesh.
Object& BuildFigure(Object* parent) {
    Object& root = Object::Create("Figure", parent);
    const std::pair<const char*, Vec3> chain[] = {{"Hips", {0, 0.85f, 0}},
                                                  {"Spine", {0, 0.1f, 0}},
                                                  {"Chest", {0, 0.1f, 0}},
                                                  {"Neck", {0, 0.14f, 0}},
                                                  {"Head", {0, 0.1f, 0}}};
    Object* at = &root;
    // Each bone becomes the child of the one before, so the offsets add up: the hips stand at 0.85
    // and the head at 0.85 + 0.1 + 0.1 + 0.14 + 0.1 = 1.29.
    for (auto [name, offset] : chain) {
        at = &Object::Create(name, at);
        at->GetTransform().SetLocalPosition(offset);
    }
    // After the loop this is the last bone made, Head. It carries the figure's only renderer,
    // which is why the hiding test expects a count of 0 or 1.
    at->AddComponent<MeshRenderer>();  // the head, which is what would stand in a camera's way
    Object* hips = root.FindDeep("Hips");
    Object* chest = root.FindDeep("Chest");
    // The sign mirrors the x offsets: each hand ends 0.15 + 0.21 + 0.19 = 0.55 from the middle,
    // and each foot at a height of 0.85 - 0.05 - 0.35 - 0.37 = 0.08.
    for (float side : {-1.0f, 1.0f}) {
        const std::string s = side < 0 ? "Left" : "Right";
        Object* u = &Object::Create(s + "UpperArm", chest);
        u->GetTransform().SetLocalPosition({0.15f * side, 0.09f, 0});
        Object* l = &Object::Create(s + "LowerArm", u);
        l->GetTransform().SetLocalPosition({0.21f * side, 0, 0});
        Object::Create(s + "Hand", l).GetTransform().SetLocalPosition({0.19f * side, 0, 0});
        Object* ul = &Object::Create(s + "UpperLeg", hips);
        ul->GetTransform().SetLocalPosition({0.085f * side, -0.05f, 0});
        Object* ll = &Object::Create(s + "LowerLeg", ul);
        ll->GetTransform().SetLocalPosition({0, -0.35f, 0});
        Object::Create(s + "Foot", ll).GetTransform().SetLocalPosition({0, -0.37f, 0});
    }
    root.AddComponent<Animator>().avatar =
        std::make_shared<HumanoidAvatar>(HumanoidAvatar::WithStandardNames());
    return root;
}

class AvatarSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Shutdown();
        SceneManager::Reset();
        Assets::Reset();
        Template::Register("t/figure", [](Object* p) -> Object& { return BuildFigure(p); });
        catalog = std::make_shared<avatar::AvatarCatalog>();
        // "t/missing" has no template behind it, so choosing builtin/01 makes a load fail on
        // purpose, while builtin/00 is the default to fall back to.
        catalog->builtIns = {{"builtin/00", "Default", 0, "t/figure", std::nullopt},
                             {"builtin/01", "Broken", 0, "t/missing", std::nullopt}};
        // The builder runs inside Load below and reads the catalog member, so the catalog has to
        // exist before the scene is loaded.
        SceneManager::Register("Table", [this](Scene&) {
            Object& stageObject = Object::Create("Stage");
            auto& stage = stageObject.AddComponent<FreeMultiStage>();
            Object& seat = Object::Create("Seat_0", &stageObject);
            seat.GetTransform().SetPositionAndRotation({0.4f, -0.15f, 0.7f}, Math::AngleAxis(180, Math::Up));
            stage.seatAnchors.emplace_back(&seat.GetTransform());
            auto& system = Object::Create("AvatarSystem").AddComponent<AvatarSystem>();
            system.catalog = catalog;
            system.sittingController = std::make_shared<AnimatorController>();
            system.stage = &stage;
        });
        SceneManager::Load("Table");
        FrameLoop::RunFrame(1.0 / 60);
        system = World::FindFirst<AvatarSystem>();
        // Listening starts after the scene has loaded and run a frame, so warnings raised by the
        // setup itself are not counted.
        logId = Log::AddListener([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Warning) warnings.emplace_back(text);
        });
        Log::SetConsole(false);
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be gone before the fixture is destroyed.
        Log::RemoveListener(logId);
        Log::SetConsole(true);
        FrameLoop::Shutdown();
        SceneManager::Reset();
        Assets::Reset();
    }
    PlayerAvatarSync& Avatar() {
        Object& o = Object::Create("PlayerAvatar");
        auto& sync = o.AddComponent<PlayerAvatarSync>();
        sync.headAnchor = &Object::Create("Head", &o).GetTransform();
        sync.handLAnchor = &Object::Create("HandL", &o).GetTransform();
        sync.handRAnchor = &Object::Create("HandR", &o).GetTransform();
        return sync;
    }
    // Loads from files finish on a worker thread: give it real time between frames.
    static void RunReal(int frames) {
        // Sixty frames are one second of game time but at least 60 x 3 = 180 ms of real time,
        // which is what a worker thread needs.
        for (int i = 0; i < frames; ++i) {
            FrameLoop::RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    // Matches a part of the text, so a test need not know what else the warning line holds.
    size_t Count(std::string_view part) const {
        return std::count_if(warnings.begin(), warnings.end(),
                             [&](const std::string& w) { return w.find(part) != std::string::npos; });
    }

    std::shared_ptr<avatar::AvatarCatalog> catalog;
    AvatarSystem* system = nullptr;
    std::vector<std::string> warnings;
    int logId = 0;
};

TEST_F(AvatarSystemTest, AnUnloadableAvatarFallsBackToTheDefaultOnce) {
    PlayerAvatarSync& avatar = Avatar();
    // The load is not awaited: its outcome appears in the frames that follow, so nothing may be
    // checked before they have run.
    system->LoadAndAttachAsync(Ref<PlayerAvatarSync>(&avatar), "builtin/01", system->BumpGeneration(avatar))
        .Forget();
    RunReal(60);
    EXPECT_EQ(Count("アバターのロードに失敗したため既定へフォールバックします: builtin/01"), 1u);
    avatar::AvatarInstance* visual = system->LoadedVisual(avatar);
    ASSERT_NE(visual, nullptr);
    ASSERT_NE(visual->Root(), nullptr);
    // The fallback model must be attached like a requested one: parented to the avatar and given
    // its seated rig.
    EXPECT_EQ(visual->Root()->GetTransform().Parent(), &avatar.GetTransform());
    EXPECT_NE(visual->Root()->GetComponent<SeatedAvatarRig>(), nullptr);

    // With the default itself broken: one warning, no loop.
    catalog->builtIns[0].addressKey = "t/missing";
    // The registry is given the catalog again after the entry was changed, and before the next
    // request asks for the default.
    avatar::AvatarRegistry::Initialize(catalog.get());
    system->LoadAndAttachAsync(Ref<PlayerAvatarSync>(&avatar), "builtin/00", system->BumpGeneration(avatar))
        .Forget();
    RunReal(60);
    // A fallback that tried the broken default again would warn on each attempt, so a count of
    // exactly one also shows that it stopped.
    EXPECT_EQ(Count("既定アバターのロードに失敗しました: builtin/00"), 1u);
}

TEST_F(AvatarSystemTest, OnlyTheLatestRequestAttachesAndDespawnReleases) {
    PlayerAvatarSync& avatar = Avatar();
    // Both numbers are taken before either load starts, so the first is already out of date when
    // it is used below.
    const int first = system->BumpGeneration(avatar);
    const int second = system->BumpGeneration(avatar);
    // The older request finishes last: its model is released, never attached.
    system->LoadAndAttachAsync(Ref<PlayerAvatarSync>(&avatar), "builtin/00", second).Forget();
    FrameLoop::RunFrame(1.0 / 60);
    // The root's address is kept to tell the same model from an equal one: a late load of
    // builtin/00 would look alike.
    Object* kept = system->LoadedVisual(avatar)->Root();
    system->LoadAndAttachAsync(Ref<PlayerAvatarSync>(&avatar), "builtin/00", first).Forget();
    FrameLoop::RunFrames(2, 1.0 / 60);
    EXPECT_EQ(system->LoadedVisual(avatar)->Root(), kept);
    // Looking through the children also catches a stale model left under the avatar without being
    // recorded as its visual.
    EXPECT_EQ(avatar.GetObject().GetComponentsInChildren<SeatedAvatarRig>().size(), 1u);

    system->OnAvatarDespawned(avatar);
    // The avatar object itself stays alive here. The frame gives the removal of its model time to
    // take effect before the children are searched.
    FrameLoop::RunFrame(1.0 / 60);
    EXPECT_EQ(system->LoadedVisual(avatar), nullptr);
    EXPECT_TRUE(avatar.GetObject().GetComponentsInChildren<SeatedAvatarRig>().empty());
}

TEST_F(AvatarSystemTest, OnlySeatsWellBehindTheCameraCountAsBehind) {
    Object& camera = Object::Create("Camera");
    // The shared table camera: above the near edge, looking down at the grill.
    camera.GetTransform().SetPositionAndRotation({0.0f, 0.95f, -0.45f}, Math::Euler(65.0f, 0.0f, 0.0f));
    // The distance that counts is the level one. The near seats lie 0.70 - 0.45 = 0.25 behind the
    // camera and the last seat only 0.05, which is too little. Along the tilted view direction the
    // near seats would seem to be in front, since they are 1.10 below a camera looking down.
    struct Case {
        Vec3 seat;
        bool behind;
    } cases[] = {{{0.0f, -0.15f, -0.70f}, true},  {{0.4f, -0.15f, -0.70f}, true},
                 {{-0.4f, -0.15f, -0.70f}, true}, {{0.0f, -0.15f, 0.70f}, false},
                 {{-0.4f, -0.15f, 0.70f}, false}, {{0.0f, -0.15f, -0.50f}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(AvatarSystem::SitsBehindCamera(camera.GetTransform(), c.seat), c.behind) << c.seat.z;
    // A camera at one's own seat: the neighbour beside it stays in sight; one looking straight down has
    // no behind.
    camera.GetTransform().SetPositionAndRotation({0.4f, 0.85f, -0.70f}, Math::Identity);
    // The neighbour is 0.8 to the side but 0 behind, so sideways distance alone must not hide
    // anyone.
    EXPECT_FALSE(AvatarSystem::SitsBehindCamera(camera.GetTransform(), {-0.4f, -0.15f, -0.70f}));
    camera.GetTransform().SetPositionAndRotation({0.0f, 1.0f, 0.0f}, Math::Euler(90.0f, 0.0f, 0.0f));
    EXPECT_FALSE(AvatarSystem::SitsBehindCamera(camera.GetTransform(), {0.0f, -0.15f, -0.70f}));
}

TEST_F(AvatarSystemTest, DinersBehindTheTableCameraAreHiddenOutsideThePeek) {
    Object& cameraObject = Object::Create("FixedCamera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<Camera>();
    cameraObject.GetTransform().SetPositionAndRotation({0.0f, 0.95f, -0.45f}, Math::Euler(65.0f, 0.0f, 0.0f));
    PlayerAvatarSync& nearDiner = Avatar();
    PlayerAvatarSync& farDiner = Avatar();
    nearDiner.GetTransform().SetPosition({0.0f, -0.15f, -0.70f});
    farDiner.GetTransform().SetPositionAndRotation({0.0f, -0.15f, 0.70f}, Math::AngleAxis(180, Math::Up));
    for (PlayerAvatarSync* a : {&nearDiner, &farDiner})
        system->LoadAndAttachAsync(Ref<PlayerAvatarSync>(a), "builtin/00", system->BumpGeneration(*a))
            .Forget();
    RunReal(10);
    // Gives -1 when no model is loaded, so that a failed load cannot pass for a hidden diner,
    // which gives 0.
    const auto drawn = [&](PlayerAvatarSync& a) {
        avatar::AvatarInstance* visual = system->LoadedVisual(a);
        if (!visual || !visual->Root()) return -1;
        const auto renderers = visual->Root()->GetComponentsInChildren<Renderer>(true);
        return static_cast<int>(std::count_if(renderers.begin(), renderers.end(),
                                              [](const Renderer* r) { return r->Drawing(); }));
    };
    EXPECT_EQ(drawn(nearDiner), 0);
    EXPECT_EQ(drawn(farDiner), 1);

    // The overview peek shows every diner, and the near one goes again when it closes.
    PCViewPeekController::IsPeekActive = true;
    FrameLoop::RunFrame(1.0 / 60);
    EXPECT_EQ(drawn(nearDiner), 1);
    PCViewPeekController::IsPeekActive = false;
    FrameLoop::RunFrame(1.0 / 60);
    EXPECT_EQ(drawn(nearDiner), 0);

    // A model loaded anew (another avatar chosen) is hidden as well.
    system
        ->LoadAndAttachAsync(Ref<PlayerAvatarSync>(&nearDiner), "builtin/00",
                             system->BumpGeneration(nearDiner))
        .Forget();
    // The new model brings renderers of its own, so hiding the old ones is not enough: the state
    // has to be applied again after a load.
    RunReal(5);
    EXPECT_EQ(drawn(nearDiner), 0);
    EXPECT_EQ(drawn(farDiner), 1);
}

}  // namespace
}  // namespace qz
