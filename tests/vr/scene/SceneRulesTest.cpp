// The seat, the fade, the adapter's finds and the room's colliders, each on a small scene of its own.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/replication/NetworkManager.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRayInteractor.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/modes/GameController_Combo.h"
#include "match/vr/VRWallColliderInstaller.h"
#include "shell/app/SystemManager.h"
#include "shell/online/FreeMultiExitDialog.h"
#include "vr/scene/VRNetBootstrap.h"
#include "vr/scene/VRRayVisibilityController.h"
#include "vr/scene/VRRecenterMenuButton.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/VRSceneLoader.h"
#include "vr/scene/VRScreenFader.h"
#include "vr/table/VRShichirinLayout.h"
#include "vr/table/VRTrashCan.h"

namespace qz::testing {

using namespace engine;
using vr::VRSceneBootstrap;
using vr::VRScreenFader;

namespace {

constexpr float Frame = 1.0f / 60;

// The horizontal heading of a direction. A vertical direction has none: its length becomes 0 and
// the division gives NaN, so callers must not pass one.
Vec3 Flat(Vec3 v) {
    v.y = 0;
    return glm::normalize(v);
}

// A scene of its own for each test, with the scripted headset.
class SmallScene : public ::testing::Test {
protected:
    void SetUp() override {
        // The world is emptied before the new driver goes in, so a test starts from the same state
        // whatever ran before it.
        FrameLoop::Shutdown();
        SceneManager::Reset();
        Time::Reset();
        RenderTarget::SetScreen(0, {640, 360});
        Canvas::SetScreenSize({640, 360});
        auto scripted = std::make_unique<xr::ScriptedDriver>(IVec2{32, 32});
        scripted->renderEyes = false;
        // The pointer is taken before ownership moves to XrSystem. It stays good until TearDown
        // replaces the driver.
        driver = scripted.get();
        xr::XrSystem::SetDriver(std::move(scripted));
        SceneManager::Register("Empty", [](Scene&) {});
        SceneManager::Register("Other", [](Scene&) {});
        SceneManager::Load("Empty");
        // A load is only requested by the call above; this frame carries it out.
        FrameLoop::RunFrame(Frame);
    }
    void TearDown() override {
        FrameLoop::Shutdown();
        SceneManager::Reset();
        xr::XrSystem::SetDriver(nullptr);
        // Undoes the static state that Application sets, which would otherwise reach the next
        // test.
        SystemManager::ResetForTests();
    }
    void Frames(int count) { FrameLoop::RunFrames(count, Frame); }

    // A rig at the near seat with a bootstrap, built as a scene would build them.
    VRSceneBootstrap& AddSeat(Vec3 at = {0, 0, -0.7f}, Quat turn = Math::Identity) {
        return Build([&]() -> VRSceneBootstrap& {
            xr::XrRig& rig = xr::XrRig::Create();
            rig.GetTransform().SetPositionAndRotation(at, turn);
            auto& bootstrap = Object::Create("VRSceneBootstrap").AddComponent<VRSceneBootstrap>();
            bootstrap.xrOrigin = Ref<xr::XrRig>(rig);
            return bootstrap;
        });
    }

    // The application, up, with settings in its save data.
    save::SettingsSaveData& Application() {
        Object& object = Object::Create("SystemManager");
        // Tests that change scenes still need the application afterwards.
        object.KeepAcrossLoads();
        auto& system = object.AddComponent<SystemManager>();
        system.SaveData = std::make_shared<save::SaveDataContainer>();
        system.SaveData->settings.emplace();
        // No start-up runs here, so the flag is set by hand. Until it is true the table offsets
        // read as 0 and their setters do nothing.
        SystemManager::isInitialized = true;
        // The reference points into the save data itself, so a test that writes to it changes what
        // the seat code reads.
        return *system.SaveData->settings;
    }

