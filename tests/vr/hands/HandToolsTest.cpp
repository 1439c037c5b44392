// The tools in the hands, the tongs' grip, the local avatar's poses and the coals' glow, at the real
// table with the scripted headset.
#include <gtest/gtest.h>

#include "content/vrtable/VRTableModels.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProperty.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/xr/XrRig.h"
#include "match/table/HeatController.h"
#include "online/avatars/TongsVisual.h"
#include "shell/app/SystemManager.h"
#include "tests/vr/hands/HandsFixture.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/hands/rig/VRAvatarPose.h"
#include "vr/hands/rig/VRHandTools.h"

namespace qz::testing {

using namespace engine;
using xr::Hand;

// Adds the hand controllers and the tool applier to the rig that the base fixture has already
// built, so a test starts with a model in each hand.
class HandTools : public HandsTest {
protected:
    void SetUp() override {
        HandsTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
        // for here. Without this check the lines below would go on with a rig that may not exist.
        if (HasFatalFailure()) return;
        content::RegisterVRTableTemplates();
        rig = xr::XrRig::Current();
        for (auto [controller, hand] : {std::pair{rig->leftController.Get(), Hand::Left},
                                        std::pair{rig->rightController.Get(), Hand::Right}})
            controller->GetObject().AddComponent<vr::VRHandController>().hand = hand;
        // The templates are loaded by address, so they must have been registered above. They are
        // assigned after the component is added, hence the explicit Reapply once both are set.
        applier = &rig->GetObject().AddComponent<vr::VRHandToolModelApplier>();
        applier->tongsModelTemplate = Assets::LoadNow(content::TongsTemplateAddress).Result<Template>();
        applier->chopsticksModelTemplate =
            Assets::LoadNow(content::ChopsticksTemplateAddress).Result<Template>();
        applier->Reapply();
        Frames(3);
    }
    // Dereferences the VRHandController unchecked, so it only works on the two controllers
    // prepared in SetUp. The result is null while the hand has no model.
    Object* ModelOf(Transform* controller) const {
        return controller->GetObject().GetComponent<vr::VRHandController>()->model.Get();
    }

    xr::XrRig* rig = nullptr;
    vr::VRHandToolModelApplier* applier = nullptr;
};

TEST_F(HandTools, ARightHandedPlayerHoldsTheTongsLeftAndTheChopsticksRight) {
    Object* left = ModelOf(rig->leftController.Get());
    Object* right = ModelOf(rig->rightController.Get());
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->Name(), "Tongs");
    EXPECT_EQ(right->Name(), "Chopsticks");
    EXPECT_EQ(left->GetTransform().LocalPosition(), Vec3(0, 0, applier->toolForwardOffset));
    // The same handedness again only puts the tools back in place.
    left->GetTransform().SetLocalPosition({0.3f, 0.0f, 0.0f});
    applier->Reapply();
    Frames(2);
    // The same pointer proves that the model was kept and not rebuilt, and the position below
    // proves that the nudge of 0.3 to the side was undone.
    EXPECT_EQ(ModelOf(rig->leftController.Get()), left);
    EXPECT_EQ(left->GetTransform().LocalPosition(), Vec3(0, 0, applier->toolForwardOffset));
}

