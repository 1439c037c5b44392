#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Rig.h"
#include "engine/scene/Scene.h"

namespace qz::engine {
namespace {

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Shutdown();
        Time::Reset();
    }
    void TearDown() override { FrameLoop::Shutdown(); }
};

struct Listener : Component, AnimationEventReceiver {
    std::vector<std::string> heard;
    void OnAnimationEvent(const std::string& name) override { heard.push_back(name); }
};

// A panel that slides in while "bShow" holds and out when it drops, as menus do.
std::shared_ptr<AnimatorController> PanelController() {
    auto in = std::make_shared<AnimationClip>();
    in->Add("Bg", "localPosition.x", AnimationCurve::Linear(0, -100, 0.5f, 0)).AddEvent(0.5f, "shown");
    auto out = std::make_shared<AnimationClip>();
    out->Add("Bg", "localPosition.x", AnimationCurve::Linear(0, 0, 0.25f, 100));
    auto controller = std::make_shared<AnimatorController>();
    controller->AddParameter("bShow", AnimatorParameter::Type::Bool);
    controller->AddState("Idle", nullptr);
    controller->AddState("In", in).transitions.push_back(
        {"Out", {{"bShow", AnimatorCondition::Mode::IfNot}}});
    controller->AddState("Out", out);
    controller->layers[0].states[0].transitions.push_back({"In", {{"bShow", AnimatorCondition::Mode::If}}});
    return controller;
}

TEST_F(AnimTest, StatesFollowParametersAndPlayTheirCurvesWithEvents) {
    Object& panel = Object::Create("Panel");
    Object& bg = Object::Create("Bg", &panel);
    auto& listener = panel.AddComponent<Listener>();
    auto& animator = panel.AddComponent<Animator>();
    animator.controller = PanelController();
    animator.Rebind();
    FrameLoop::RunFrames(3, 0.1);
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Idle"));
    animator.SetBool("bShow", true);
    FrameLoop::RunFrame(0.25);
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("In"));
    EXPECT_NEAR(bg.GetTransform().LocalPosition().x, -50, 1e-3);
    FrameLoop::RunFrames(2, 0.25);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"shown"}));
    EXPECT_GE(animator.GetCurrentStateInfo().normalizedTime, 1.0f);  // played to its end and holds
    EXPECT_NEAR(bg.GetTransform().LocalPosition().x, 0, 1e-3);
    animator.SetBool("bShow", false);
    FrameLoop::RunFrames(3, 0.1);
    EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Out"));
    EXPECT_NEAR(bg.GetTransform().LocalPosition().x, 100, 1e-3);
    animator.Play("In", 0, 0.5f);
    EXPECT_NEAR(bg.GetTransform().LocalPosition().x, -50, 1e-3);  // applied at once
    EXPECT_EQ(animator.GetCurrentStateInfo().nameHash, Animator::StringToHash("In"));
}

// Hidden and shown again, an animator that restarts on enable plays from its first state once more; one
// that does not goes on from where it was.
TEST_F(AnimTest, AnAnimatorThatRestartsOnEnablePlaysFromItsFirstStateWhenShownAgain) {
    for (bool restart : {true, false}) {
        Object& panel = Object::Create("Panel");
        Object& bg = Object::Create("Bg", &panel);
        auto& animator = panel.AddComponent<Animator>();
        animator.controller = PanelController();
        animator.restartOnEnable = restart;
        animator.SetBool("bShow", true);
        FrameLoop::RunFrames(4, 0.25);
        ASSERT_TRUE(animator.GetCurrentStateInfo().IsName("In"));
        ASSERT_NEAR(bg.GetTransform().LocalPosition().x, 0, 1e-3);
        panel.SetActive(false);
        panel.SetActive(true);
        FrameLoop::RunFrame(0.25);
        if (restart) {
            EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("In"));
            EXPECT_NEAR(bg.GetTransform().LocalPosition().x, -50, 1e-3) << "slides in again";
        } else {
            EXPECT_NEAR(bg.GetTransform().LocalPosition().x, 0, 1e-3) << "stays where it was";
        }
        panel.Destroy();
    }
}

