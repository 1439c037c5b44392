/*
 * Tests the dialog that asks whether to leave a match, on an otherwise empty scene. A fake match
 * stands in as the current one and counts calls to ExitToTitle, so each test can tell closing the
 * dialog from leaving the game. The dialog needs the cursors' canvas to exist before Create is
 * called.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "shell/IMatch.h"
#include "shell/online/FreeMultiExitDialog.h"
#include "tests/engine/scene/EmptyScene.h"

namespace qz {
namespace {

using namespace engine;

// Counts the ways out that the dialog takes.
class LeavingMatch final : public IMatch {
public:
    int exits = 0;
    void ExitToTitle() override { ++exits; }
    void Replay() override {}
    int32_t GetMeatPoint() const override { return 0; }
    void PushMenu(Button&) override {}
    void PopMenu(Button&) override {}
    void OnPause(bool, bool) override {}
};

class FreeMultiExitDialogTest : public engine::testing::EmptySceneTest {
protected:
    // The scene is set up before the match is made current. TearDown goes the other way, so the
    // global pointer is cleared before the scene and then the fixture's own match go away.
    void SetUp() override {
        EmptySceneTest::SetUp();
        IMatch::SetCurrent(&match);
    }
    void TearDown() override {
        IMatch::SetCurrent(nullptr);
        EmptySceneTest::TearDown();
    }
    // The table's canvas with the cursors' root inside it.
    static void AddCanvas() {
        Object& canvas = Object::Create("Canvas");
        canvas.AddComponent<Canvas>();
        AddRect(canvas);
        Object& cursors = Object::Create("CursorRoot", &canvas);
        AddRect(cursors);
        cursors.SetTag("cursor_root");
    }
    LeavingMatch match;
};

TEST_F(FreeMultiExitDialogTest, WithoutTheCursorsCanvasThereIsNoDialog) {
    // Create reports the missing canvas with null, so callers have to check the result before
    // using it.
    EXPECT_EQ(FreeMultiExitDialog::Create(), nullptr);
    EXPECT_FALSE(FreeMultiExitDialog::IsOpen());
}

TEST_F(FreeMultiExitDialogTest, ItOpensOnNoTakesThePointedButtonAndLeavesOnlyOnYes) {
    AddCanvas();
    FreeMultiExitDialog* dialog = FreeMultiExitDialog::Create();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->Panel()->ActiveSelf());
    // Closed, a choice does nothing.
    dialog->Confirm(0);
    EXPECT_EQ(match.exits, 0);

    // Choosing 0 while closed must not carry over. Opening puts the selection on 1, the answer
    // that stays, so a hasty confirm does not leave the match.
    dialog->Select(0);
    dialog->Toggle();
    EXPECT_TRUE(FreeMultiExitDialog::IsOpen());
    EXPECT_TRUE(dialog->Panel()->ActiveSelf());
    EXPECT_EQ(dialog->SelectedIndex(), 1);
    // Confirming index 1 closes the dialog and leaves the count at 0. Index 0, confirmed further
    // down, closes it and raises the count to 1.
    dialog->Confirm(dialog->SelectedIndex());
    EXPECT_FALSE(FreeMultiExitDialog::IsOpen());
    EXPECT_FALSE(dialog->Panel()->ActiveSelf());
    EXPECT_EQ(match.exits, 0);

    dialog->Toggle();
    dialog->Select(0);
    EXPECT_EQ(dialog->SelectedIndex(), 0);
    dialog->Confirm(0);
    EXPECT_EQ(match.exits, 1);
    EXPECT_FALSE(FreeMultiExitDialog::IsOpen());

    // Destroyed while open, it is closed for everyone who asks.
    dialog->Toggle();
    ASSERT_TRUE(FreeMultiExitDialog::IsOpen());
    dialog->GetObject().Destroy();
    // The frame lets the destruction take effect. IsOpen must then be false although nobody
    // confirmed or toggled the dialog.
    FrameLoop::RunFrame(1.0 / 60);
    EXPECT_FALSE(FreeMultiExitDialog::IsOpen());
}

}  // namespace
}  // namespace qz