// What a hand grabs with is where its tool's tips are drawn, and the tool's hand end lies in the palm:
// nothing of it reaches back past the controller toward the player.
TEST_F(HandTools, EachToolReachesFromThePalmToTheHandsGrabPoint) {
    for (Hand hand : {Hand::Left, Hand::Right}) {
        // The hand is held unturned, so the controller's forward axis runs along world z and the z
        // faces of a world box can serve as the tool's two ends.
        PlaceTip(hand, DishPoint("Dish_Beef") + Vec3(0.0f, 0.2f, 0.0f), Math::Identity);
        Frames(1);
        Transform* controller = rig->Controller(hand);
        Object* model = ModelOf(controller);
        ASSERT_NE(model, nullptr);
        SCOPED_TRACE(model->Name());
        // Starting from opposite infinities lets the first renderer set both ends. A model without
        // renderers leaves them infinite, and the checks below fail instead of passing on nothing.
        float nearest = INFINITY, farthest = -INFINITY;
        for (Renderer* renderer : model->GetComponentsInChildren<Renderer>()) {
            const Bounds b = renderer->WorldBounds();
            for (float z : {b.min.z, b.max.z}) {
                const float along = controller->InverseTransformPoint({b.Center().x, b.Center().y, z}).z;
                nearest = std::min(nearest, along);
                farthest = std::max(farthest, along);
            }
        }
        EXPECT_NEAR(farthest, vr::VRHandRig::ToolTip.z, 0.01f) << "the tips at the grab point";
        EXPECT_GE(nearest, -0.02f) << "the hand end in the palm";
        EXPECT_LE(nearest, 0.05f);
    }
}

TEST_F(HandTools, ALeftHandedPlayerGetsTheToolsSwappedOnReapply) {
    Object& object = Object::Create("SystemManager");
    auto& system = object.AddComponent<SystemManager>();
    system.SaveData = std::make_shared<save::SaveDataContainer>();
    system.SaveData->settings.emplace().isVRLeftHanded = true;
    // Set only once the save data and its settings are in place, and cleared again below. The flag
    // is static, so leaving it set would carry over into later tests.
    SystemManager::isInitialized = true;
    std::vector<std::string> lines;
    // The listener writes to a local vector by reference, so it has to be removed before the test
    // ends. Only lines about the hand tools are kept, as other log output would upset the count.
    const int listener = Log::AddListener([&](LogLevel, std::string_view text) {
        if (text.find("hand tool =") != std::string_view::npos) lines.emplace_back(text);
    });
    applier->Reapply();
    Frames(3);
    Log::RemoveListener(listener);
    SystemManager::isInitialized = false;
    EXPECT_EQ(ModelOf(rig->leftController.Get())->Name(), "Chopsticks");
    EXPECT_EQ(ModelOf(rig->rightController.Get())->Name(), "Tongs");
    EXPECT_EQ(lines.size(), 2u) << "one line a hand";
    int models = 0;
    for (const auto* controller : {rig->leftController.Get(), rig->rightController.Get()})
        models += static_cast<int>(controller->GetObject().ChildCount());
    // An old tool left behind in each hand would make this 6.
    EXPECT_EQ(models, 2 + 2) << "each hand its tool point and one tool, the old ones gone";
}

TEST_F(HandTools, TheTongsCloseWithTheGripAndStopAtTheHoldingAngle) {
    Object* model = ModelOf(rig->leftController.Get());
    TongsVisual* tongs = model->GetComponent<TongsVisual>();
    ASSERT_NE(tongs, nullptr);
    EXPECT_NEAR(tongs->PosedAngle(), tongs->openAngle, 1e-4f);
    // The arm itself stands open by that angle from the body, however often the model was copied.
    Object* arm = model->Find("Arm");
    ASSERT_NE(arm, nullptr);
    // The arm's forward axis is turned by its local rotation, and the z of that unit vector is the
    // cosine of the opening angle. The clamp keeps a rounding error just above 1 from turning acos
    // into NaN.
    const Vec3 along = arm->GetTransform().LocalRotation() * Vec3(0, 0, 1);
    EXPECT_NEAR(std::acos(std::clamp(along.z, -1.0f, 1.0f)) * Math::Rad2Deg, tongs->openAngle, 0.1f);
    // Written straight to the driver because Grip() can only set 0 or 1.
    driver->hands[static_cast<size_t>(Hand::Left)].grip = 0.4f;
    Frames(2);
    // A grip of 0.4 leaves 0.6 of the opening: 18 * 0.6 = 10.8 degrees. The 18 is written out
    // here, so a change to the tongs' openAngle has to be made here too.
    EXPECT_NEAR(tongs->PosedAngle(), 18.0f * 0.6f, 1e-3f) << "the arm follows the analog grip";
    Grip(Hand::Left, false);
    // Holding a piece: a full grip closes only to the holding angle.
    PlaceTip(Hand::Left, DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f), Math::Euler(60, 0, 0));
    Frames(2);
    Grip(Hand::Left, true);
    // Has to be a real hold: the angle checked below is the one for a full grip with a piece
    // between the arms, not for an empty hand.
    ASSERT_TRUE(hands.left->IsHolding());
    Frames(2);
    EXPECT_NEAR(tongs->PosedAngle(), tongs->holdOpenAngle, 1e-3f);
}