// Events at a clip's very start fire on its first step, whether the state was played, entered through a
// transition or is the first state; a looping clip passes each of its events once a lap.
TEST_F(AnimTest, AnEventAtAClipsStartFiresOnceEachTimeTheClipBegins) {
    auto once = std::make_shared<AnimationClip>();
    once->Add("", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 1))
        .AddEvent(0, "start")
        .AddEvent(1, "end");
    auto lap = std::make_shared<AnimationClip>();
    lap->Add("", "localPosition.y", AnimationCurve::Linear(0, 0, 0.5f, 1)).AddEvent(0, "lap");
    lap->loop = true;
    auto controller = std::make_shared<AnimatorController>();
    controller->AddParameter("go", AnimatorParameter::Type::Trigger);
    controller->AddState("Once", once).transitions.push_back({"Lap", {{"go", AnimatorCondition::Mode::If}}});
    controller->AddState("Lap", lap);

    Object& mug = Object::Create("Mug");
    auto& listener = mug.AddComponent<Listener>();
    auto& animator = mug.AddComponent<Animator>();
    animator.controller = controller;
    animator.Rebind();
    FrameLoop::RunFrame(0.1);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"start"}));  // the first state, from time 0
    FrameLoop::RunFrames(12, 0.1);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"start", "end"}));
    animator.Play("Once");
    animator.Update(0);  // applying the pose passes no time and fires nothing
    EXPECT_EQ(listener.heard.size(), 2u);
    FrameLoop::RunFrame(0.1);
    EXPECT_EQ(listener.heard.back(), "start");
    EXPECT_EQ(listener.heard.size(), 3u);

    listener.heard.clear();
    animator.SetTrigger("go");
    FrameLoop::RunFrame(0.1);       // into the looping state through the transition
    FrameLoop::RunFrames(10, 0.1);  // 1.1 s: laps begin at 0, 0.5 and 1.0
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"lap", "lap", "lap"}));
}

// A clip that holds a pose in Euler angles sets each bone's rotation whole, the same every frame: a
// bone nothing else turns moves no more after the first frame. Axes the clip leaves out stay as they are.
TEST_F(AnimTest, AHeldPoseInEulerAnglesSetsTheSameRotationEveryFrame) {
    Object& body = Object::Create("Body");
    Object& arm = Object::Create("Arm", &body);
    Object& hand = Object::Create("Hand", &arm);
    hand.GetTransform().SetLocalEulerAngles({0, 30, 0});
    auto pose = std::make_shared<AnimationClip>();
    pose->loop = true;
    pose->length = 1;
    pose->Add("Arm", "localEulerAngles.x", AnimationCurve::Constant(-88, 1))
        .Add("Arm", "localEulerAngles.y", AnimationCurve::Constant(35, 1))
        .Add("Arm", "localEulerAngles.z", AnimationCurve::Constant(62, 1))
        .Add("Arm/Hand", "localEulerAngles.x", AnimationCurve::Constant(10, 1))
        .Add("Arm/Hand", "localEulerAngles.z", AnimationCurve::Constant(-20, 1));
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Sit", pose);
    body.AddComponent<Animator>().controller = controller;
    FrameLoop::RunFrame(0.016);
    const Quat held = Math::Euler(-88, 35, 62);
    EXPECT_LT(glm::length(arm.GetTransform().LocalRotation() - held), 1e-6f);
    const Vec3 hand3 = hand.GetTransform().LocalEulerAngles();
    EXPECT_NEAR(hand3.x, 10, 1e-3f);
    EXPECT_NEAR(hand3.y, 30, 1e-3f);
    EXPECT_NEAR(hand3.z, 340, 1e-3f);
    const uint64_t armVersion = arm.GetTransform().Version();
    for (int i = 0; i < 10; ++i) FrameLoop::RunFrame(0.016);
    EXPECT_EQ(arm.GetTransform().Version(), armVersion);
    // Turned by something else, it is set back to the pose at the next frame.
    arm.GetTransform().SetLocalRotation(Math::Identity);
    FrameLoop::RunFrame(0.016);
    EXPECT_LT(glm::length(arm.GetTransform().LocalRotation() - held), 1e-6f);
}

TEST_F(AnimTest, CurvesInterpolateSmoothlyAndHoldTheirEnds) {
    AnimationCurve ease = AnimationCurve::Smooth({{0, 0}, {1, 10}});
    EXPECT_EQ(ease.Evaluate(-1), 0);
    EXPECT_EQ(ease.Evaluate(2), 10);
    EXPECT_NEAR(ease.Evaluate(0.5f), 5, 1e-4);
    EXPECT_LT(ease.Evaluate(0.1f), 1.0f);  // flat start
    AnimationCurve stepped({{0, 1, 0, 0, true}, {1, 2}});
    EXPECT_EQ(stepped.Evaluate(0.9f), 1);
}

