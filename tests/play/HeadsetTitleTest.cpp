// The headset title's menus, left again by the controllers alone: every sub-menu the main menu opens has
// a way back to it.
#include <gtest/gtest.h>

#include "engine/scene/Object.h"
#include "shell/menus/Settings.h"
#include "tests/play/HeadsetPlayer.h"
#include "tests/server/TestClock.h"
#include "vr/menus/VRTitle.h"

namespace qz::play {
namespace {

using namespace engine;

// The folder is declared before the headset, so it is destroyed after it, and TearDown drops the
// headset earlier still. The title is a plain pointer that the fixture never deletes.
class HeadsetTitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        headset = std::make_unique<HeadsetPlayer>(folder.Path() / "headset");
        title = headset->OpenTitle();
        // A fatal failure here makes gtest skip the test body, so the tests can use the title
        // without checking it again.
        ASSERT_NE(title, nullptr) << "the headset title never came up";
    }
    void TearDown() override { headset.reset(); }

    void PressByRay(const Object& object) { headset->PressByRay(object, 30); }

    server::testing::TempFolder folder;
    std::unique_ptr<HeadsetPlayer> headset;
    vr::VRTitle* title = nullptr;
};

// Goes round twice, since a second opening could fail where the first works, by building another
// panel or adding its rows again.
TEST_F(HeadsetTitleTest, TheSettingsPanelClosesBackToTheMainMenu) {
    PressByRay(title->SettingsButton()->GetObject());
    Object* panel = title->SettingsPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->ActiveInHierarchy());
    Settings* settings = panel->GetComponentInChildren<Settings>();
    ASSERT_NE(settings, nullptr);
    PressByRay(settings->ButtonExit()->GetObject());
    EXPECT_FALSE(settings->GetObject().ActiveInHierarchy());
    EXPECT_TRUE(title->SettingsButton()->GetObject().ActiveInHierarchy());
    // And again: the panel opens a second time and closes as the first.
    PressByRay(title->SettingsButton()->GetObject());
    ASSERT_TRUE(settings->GetObject().ActiveInHierarchy());
    EXPECT_EQ(title->SettingsPanel(), panel) << "the same panel";
    // Without a Menu_Root the count stays 0 and the check below fails, so a missing menu cannot
    // pass. Rows added at each opening would make 6 here.
    int headsetRows = 0;
    if (Object* menu = panel->Find("Menu_Root"))
        for (size_t i = 0; i < menu->ChildCount(); ++i)
            headsetRows += menu->Child(i).Name().starts_with("VRSettings_") ? 1 : 0;
    EXPECT_EQ(headsetRows, 3) << "the headset's rows are not added twice";
    PressByRay(settings->ButtonExit()->GetObject());
    EXPECT_FALSE(settings->GetObject().ActiveInHierarchy());
    EXPECT_TRUE(title->SettingsButton()->GetObject().ActiveInHierarchy());
}

}  // namespace
}  // namespace qz::play