TEST_F(HandTools, TheLocalAvatarGetsTheHeadAndHandPoses) {
    auto& avatarDriver = Object::Create("AvatarDriver").AddComponent<vr::VRAvatarDriver>();
    AvatarPose head, left, right;
    ASSERT_TRUE(avatarDriver.TryGetPose(head, left, right));
    EXPECT_EQ(head.position, rig->head->Position()) << "no lowered table here: the camera's own pose";
    EXPECT_EQ(left.position, rig->leftController->Position());
    EXPECT_EQ(right.rotation, rig->rightController->Rotation());
    // One missing attach point is enough to refuse the whole pose. The head, filled by the call
    // before, must come back zeroed so that no stale pose is left in it.
    avatarDriver.rightHandAttach = {};
    EXPECT_FALSE(avatarDriver.TryGetPose(head, left, right));
    EXPECT_EQ(head.position, Vec3(0.0f));
}

TEST_F(HandTools, TheCoalsFollowTheHeatRisingFasterThanTheyFallAndGoOutAndRelight) {
    auto& heat = Object::Create("HeatDial").AddComponent<HeatController>();
    vr::VRCoalGlow::Boot();
    // Both readers fetch the global shader value on every call, so they show what the shaders
    // would get at that moment.
    auto coal = [] {
        return ShaderProperty::Globals().GetFloat(ShaderProperty::Id(vr::VRCoalGlow::CoalHeatName));
    };
    auto out = [] {
        return ShaderProperty::Globals().GetFloat(ShaderProperty::Id(vr::VRCoalGlow::CoalOutName));
    };
    // No frame runs between Boot and this read, so the starting glow must already be in place. The
    // glow aimed at is the level divided by 5: 0.6 at level 3, 1.0 at level 5 and 0.2 at level 1.
    EXPECT_NEAR(coal(), 0.6f, 1e-5f);
    heat.SetHeatLevel(5);
    Run(0.8f);
    // After 0.8 s that is 0.6 + 0.4 * 0.632 = 0.853.
    EXPECT_NEAR(coal(), 0.6f + 0.4f * (1 - std::exp(-1.0f)), 0.01f) << "63 % of the way in one rise time";
    // With the 0.8 s before it, this is more than seven rise times, so the glow is practically 1.0
    // and the fall below can be reckoned from there.
    Run(5.0f);
    heat.SetHeatLevel(1);
    Run(2.5f);
    // One fall time is 2.5 s, which gives 0.2 + 0.8 * 0.368 = 0.494.
    EXPECT_NEAR(coal(), 0.2f + (1.0f - 0.2f) * std::exp(-1.0f), 0.02f) << "a slower fall";
    vr::VRCoalGlow::Extinguish();
    Run(6.0f);
    EXPECT_GT(out(), 0.95f);
    EXPECT_LT(coal(), 0.1f);
    // The scene's builder is empty, so nothing in it sets a heat or lights the coals. The
    // relighting can only come from the scene change itself.
    SceneManager::Register("VRHandsTableAgain", [](Scene&) {});
    SceneManager::Load("VRHandsTableAgain");
    Frames(2);
    EXPECT_FALSE(vr::VRCoalGlow::IsExtinguished());
    EXPECT_EQ(out(), 0.0f) << "lit again at once by the next scene";
    EXPECT_NEAR(coal(), 0.6f, 0.02f) << "a scene without a dial glows at level 3";
}

}  // namespace qz::testing