// An arm: shoulder at the origin, elbow 0.3 along +x, hand 0.3 further.
struct Arm {
    Object *shoulder, *elbow, *hand, *target, *hint;
    Arm() {
        shoulder = &Object::Create("LeftUpperArm");
        elbow = &Object::Create("LeftLowerArm", shoulder);
        elbow->GetTransform().SetLocalPosition({0.3f, 0, 0});
        hand = &Object::Create("LeftHand", elbow);
        hand->GetTransform().SetLocalPosition({0.3f, 0, 0});
        target = &Object::Create("Target");
        hint = &Object::Create("Hint");
    }
};

TEST_F(AnimTest, TwoBoneReachTouchesReachableTargetsKeepsLengthsAndBendsTowardTheHint) {
    Arm arm;
    auto& ik = arm.shoulder->AddComponent<TwoBoneIKConstraint>();
    ik.root = Ref<Transform>(arm.shoulder->GetTransform());
    ik.mid = Ref<Transform>(arm.elbow->GetTransform());
    ik.tip = Ref<Transform>(arm.hand->GetTransform());
    ik.target = Ref<Transform>(arm.target->GetTransform());
    ik.hint = Ref<Transform>(arm.hint->GetTransform());
    const Vec3 targets[] = {{0.3f, 0.2f, 0.1f}, {0.1f, -0.3f, 0.2f}, {0, 0, 0.45f}, {-0.2f, 0.2f, -0.2f}};
    for (Vec3 goal : targets) {
        arm.target->GetTransform().SetPosition(goal);
        arm.hint->GetTransform().SetPosition({0, -1, 0});  // elbows point down
        for (int i = 0; i < 3; ++i) ik.Evaluate();
        Vec3 pa = arm.shoulder->GetTransform().Position(), pb = arm.elbow->GetTransform().Position();
        Vec3 pc = arm.hand->GetTransform().Position();
        EXPECT_NEAR(glm::length(pc - goal), 0, 2e-3) << goal.x << " " << goal.y << " " << goal.z;
        EXPECT_NEAR(glm::length(pb - pa), 0.3f, 1e-4);
        EXPECT_NEAR(glm::length(pc - pb), 0.3f, 1e-4);
        // The elbow lies on the hint's side of the shoulder-to-hand line.
        Vec3 line = Math::Normalized(pc - pa);
        Vec3 elbowOut = (pb - pa) - line * glm::dot(pb - pa, line);
        Vec3 hintOut = (Vec3(0, -1, 0) - pa) - line * glm::dot(Vec3(0, -1, 0) - pa, line);
        EXPECT_GT(glm::dot(elbowOut, hintOut), 0.0f);
    }
    arm.target->GetTransform().SetPosition({2, 0, 0});  // out of reach: stretched toward it
    ik.Evaluate();
    EXPECT_NEAR(arm.hand->GetTransform().Position().x, 0.6f, 1e-3);
}

TEST_F(AnimTest, HumanoidBonesAreFoundByRoleAndRotationsFollowTheirSources) {
    Object& root = Object::Create("Avatar");
    Object& hips = Object::Create("Hips", &root);
    Object& head = Object::Create("Head", &hips);
    auto& animator = root.AddComponent<Animator>();
    animator.avatar = std::make_shared<HumanoidAvatar>(HumanoidAvatar::WithStandardNames());
    EXPECT_EQ(animator.GetBoneTransform(HumanBone::Head), &head.GetTransform());
    EXPECT_EQ(animator.GetBoneTransform(HumanBone::Jaw), nullptr);

    Object& source = Object::Create("HeadTarget");
    source.GetTransform().SetRotation(Math::Euler(10, 40, 0));
    auto& follow = head.AddComponent<RotationFollowConstraint>();
    follow.constrained = Ref<Transform>(head.GetTransform());
    follow.sources.push_back({Ref<Transform>(source.GetTransform()), 1});
    follow.Evaluate();
    EXPECT_NEAR(Math::Angle(head.GetTransform().Rotation(), source.GetTransform().Rotation()), 0, 1e-2);
    follow.weight = 0.5f;
    head.GetTransform().SetRotation(Math::Identity);
    follow.Evaluate();
    EXPECT_NEAR(Math::Angle(head.GetTransform().Rotation(), Math::Identity), 20.5f, 1.0f);
}

}  // namespace
}  // namespace qz::engine