    xr::ScriptedDriver* driver = nullptr;
};

using SeatRules = SmallScene;
using FadeRules = SmallScene;
using AdapterRules = SmallScene;

}  // namespace

// ---- Seat ----

TEST(SeatSolve, PutsTheHeadAtTheSeatLookingAlongItsForward) {
    // The seat passed in lies at y = -0.15, yet the expected eyes are at 0.48: the eye height
    // replaces the seat's own. Depth moves the eyes along the seat's forward, so 0.1 with a seat
    // facing +x gives x = 0.1. A depth of 0.5 is limited to 0.2, hence z = -0.7 + 0.2 = -0.5. A
    // head looking straight down has no heading to align, so the rig keeps its rotation.
    struct Case {
        const char* what;
        Quat headRotation, seatRotation;
        float depth;
        Vec3 eyes;
        bool turned;
    } cases[] = {
        {"turned away", Math::Euler(25, 70, 0), Math::Identity, 0, {0, 0.48f, -0.7f}, true},
        {"seat facing +x, moved forward",
         Math::Euler(0, -30, 0),
         Math::AngleAxis(90, Math::Up),
         0.1f,
         {0.1f, 0.48f, -0.7f},
         true},
        {"depth beyond its range", Math::Identity, Math::Identity, 0.5f, {0, 0.48f, -0.5f}, true},
        {"looking straight down: moved, not turned",
         Math::Euler(90, 40, 0),
         Math::Identity,
         0,
         {0, 0.48f, -0.7f},
         false},
    };
    // The rig starts away from the origin and turned by 15 degrees, so a solution that forgot its
    // present pose would miss the target.
    const Vec3 rigPosition{1.0f, -0.5f, 2.0f};
    const Quat rigRotation = Math::AngleAxis(15, Math::Up);
    const Vec3 headLocal{0.3f, 1.1f, 0.2f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 head = rigPosition + rigRotation * headLocal;
        const Quat headWorld = rigRotation * c.headRotation;
        auto [position, rotation] = VRSceneBootstrap::SolveRecenter(
            rigPosition, rigRotation, head, headWorld, {0, -0.15f, -0.7f}, c.seatRotation, 0.48f, c.depth);
        // The head's pose within the rig does not change in a recentre, so its new world position
        // follows from the new rig pose and the old local offset.
        const Vec3 after = position + rotation * headLocal;
        EXPECT_NEAR(glm::length(after - c.eyes), 0.0f, 1e-4f);
        if (c.turned) {
            // Only headings are compared: a dot product of 1 means the same horizontal direction.
            // The player's pitch is left as it was.
            EXPECT_NEAR(glm::dot(Flat(rotation * c.headRotation * Math::Forward),
                                 Flat(c.seatRotation * Math::Forward)),
                        1.0f, 1e-4f);
        } else {
            EXPECT_NEAR(Math::Angle(rotation, rigRotation), 0.0f, 1e-3f);
        }
    }
    // The offset of 0.45 is limited to 0.3, and 0.48 - 0.3 = 0.18: a higher table means lower
    // eyes.
    EXPECT_FLOAT_EQ(VRSceneBootstrap::SolveTargetHeadY(0, 0.48f, 0.45f), 0.18f) << "the offset is clamped";
}

TEST_F(SeatRules, TheSeatIsCapturedOnFirstUseAndReplacedOnlyWhenSet) {
    VRSceneBootstrap& seat = AddSeat({0.2f, 0, -0.7f}, Math::AngleAxis(90, Math::Up));
    EXPECT_FALSE(seat.HasSeatAnchor());
    // Asking for the position is what captures the anchor, so the check that there is none has to
    // come first.
    EXPECT_NEAR(glm::length(seat.SeatPosition() - Vec3(0.2f, 0, -0.7f)), 0.0f, 1e-5f);
    // A turn of 90 degrees about the up axis takes forward to right.
    EXPECT_NEAR(glm::length(seat.SeatForward() - Math::Right), 0.0f, 1e-5f);
    // The rig moves away after the capture; a seat read from the live rig would now report x = 5.
    seat.xrOrigin->GetTransform().SetPosition({5, 0, 5});
    EXPECT_NEAR(seat.SeatPosition().x, 0.2f, 1e-5f) << "captured once";
    seat.SetSeatAnchor({-1, 0, 1}, Math::Identity);
    EXPECT_EQ(seat.SeatPosition(), Vec3(-1, 0, 1));
    EXPECT_EQ(seat.SeatForward(), Math::Forward);
    EXPECT_NEAR(seat.SeatEye().y, 0.48f, 1e-6f) << "offsets read as 0 before the application is up";
}

TEST_F(SeatRules, TableOffsetsAreClampedMoveTheRigOnceAndSkipRepeats) {
    VRSceneBootstrap& seat = AddSeat();
    seat.SetTableHeightOffset(0.2f);
    EXPECT_FLOAT_EQ(seat.TableHeightOffset(), 0.0f) << "nothing changes before the application is up";

    save::SettingsSaveData& settings = Application();
    // Written past the setter, so the stored value is out of range. The getter limits it to 0.3 on
    // reading and leaves the stored value alone.
    settings.vrTableHeightOffset = 0.45f;
    EXPECT_FLOAT_EQ(seat.TableHeightOffset(), 0.3f);
    EXPECT_NEAR(seat.SeatEye().y, 0.18f, 1e-6f);
    EXPECT_FLOAT_EQ(settings.vrTableHeightOffset, 0.45f) << "the stored value waits for the next setter";

    // Back inside the range, so that the setter has a real change to make: 0.5 is limited to 0.3,
    // and the rig drops by the difference to 0.1, which is 0.2 m.
    settings.vrTableHeightOffset = 0.1f;
    int raised = 0;
    const int subscription = VRSceneBootstrap::Recentered().Subscribe([&] { ++raised; });
    Transform& rig = seat.xrOrigin->GetTransform();
    const Vec3 before = rig.Position();
    seat.SetTableHeightOffset(0.5f);
    EXPECT_FLOAT_EQ(settings.vrTableHeightOffset, 0.3f);
    EXPECT_NEAR(rig.Position().y, before.y - 0.2f, 1e-5f);
    EXPECT_EQ(raised, 1);
    seat.SetTableHeightOffset(0.3f);
    EXPECT_EQ(raised, 1) << "the same value moves nothing";

    // The rig's position is read again because the height change has already moved it; the depth
    // step is measured from here.
    const Vec3 beforeDepth = rig.Position();
    seat.SetTableDepthOffset(0.1f);
    EXPECT_NEAR(glm::length(rig.Position() - (beforeDepth + seat.SeatForward() * 0.1f)), 0.0f, 1e-5f);
    EXPECT_EQ(raised, 2);
    EXPECT_NEAR(seat.SeatEye().z, seat.SeatPosition().z, 1e-6f) << "the eye ignores the depth offset";
    // The event is static and outlives the test, while the callback holds a reference to a local
    // counter, so it must be removed before the function returns.
    VRSceneBootstrap::Recentered().Unsubscribe(subscription);
}

TEST_F(SeatRules, WaitsForATrackedHeadAtMostTwoSeconds) {
    int raised = 0;
    const int subscription = VRSceneBootstrap::Recentered().Subscribe([&] { ++raised; });
    // Set before the seat exists, so its very first frame already finds an untracked head.
    driver->headTracked = false;
    AddSeat();
    Frames(60 + 30);  // 1.5 s of an untracked head
    EXPECT_EQ(raised, 0);
    driver->headTracked = true;
    driver->head.position = {0.1f, 1.2f, 0.0f};
    Frames(1);
    EXPECT_EQ(raised, 1) << "recentred on the frame the head is tracked";
    VRSceneBootstrap::Recentered().Unsubscribe(subscription);

    // A new scene replaces the first seat, and the wait starts over with the one added below.
    SceneManager::Load("Other");
    Frames(1);
    // Cleared after the load's frame, so only the second seat's recentre is counted.
    raised = 0;
    const int again = VRSceneBootstrap::Recentered().Subscribe([&] { ++raised; });
    driver->headTracked = false;
    AddSeat();
    // 119 frames are 1.98 s, just short of the limit; three more make 2.03 s and pass it.
    Frames(119);
    EXPECT_EQ(raised, 0);
    Frames(3);
    EXPECT_EQ(raised, 1) << "a head that never reports is recentred after 2 s";
    VRSceneBootstrap::Recentered().Unsubscribe(again);
}

TEST_F(SeatRules, ABurstOfOriginChangesRecentresOnceHalfASecondAfterTheLast) {
    driver->head.position = {0.1f, 1.2f, 0.0f};
    AddSeat();
    // Lets the seat's first recentre happen before counting starts.
    Frames(3);
    int raised = 0;
    const int subscription = VRSceneBootstrap::Recentered().Subscribe([&] { ++raised; });
    // The changes come 0.2 s apart, so each new one restarts the half-second wait. The loop lasts
    // 0.6 s in all, and a wait counted from the first change would already have ended in it.
    for (int i = 0; i < 3; ++i) {
        xr::XrSystem::NotifyOriginChanged();
        Frames(12);  // 0.2 s
    }
    EXPECT_EQ(raised, 0);
    Frames(17);  // 0.48 s after the last change
    EXPECT_EQ(raised, 0);
    // 12 + 17 + 3 = 32 frames after the last change are 0.53 s, past the half second.
    Frames(3);
    EXPECT_EQ(raised, 1);
    // Another full second shows that the earlier changes left no recentre of their own behind.
    Frames(60);
    EXPECT_EQ(raised, 1);
    VRSceneBootstrap::Recentered().Unsubscribe(subscription);
}

// ---- Fade ----

TEST_F(FadeRules, OnlyTheLastChangeRunsOnItsThirdBlackFrameAndALoadWaitingIsNotCutShort) {
    VRScreenFader& fader = VRScreenFader::Ensure();
    EXPECT_FLOAT_EQ(fader.CurrentAlpha(), 1.0f);
    // 200 frames are 3.33 s: the 3 s wait and then 0.3 s of fading in, with two frames to spare.
    Frames(200);  // no recentre: it fades in 3 s after its scene
    ASSERT_FLOAT_EQ(fader.CurrentAlpha(), 0.0f);

    std::vector<char> ran;
    VRScreenFader::FadeOutThen([&] { ran.push_back('a'); });
    // A frame adds (1/60) / 0.25 = 1/15 to alpha, so five frames reach a third and leave ten to
    // go. The second request below replaces the first change but keeps this alpha.
    Frames(5);
    VRScreenFader::FadeOutThen([&] { ran.push_back('b'); });
    int frames = 0;
    // The limit of 60 frames keeps a change that never runs from hanging the test; the assertion
    // after the loop then fails.
    while (ran.empty() && frames < 60) {
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(ran, std::vector<char>{'b'});
    // Ten frames finish the fade-out from where the first left it; the tenth is the first black one.
    EXPECT_EQ(frames, 12);

    // Black and waiting for that scene: a new change is refused. Once the scene is there, one is taken.
    VRScreenFader::FadeOutThen([&] { ran.push_back('c'); });
    EXPECT_FALSE(fader.HasPendingChange());
    SceneManager::Load("Other");
    // The new scene arrives in this frame and ends the wait, which lets the next request in.
    Frames(1);
    VRScreenFader::FadeOutThen([&] { ran.push_back('d'); });
    // The view is already black, so no fade-out comes first and the change runs on the third
    // frame.
    Frames(3);
    // The exact list also shows that neither the replaced change nor the refused one ran later.
    EXPECT_EQ(ran, (std::vector<char>{'b', 'd'}));
}

TEST_F(FadeRules, ASlowFrameStepsAlphaByAThirtiethOfASecond) {
    VRScreenFader& fader = VRScreenFader::Ensure();
    Frames(200);
    // The change itself does nothing; it is here to start the fade-out.
    VRScreenFader::FadeOutThen([] {});
    // Counted in full, half a second would finish the 0.25 s fade at once. The step is limited to
    // 1/30 s, so alpha only reaches about 0.133.
    FrameLoop::RunFrame(0.5);
    EXPECT_NEAR(fader.CurrentAlpha(), (1.0f / 30) / 0.25f, 1e-5f);
}

TEST_F(FadeRules, AnUnannouncedLoadGoesBlackAndWaitsForTheNewSeat) {
    VRScreenFader& fader = VRScreenFader::Ensure();
    Frames(300);  // the first scene came up more than 3 s ago
    ASSERT_FLOAT_EQ(fader.CurrentAlpha(), 0.0f);
    // Loaded directly, without FadeOutThen, so the fader learns of it only from the scene change.
    SceneManager::Load("Other");
    Frames(1);
    EXPECT_FLOAT_EQ(fader.CurrentAlpha(), 1.0f);
    // The last change's old load time must not let it fade in before the seat is recentred.
    Frames(10);
    EXPECT_FLOAT_EQ(fader.CurrentAlpha(), 1.0f);
    EXPECT_TRUE(fader.WaitingForScene());
    // This scene has no seat, so the event is raised by hand in place of a real recentre.
    VRSceneBootstrap::Recentered().Raise();
    Frames(3);
    EXPECT_FLOAT_EQ(fader.CurrentAlpha(), 1.0f);
    // After the three frames held black, one more passes and then the fade-in takes 18 frames, 0.3
    // s.
    Frames(1 + 18);
    EXPECT_FLOAT_EQ(fader.CurrentAlpha(), 0.0f);
}

TEST_F(FadeRules, TheNetworksSceneChangeTurnsTheViewBlackBeforeTheLoad) {
    VRScreenFader& fader = VRScreenFader::Ensure();
    Frames(300);
    ASSERT_FLOAT_EQ(fader.CurrentAlpha(), 0.0f);
    Object& network = Object::Create("Network");
    // The network object has to live through the load below, as the announcement comes from it.
    network.KeepAcrossLoads();
    auto& manager = network.AddComponent<net::NetworkManager>();
    Frames(1);  // the fader finds the network's scene manager
    // This only raises the announcement and loads nothing, so the checks that follow see what the
    // fader does before the scene changes.
    auto load = [&](bool replaceAll) {
        manager.Scenes().loadStart.Raise(
            std::make_shared<net::SceneLoadData>(net::SceneLoadData{"Other", replaceAll}));
    };
    load(false);  // replaces nothing
    EXPECT_FLOAT_EQ(fader.CurrentAlpha(), 0.0f);
    load(true);
    EXPECT_FLOAT_EQ(fader.CurrentAlpha(), 1.0f);
    EXPECT_TRUE(fader.WaitingForScene());
    SceneManager::Load("Other");
    Frames(10);
    EXPECT_FLOAT_EQ(fader.CurrentAlpha(), 1.0f) << "black until the new seat is recentred";
    VRSceneBootstrap::Recentered().Raise();
    // The same count as for an unannounced load: three frames held black, one more, and 18 of
    // fading in.
    Frames(4 + 18);
    EXPECT_FLOAT_EQ(fader.CurrentAlpha(), 0.0f);

    // A change already on its way keeps its turn: black at once, the change after its black frames.
    int ran = 0;
    VRScreenFader::FadeOutThen([&] { ++ran; });
    // One frame takes alpha to 1/15, so the view is still nearly clear when the announcement comes
    // and the jump to black is plain to see.
    Frames(1);
    load(true);
    EXPECT_FLOAT_EQ(fader.CurrentAlpha(), 1.0f);
    EXPECT_TRUE(fader.HasPendingChange());
    Frames(3);
    // The count also shows that the kept change ran once and not again for the announcement.
    EXPECT_EQ(ran, 1);
}

TEST_F(FadeRules, TheBlackCameraStandsInOnlyWhileThereIsNoMainCamera) {
    VRScreenFader& fader = VRScreenFader::Ensure();
    Frames(1);
    ASSERT_NE(fader.FallbackCamera(), nullptr);
    // The empty scene has no main camera, so the fader's own is on; it goes off one frame after a
    // tagged camera appears.
    EXPECT_TRUE(fader.FallbackCamera()->Enabled());
    Object& head = Object::Create("Main Camera");
    head.SetTag("MainCamera");
    head.AddComponent<Camera>();
    Frames(1);
    EXPECT_FALSE(fader.FallbackCamera()->Enabled());
}

TEST_F(FadeRules, TheWayBackToTheTitleResetsPlayAndLoadsTheTitleBehindBlack) {
    SceneManager::Register("Title", [](Scene&) {});
    Application();
    SystemManager* system = SystemManager::Current();
    ASSERT_NE(system, nullptr);
    // Mode, seat and pause are all moved off their reset values first, so the checks at the end
    // cannot pass without a real reset.
    system->onlineMode = OnlineMode::FreeMulti_Client;
    system->SetMySeatIndex(2);
    GameDeltaTime::IsPause = true;
    EXPECT_EQ(vr::VRReturnToTitle::TitleScene(), "Title") << "no headset title in this build";
    vr::VRReturnToTitle::Run();
    // Stops on the first frame the title is active, which is when the view must still be fully
    // black. The limit turns a load that never comes into a failure.
    for (int i = 0; i < 60 && SceneManager::ActiveName() != "Title"; ++i) Frames(1);
    EXPECT_EQ(SceneManager::ActiveName(), "Title");
    EXPECT_FLOAT_EQ(VRScreenFader::Alpha(), 1.0f);
    EXPECT_EQ(system->onlineMode, OnlineMode::None);
    EXPECT_EQ(system->MySeatIndex(), 0);
    EXPECT_FALSE(GameDeltaTime::IsPause);
}

// ---- Adapter ----

TEST_F(AdapterRules, TheReferenceCameraIsTheScenesOwnFixedOne) {
    VRScreenFader::Ensure();  // its black camera lives in the kept scene
    Object& led = Object::Create("LedCamera");
    auto& ledCamera = led.AddComponent<Camera>();
    // This camera draws to a texture, so although it belongs to the scene it is no view of the
    // table.
    ledCamera.orthographic = true;
    ledCamera.targetTexture = std::make_shared<RenderTexture>(16, 16);
    // The rig brings the head's camera, which the search must pass over as well.
    xr::XrRig& rig = xr::XrRig::Create();
    Scene* scene = &SceneManager::Active();
    EXPECT_EQ(vr::VRNetBootstrap::FindReferenceCamera(scene), nullptr)
        << "neither the fade's, an off-screen one nor the head";
    Object& fixed = Object::Create("Main Camera");
    // Both the camera and its object are switched off, and the search must find it all the same.
    fixed.AddComponent<Camera>().SetEnabled(false);
    fixed.SetActive(false);
    EXPECT_EQ(vr::VRNetBootstrap::FindReferenceCamera(scene), fixed.GetComponent<Camera>());
    (void)rig;
}

TEST_F(AdapterRules, TheResultBackdropFollowsWhatIsVisible) {
    Object& canvasObject = Object::Create("Canvas");
    auto& canvas = canvasObject.AddComponent<Canvas>();
    canvas.mode = CanvasMode::World;
    Object& modal = Object::Create("Result", &canvasObject);
    AddRect(modal).Stretch();
    Object& bg = Object::Create("Bg", &modal);
    AddRect(bg).Stretch();
    bg.AddComponent<Image>();
    Object& label = Object::Create("Score_Root", &modal);
    AddRect(label).Place({0.5f, 0.5f}, {100, 50}, {0, 0});
    auto& text = label.AddComponent<Label>();
    text.SetText("1234");
    Object& blank = Object::Create("Menu_Root", &modal);
    AddRect(blank).Place({0.5f, 0.5f}, {900, 900}, {0, 0});
    // The label holds only spaces, so its 900 by 900 rectangle must not stretch the card.
    blank.AddComponent<Label>().SetText("  ");

    vr::VRNetBootstrap::PrepareModal(modal, true);
    // The second call must change nothing. The scale shows it: 1.25 if applied once, 1.5625 if
    // applied twice.
    vr::VRNetBootstrap::PrepareModal(modal, true);
    EXPECT_FALSE(bg.ActiveSelf());
    Object* root = modal.Find(vr::VRNetBootstrap::ModalRootName);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(label.Parent(), root) << "moved under the modal's root, once";
    EXPECT_EQ(root->ChildCount(), 3u);
    EXPECT_FLOAT_EQ(label.GetTransform().LocalScale().x, 1.25f);

    auto* backdrop = modal.GetComponent<vr::VRNetBootstrap::ResultBackdrop>();
    ASSERT_NE(backdrop, nullptr);
    // Back to a scale of 1, so the card's size can be read straight from the label's: 100 + 80
    // wide and 50 + 80 high, a margin of 40 on every side.
    label.GetTransform().SetLocalScale(Vec3(1.0f));
    backdrop->Fit();
    EXPECT_NEAR(backdrop->backdrop->SizeDelta().x, 180.0f, 1e-3f);
    EXPECT_NEAR(backdrop->backdrop->SizeDelta().y, 130.0f, 1e-3f);
    EXPECT_NEAR(glm::length(backdrop->backdrop->AnchoredPosition()), 0.0f, 1e-3f);
    label.SetActive(false);
    backdrop->Fit();
    EXPECT_EQ(backdrop->backdrop->SizeDelta(), Vec2(0, 0)) << "nothing visible, no card";
}

TEST_F(AdapterRules, AComboHudWithoutItsOrderRowStillFindsTheRest) {
    Object& object = Object::Create("GameController_Combo");
    AddRect(object).Stretch();
    auto& combo = object.AddComponent<GameController_Combo>();
    // Three of the four parts are present. The missing order row has to come back as null without
    // ending the search for the others.
    for (const char* name : {"GameScore_Template", "GameTimer_Template", "ComboINdicator_Template"})
        AddRect(Object::Create(name, &object)).Stretch();
    const auto parts = vr::VRNetBootstrap::FindHudParts(combo);
    ASSERT_NE(parts.score, nullptr);
    ASSERT_NE(parts.time, nullptr);
    ASSERT_NE(parts.comboIndicator, nullptr);
    EXPECT_EQ(parts.comboOrder, nullptr);
}

// ---- Pause menu's seat button ----

TEST_F(AdapterRules, AControllerRayShowsOnlyWhileAMenuOrTheLeaveDialogIsOpen) {
    Object& controller = Object::Create("Right Controller");
    auto& ray = xr::XrRayInteractor::Attach(controller, xr::Hand::Right);
    controller.AddComponent<vr::VRRayVisibilityController>();
    // The line's visibility is brought up to date by a frame, so one is run after every change of
    // state below.
    Frames(1);
    EXPECT_FALSE(ray.LineVisible()) << "nothing to point at";
    EXPECT_TRUE(ray.UiInteraction()) << "a hand that holds nothing presses menus";
    GameDeltaTime::IsPause = true;
    Frames(1);
    EXPECT_TRUE(ray.LineVisible()) << "the pause menu is open";
    GameDeltaTime::IsPause = false;
    Frames(1);
    EXPECT_FALSE(ray.LineVisible());

    // The free table's leave dialog counts as a menu too.
    Object& canvas = Object::Create("Canvas");
    canvas.AddComponent<Canvas>();
    AddRect(canvas);
    Object& cursors = Object::Create("CursorRoot", &canvas);
    AddRect(cursors);
    cursors.SetTag("cursor_root");
    FreeMultiExitDialog* dialog = FreeMultiExitDialog::Create();
    ASSERT_NE(dialog, nullptr);
    dialog->Toggle();
    ASSERT_TRUE(FreeMultiExitDialog::IsOpen());
    Frames(1);
    EXPECT_TRUE(ray.LineVisible());
    dialog->Close();
    Frames(1);
    EXPECT_FALSE(ray.LineVisible());
}

TEST(RecenterLayout, TakesTheNextSlotAndLiftsTheColumnHalfASlot) {
    // The slot is the gap between neighbouring buttons: 60, -60, -180 are 120 apart, so the new
    // one goes to -300 and the column rises by 60. One button, or two at the same height, gives no
    // usable gap, and 130 is taken instead: 20 - 130 = -110 with a lift of 65. An empty column
    // counts as if its lowest button were at 0.
    struct Case {
        std::vector<float> ys;
        float newY, lift;
    } cases[] = {{{60, -60, -180}, -300, 60}, {{0}, -130, 65}, {{20, 20}, 20 - 130, 65}, {{}, -130, 65}};
    for (const Case& c : cases) {
        std::vector<std::shared_ptr<Object>> keep;
        std::vector<RectTransform*> rects;
        for (float y : c.ys) {
            Object& o = Object::Create("Button");
            rects.push_back(&AddRect(o));
            // All buttons stand at x = 12, and the new one must take over that x; with no buttons
            // it stays at 0.
            rects.back()->Place({0.5f, 0.5f}, {100, 40}, {12, y});
        }
        const auto layout = vr::VRRecenterMenuButton::SolveLayout(rects);
        EXPECT_FLOAT_EQ(layout.newButtonY, c.newY);
        EXPECT_FLOAT_EQ(layout.parentLift, c.lift);
        EXPECT_FLOAT_EQ(layout.newButtonX, c.ys.empty() ? 0.0f : 12.0f);
    }
}

TEST_F(AdapterRules, TheSeatButtonIsLinkedBelowTheLowestButton) {
    std::vector<RectTransform*> rects;
    std::vector<Button*> buttons;
    // The lowest button, at -180, is second in the list, so taking the last entry instead of
    // comparing heights would link the wrong one.
    for (float y : {60.0f, -180.0f, -60.0f}) {
        Object& o = Object::Create("Button");
        rects.push_back(&AddRect(o));
        rects.back()->Place({0.5f, 0.5f}, {100, 40}, {0, y});
        buttons.push_back(&o.AddComponent<Button>());
    }
    Object& added = Object::Create("Btn_Reset");
    AddRect(added);
    Button& seat = added.AddComponent<Button>();
    vr::VRRecenterMenuButton::SetupNavigation(rects, seat);
    // The link has to work both ways, or the selection could move down to the seat button and not
    // come back up.
    EXPECT_EQ(buttons[1]->navigation.down.Get(), &seat);
    EXPECT_EQ(seat.navigation.up.Get(), buttons[1]);
    EXPECT_EQ(buttons[0]->navigation.down.Get(), nullptr);
}

TEST_F(AdapterRules, TheBinStandsBesideTheTabletopOnAFloorOrElseAtTheFallbackHeight) {
    // The tabletop support of the grill layout is narrower than the table's own collider, and wins.
    const struct {
        // The floor's box is centred at -0.75 and 0.1 high, so its top is at -0.70, where the bin
        // stands. Tilted by 70 degrees the same box is too steep to count as a floor, and the
        // fallback height is used.
        const char* name;
        float tilt;  // of the room collider under the bin, degrees about z
        float y;
    } cases[] = {{"floor", 0, -0.70f}, {"steep ramp", 70, vr::VRNetBootstrap::FallbackFloorY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for every case, so the last one's bin, table and floor cannot be found
        // again.
        SceneManager::Load("Other");
        Frames(1);
        VRSceneBootstrap& seat = AddSeat();
        // The template names its object "TrashCan(Clone)", and the bin is expected as
        // "VRTrashCan", so the rename is tested too.
        seat.trashCanTemplate = std::make_shared<Template>([](Object* parent) -> Object& {
            Object& bin = Object::Create("TrashCan(Clone)", parent);
            bin.AddComponent<vr::VRTrashCan>();
            return bin;
        });
        Object& table = Object::Create("Table");
        table.SetTag("table");
        table.AddComponent<BoxCollider>().size = {1.8f, 0.04f, 0.88f};
        Object& top = Object::Create(vr::VRShichirinLayout::TabletopName);
        top.SetLayer(vr::VRShichirinLayout::SurfaceLayer);
        auto& support = top.AddComponent<BoxCollider>();
        // Half of this width is 0.5, which puts the bin's centre at x = 0.95, 0.45 beyond the
        // edge. Measured from the table's collider, 0.9 to its edge, it would stand farther out.
        support.size = {1.0f, 0.02f, 0.6f};
        Object::Create("Layout").AddComponent<vr::VRShichirinLayout>().Configure(nullptr, {}, {&support},
                                                                                 &support, nullptr, {});
        Object& under = Object::Create("Under");
        under.SetLayer(10);
        under.GetTransform().SetPositionAndRotation({0.95f, -0.75f, 0.25f},
                                                    Math::AngleAxis(c.tilt, Math::Forward));
        under.AddComponent<BoxCollider>().size = {0.6f, 0.1f, 0.6f};
        // Added last, when the seat, the table, the layout and the floor it works from are all in
        // place.
        Object::Create("VRNetBootstrap").AddComponent<vr::VRNetBootstrap>();
        Frames(3);
        vr::VRTrashCan* bin = World::FindFirst<vr::VRTrashCan>();
        ASSERT_NE(bin, nullptr);
        EXPECT_EQ(bin->GetObject().Name(), "VRTrashCan");
        EXPECT_NEAR(glm::length(bin->GetTransform().Position() - Vec3(0.95f, c.y, 0.25f)), 0.0f, 1e-4f);
    }
}

// ---- Room ----

TEST_F(AdapterRules, TheRoomsWallsGetTheirBoxesAndTrimOnce) {
    // Makes a named mesh from two opposite corners, which is all its bounds need; the installer's
    // boxes are checked against these sizes.
    auto box = [](const char* name, Object& parent, Vec3 center, Vec3 size) {
        Object& o = Object::Create(name, &parent);
        MeshData data;
        const Vec3 h = size * 0.5f;
        data.positions = {center - h, center + h};
        data.RecalculateBounds();
        o.AddComponent<MeshRenderer>().mesh = Mesh::Create(std::move(data));
    };
    Object& room = Object::Create(vr::VRWallColliderInstaller::InteriorRootName);
    box("Wall_N", room, {0, 1.5f, 2}, {4, 3, 0.1f});
    box("Floor", room, {0, 0, 0}, {4, 0.02f, 4});
    vr::VRWallColliderInstaller::Install();
    // Installed twice on purpose: the second call must find the first one's work and add no second
    // container.
    vr::VRWallColliderInstaller::Install();
    int containers = 0;
    for (Object* o : World::AllObjects())
        containers += o->Name() == vr::VRWallColliderInstaller::ContainerName;
    EXPECT_EQ(containers, 1);

    Object* wall = World::Find("[VRWallColliders]/VRWallCollider_Wall_N");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->Layer(), 10);
    for (float h : vr::VRWallColliderInstaller::RailHeights) {
        SCOPED_TRACE(h);
        Object* rail = World::Find(fmt::format("[VRWallColliders]/VRWallTrim_Rail_N{:.2f}", h));
        ASSERT_NE(rail, nullptr);
        // The wall's inner face is at z = 2 - 0.05 = 1.95. A rail 0.0875 deep centred at 1.91625
        // reaches from 1.8725 to 1.96, so it stands 0.0775 out into the room and sinks 0.01 into
        // the wall, which leaves no gap behind it.
        EXPECT_NEAR(glm::length(rail->GetTransform().Position() - Vec3(0, h, 1.91625f)), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(rail->GetComponent<BoxCollider>()->size - Vec3(4, 0.075f, 0.0875f)), 0.0f,
                    1e-5f);
    }
    Object* battens = World::Find("[VRWallColliders]/VRWallTrim_Battens_N");
    ASSERT_NE(battens, nullptr);
    const auto* batten = battens->GetComponent<BoxCollider>();
    // The floor's box is 0.02 high around y = 0, so its top, where the battens begin, is at 0.01
    // and not at 0.
    EXPECT_NEAR(battens->GetTransform().Position().y - batten->size.y / 2, 0.01f, 1e-5f)
        << "from the floor's top";
    EXPECT_NEAR(battens->GetTransform().Position().y + batten->size.y / 2, 0.175f, 1e-5f);
}

}  // namespace qz::testing
