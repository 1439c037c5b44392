// The online headset table's small parts: which hand an interactor is, where a name tag floats, and the
// quit dialog that the menu button opens.
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/scene/EmptyScene.h"
#include "vr/scene/VRNetBootstrap.h"
#include "vr/scene/VRNetNameTags.h"

namespace qz::testing {

using namespace engine;

namespace {

// The window and the canvas get the same 640 by 360 size before the base set-up runs, so whatever
// that builds already sees them.
class OnlineParts : public engine::testing::EmptySceneTest {
protected:
    void SetUp() override {
        RenderTarget::SetScreen(0, {640, 360});
        Canvas::SetScreenSize({640, 360});
        EmptySceneTest::SetUp();
    }
};

}  // namespace

// The search climbs from the interactor and stops at the first name that holds a side. In the last
// case "Right Controller (grip)" is met before "Left Controller", so the answer is right. Case is
// ignored, an "XR Controller" in between is passed over, and a path that names no side counts as
// right.
TEST_F(OnlineParts, TheNearestControllerThatNamesASideDecidesTheHand) {
    struct Case {
        std::vector<const char*> path;  // from the root down to the interactor's object
        bool left;
    } cases[] = {
        {{"XR Origin", "Left Controller", "Interactor"}, true},
        {{"XR Origin", "Right Controller", "Interactor"}, false},
        {{"XR Origin", "left controller", "XR Controller", "Interactor"}, true},
        {{"XR Origin", "Hand", "Interactor"}, false},
        {{"Left Controller", "Right Controller (grip)", "Interactor"}, false},
    };
    for (const Case& c : cases) {
        Object* parent = nullptr;
        // Every new object becomes the parent of the next, so after the loop the variable holds
        // the deepest one, the interactor itself.
        for (const char* name : c.path) parent = &Object::Create(name, parent);
        EXPECT_EQ(vr::VRNetBootstrap::IsLeftHandInteractor(*parent), c.left) << c.path[1];
    }
}

TEST_F(OnlineParts, ATagFloatsOverTheHeadOrOverATallerModel) {
    Object& avatar = Object::Create("Avatar");
    MeshData data;
    // Two opposite corners are enough, since the height is read from the bounds: they reach from 0
    // to 2 m.
    data.positions = {{-0.2f, 0.0f, -0.2f}, {0.2f, 2.0f, 0.2f}};
    data.RecalculateBounds();
    auto& body = avatar.AddComponent<MeshRenderer>();
    body.mesh = Mesh::Create(std::move(data));
    // The model's top is 0.5 m above the head anchor at 1.5 m.
    EXPECT_NEAR(vr::VRNetNameTagController::TagHeight(1.5f, {&body}), 2.0f + 0.12f, 1e-5f);
    // With the renderer off the tag falls back to the head anchor: 1.5 + 0.28 = 1.78 m, the same
    // as with no renderers at all.
    body.SetEnabled(false);
    EXPECT_NEAR(vr::VRNetNameTagController::TagHeight(1.5f, {&body}), 1.5f + 0.28f, 1e-5f)
        << "a hidden model does not count";
    EXPECT_NEAR(vr::VRNetNameTagController::TagHeight(1.5f, {}), 1.78f, 1e-5f);
}

TEST_F(OnlineParts, TheQuitDialogOpensClosesAndNoLeavesNothingElse) {
    EXPECT_EQ(vr::VRNetQuitDialog::Create(), nullptr) << "no canvas, no dialog";
    Object& canvas = Object::Create("Canvas");
    canvas.AddComponent<Canvas>();
    Object& root = Object::Create("CursorRoot", &canvas);
    // The dialog is created once a canvas and an object with this tag exist; the first attempt
    // above had neither.
    root.SetTag("cursor_root");
    AddRect(root).Stretch();
    vr::VRNetQuitDialog* dialog = vr::VRNetQuitDialog::Create();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsOpen());
    ASSERT_NE(dialog->YesButton(), nullptr);
    auto* yes = dialog->YesButton()->GetObject().GetComponentInChildren<Label>(true);
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->Text(), "Yes");
    dialog->Toggle();
    EXPECT_TRUE(dialog->IsOpen());
    dialog->Toggle();
    EXPECT_FALSE(dialog->IsOpen());
    // The third toggle opens the dialog again, so that the No button has something to close.
    dialog->Toggle();
    dialog->NoButton()->Click();
    EXPECT_FALSE(dialog->IsOpen());
    // A load may be queued and not yet done, so the active scene and the pending flag are both
    // checked.
    EXPECT_EQ(SceneManager::ActiveName(), "Empty");
    EXPECT_FALSE(SceneManager::IsLoadPending());
}

}  // namespace qz::testing
