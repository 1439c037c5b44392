/*
 * Tests the option rows by clicking their buttons: a gauge with a stepped value, a select with an
 * index and a switch with two objects. Setup ties the buttons to the row's state and to the
 * caller's function; a click then changes the state, refreshes the text and calls back. The rows
 * get their widgets as Refs, which the tests fill by hand before Setup.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "foundation/ui/OptionUtils.h"

namespace qz::core {
namespace {

using engine::Button;
using engine::Object;
using engine::Ref;

class OptionUtilsTest : public ::testing::Test {
protected:
    // Shut down on both sides of a test, so that objects made in one do not carry over into the
    // next.
    void SetUp() override { engine::FrameLoop::Shutdown(); }
    void TearDown() override { engine::FrameLoop::Shutdown(); }
    template <typename T>
    Ref<T> Make(const char* name) {
        return Ref<T>(Object::Create(name).AddComponent<T>());
    }
};

TEST_F(OptionUtilsTest, AGaugeStepsClampsAndAlwaysReports) {
    OptionUtils::Gauge gauge;
    gauge.gauge = Make<engine::Image>("Fill");
    gauge.textValue = Make<engine::Label>("Value");
    gauge.gaugeRect = Ref<engine::RectTransform>(engine::AddRect(gauge.gauge->GetObject()));
    gauge.buttonGauge = Make<Button>("Gauge");
    gauge.buttonDown = Make<Button>("Down");
    gauge.buttonUp = Make<Button>("Up");
    std::vector<float> reported;
    // Starts at 0.7 with steps of 0.1 between 0 and 1. The pointer function always picks 1.4,
    // which lies above the range.
    gauge.Setup(
        0.7f, [&](float v) { reported.push_back(v); }, [](engine::RectTransform&) { return 1.4f; }, 0.1f, 0,
        1);
    EXPECT_EQ(gauge.textValue->Text(), "70%");
    EXPECT_FLOAT_EQ(gauge.gauge->fillAmount, 0.7f);
    gauge.buttonUp->Click();
    gauge.buttonUp->Click();
    gauge.buttonUp->Click();
    gauge.buttonUp->Click();  // held at the top, and reported all the same
    EXPECT_EQ(gauge.textValue->Text(), "100%");
    // Four clicks give four reports, so Setup itself reports nothing. The clamp returns the limit
    // itself, which is why an exact 1.0f can be expected after float steps.
    EXPECT_EQ(reported.size(), 4u);
    EXPECT_EQ(reported.back(), 1.0f);
    gauge.buttonGauge->Click();  // the pointer's pick is clamped too
    EXPECT_EQ(gauge.value, 1.0f);
    gauge.buttonDown->Click();
    EXPECT_EQ(gauge.textValue->Text(), "90%");
    EXPECT_FALSE(gauge.IsEmpty());
    EXPECT_TRUE(OptionUtils::Gauge{}.IsEmpty());
}

TEST_F(OptionUtilsTest, PercentagesRoundHalvesToEven) {
    // The halves below are exact in binary, so they are true ties: 12.5 goes to 12, 37.5 to 38 and
    // 62.5 to 62.
    EXPECT_EQ(OptionUtils::Percent(0.7f), "70%");
    EXPECT_EQ(OptionUtils::Percent(0.125f), "12%");
    EXPECT_EQ(OptionUtils::Percent(0.375f), "38%");
    EXPECT_EQ(OptionUtils::Percent(0.625f), "62%");
    EXPECT_EQ(OptionUtils::Percent(0), "0%");
}

TEST_F(OptionUtilsTest, ASelectLoopsOrStopsAndKeepsItsLabelForAnEmptyText) {
    OptionUtils::Select select;
    select.text = Make<engine::Label>("Text");
    select.buttonDown = Make<Button>("Down");
    select.buttonUp = Make<Button>("Up");
    select.buttonCenter = Make<Button>("Centre");
    std::vector<int> applied;
    // Records the calls as well: one from Setup and one for each click. Index 0 gives the empty
    // text.
    auto label = [&](int i) {
        applied.push_back(i);
        return i == 0 ? std::string() : "#" + std::to_string(i);
    };
    // Starts at 3 in the range -1 to 3 with looping on, so up from 3 leads to -1 and down from -1
    // back to 3. The centre button steps up as well.
    select.Setup(3, -1, 3, true, label);
    EXPECT_EQ(select.text->Text(), "#3");
    select.buttonUp->Click();
    EXPECT_EQ(select.index, -1);
    select.buttonDown->Click();
    EXPECT_EQ(select.index, 3);
    select.buttonCenter->Click();
    select.buttonCenter->Click();  // to 0, whose empty text leaves the label as it was
    EXPECT_EQ(select.index, 0);
    EXPECT_EQ(select.text->Text(), "#-1");
    // Checked before the second select is set up, as that one adds to the same list.
    EXPECT_EQ(applied, (std::vector<int>{3, -1, 3, -1, 0}));

    OptionUtils::Select ends;
    ends.text = Make<engine::Label>("Ends");
    ends.buttonUp = Make<Button>("Up2");
    ends.buttonDown = Make<Button>("Down2");
    ends.Setup(0, 0, 2, false, label);
    EXPECT_EQ(ends.text->Text(), "");  // right after Setup an empty text shows
    ends.buttonDown->Click();
    EXPECT_EQ(ends.index, 0);
    // Without looping the index goes 1, 2 and then stays at 2.
    for (int i = 0; i < 4; ++i) ends.buttonUp->Click();
    EXPECT_EQ(ends.index, 2);
    ends.SetInteractive(false);
    EXPECT_FALSE(ends.buttonUp->interactable());
}

TEST_F(OptionUtilsTest, ASwitchShowsOneOfItsTwoObjects) {
    OptionUtils::OnOff row;
    EXPECT_TRUE(row.IsEmpty());
    row.objOn = Ref<Object>(Object::Create("On"));
    row.objOff = Ref<Object>(Object::Create("Off"));
    row.buttons = {Make<Button>("A"), Make<Button>("B")};
    int clicks = 0;
    // One function serves both buttons, so a click on the second is enough to count.
    row.SetupButtons([&] { ++clicks; });
    row.buttons[1]->Click();
    row.UpdateUI(false);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(row.objOn->ActiveSelf());
    EXPECT_TRUE(row.objOff->ActiveSelf());
    row.UpdateUI(true);
    EXPECT_TRUE(row.objOn->ActiveSelf());
}

}  // namespace
}  // namespace qz::core
