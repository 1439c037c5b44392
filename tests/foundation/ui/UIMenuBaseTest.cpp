/*
 * Drives UIMenuBase panels through opening, delayed opening, closing and the back action, and
 * watches the stack of open menus that the panels share. Each panel is built with an animator, a
 * root object that starts hidden and a close button, all hanging from one holder object. Time
 * moves in hand-run frames, so a test can look at a panel halfway through its opening or closing.
 * The stack is static, which is why the fixture empties it on both sides of a case.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "foundation/ui/UIMenuBase.h"
#include "tests/foundation/save/LogCapture.h"

namespace qz::core {
namespace {

using engine::Animator;
using engine::AnimatorCondition;
using engine::FrameLoop;
using engine::Object;

class UIMenuBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame loop, the clock, the console switch and the menu stack outlive a single case,
        // so they are put in a known state before anything is built.
        FrameLoop::Shutdown();
        engine::Time::Reset();
        engine::Log::SetConsole(false);
        UIMenuBase::ClearMenuStack();
        // Shown, and "Out" for a quarter of a second when "bShow" goes off.
        controller = std::make_shared<engine::AnimatorController>();
        controller->AddParameter("bShow", engine::AnimatorParameter::Type::Bool);
        auto clip = std::make_shared<engine::AnimationClip>();
        // Both states share this clip. At the 0.05 s frames used below, 0.25 s is five frames of
        // hiding.
        clip->length = 0.25f;
        auto& in = controller->AddState("In", clip);
        in.transitions.push_back({"Out", {{"bShow", AnimatorCondition::Mode::IfNot}}, std::nullopt});
        auto& out = controller->AddState("Out", clip);
        out.transitions.push_back({"In", {{"bShow", AnimatorCondition::Mode::If}}, std::nullopt});
    }
    void TearDown() override {
        UIMenuBase::ClearMenuStack();
        FrameLoop::Shutdown();
        engine::Log::SetConsole(true);
    }
    // Built as a scene builds it: the fields are set before the panel's hooks run.
    UIMenuBase& Panel(const char* name, float openDelay = 0) {
        return engine::Build([&]() -> UIMenuBase& { return MakePanel(name, openDelay); });
    }
    UIMenuBase& MakePanel(const char* name, float openDelay) {
        Object& holder = Object::Create(name);
        Object& root = Object::Create("Root", &holder);
        // The root's own active flag is what Open(m) reads, so it must start off or a new panel
        // would count as shown.
        root.SetActive(false);
        auto& animator = holder.AddComponent<Animator>();
        animator.controller = controller;
        auto param = std::make_shared<UIMenuBase::UIBaseParam>();
        param->animator = engine::Ref<Animator>(animator);
        param->rootObject = engine::Ref<Object>(root);
        param->openDelayTime = openDelay;
        Object& closeButton = Object::Create("Close", &holder);
        auto& close = closeButton.AddComponent<engine::Button>();
        // The second slot is null, so panel setup also has to get past an unassigned button in the
        // list.
        param->buttonCloses = {engine::Ref<engine::Button>(close), nullptr};
        auto& menu = holder.AddComponent<UIMenuBase>();
        // The parameters can be attached only once the component exists. Panel therefore wraps
        // this function in engine::Build, which holds the hooks back until it returns.
        menu.uiBaseParam = param;
        return menu;
    }
    bool Open(const UIMenuBase& m) const { return m.uiBaseParam->rootObject->ActiveSelf(); }
    void Frames(int n) { FrameLoop::RunFrames(n, 0.05); }

    std::shared_ptr<engine::AnimatorController> controller;
};

TEST_F(UIMenuBaseTest, OpensAtOnceAndClosesAfterItsHidingAnimation) {
    UIMenuBase& menu = Panel("Menu");
    EXPECT_TRUE(menu.Open(1));
    EXPECT_TRUE(Open(menu));
    EXPECT_TRUE(menu.uiBaseParam->animator->GetBool("bShow"));
    EXPECT_FALSE(menu.Open(1));  // already open: nothing more on the stack
    EXPECT_EQ(UIMenuBase::MenuStackSize(), 1u);

    menu.uiBaseParam->buttonCloses[0]->Click();
    EXPECT_TRUE(menu.IsPlaying());
    EXPECT_FALSE(menu.Close(false));  // a close is under way
    // Three frames are 0.15 s, short of the 0.25 s clip, so the root must still be shown. The ten
    // that follow bring the total to 0.65 s, well past it.
    Frames(3);
    EXPECT_TRUE(Open(menu));  // "Out" still plays
    Frames(10);
    EXPECT_FALSE(Open(menu));
    EXPECT_FALSE(menu.IsActive());
    EXPECT_EQ(UIMenuBase::MenuStackSize(), 0u);
}

TEST_F(UIMenuBaseTest, CloseRulesAndTheBackAction) {
    UIMenuBase& menu = Panel("Menu");
    EXPECT_FALSE(menu.Close(false));  // closed
    menu.Open(1);
    menu.canButtonClose = false;
    EXPECT_FALSE(menu.Close(true));
    menu.IsBlockBackFromKey = true;
    // The argument tells a button close from a close by code. With IsBlockBackFromKey set even the
    // close by code is refused, and so is the pop below.
    EXPECT_FALSE(menu.Close(false));
    UIMenuBase::PopMenuStack();
    EXPECT_FALSE(menu.IsPlaying());
    menu.IsBlockBackFromKey = false;
    UIMenuBase::PopMenuStack();  // a back close is a button close
    EXPECT_FALSE(menu.IsPlaying());
    // canButtonClose is still false here. It holds back button closes only, so a close by code
    // goes through once the key block is lifted.
    EXPECT_TRUE(menu.Close(false));
    UIMenuBase::ClearMenuStack();
    UIMenuBase::PopMenuStack();  // an empty stack does nothing
}

TEST_F(UIMenuBaseTest, APanelClosedUnderAnotherNoLongerBlocksTheBackAction) {
    UIMenuBase& lower = Panel("Lower");
    UIMenuBase& upper = Panel("Upper");
    lower.Open(1);
    upper.Open(1);
    EXPECT_TRUE(lower.Close(false));
    Frames(15);
    EXPECT_FALSE(Open(lower));
    // A closed panel leaves the stack only when it comes to the top, so the size counts it until
    // then.
    EXPECT_EQ(UIMenuBase::MenuStackSize(), 2u);  // it stays below the upper one

    UIMenuBase::PopMenuStack();  // closes the upper one first
    Frames(15);
    EXPECT_FALSE(Open(upper));
    UIMenuBase* top = nullptr;
    EXPECT_FALSE(UIMenuBase::TryPeekMenu(top));  // the closed one is dropped, not returned
    EXPECT_EQ(top, nullptr);

    // A destroyed panel on top is dropped too.
    lower.Open(1);
    UIMenuBase& gone = Panel("Gone");
    gone.Open(1);
    gone.GetObject().Destroy();
    // The frame lets the destruction take effect before the stack is looked at.
    Frames(1);
    ASSERT_TRUE(UIMenuBase::TryPeekMenu(top));
    EXPECT_EQ(top, &lower);
}

TEST_F(UIMenuBaseTest, DelaysDefaultOpeningAndAMissingRecord) {
    testing::LogCapture log;
    UIMenuBase& delayed = Panel("Delayed", 0.2f);
    delayed.Open(1);
    EXPECT_TRUE(delayed.IsActive());  // opening
    EXPECT_FALSE(Open(delayed));
    // Five frames are 0.25 s, just over the 0.2 s delay.
    Frames(5);
    EXPECT_TRUE(Open(delayed));

    Object& bare = Object::Create("Bare");
    // The object is inactive while isDefaultOpen is set, so the flag is already in place when
    // activation runs the hooks.
    bare.SetActive(false);
    auto& menu = bare.AddComponent<UIMenuBase>();
    menu.isDefaultOpen = true;
    bare.SetActive(true);
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "[UIMenuBase] uiBaseParam is null on 'Bare'."));
    EXPECT_FALSE(menu.IsActive());
}

}  // namespace
}  // namespace qz::core
