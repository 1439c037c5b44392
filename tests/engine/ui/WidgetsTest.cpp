/*
 * Tests the text field and the recycling grid from device input to result. Key, mouse and text
 * events go into the InputSystem, and the next frame passes them through the input module and
 * EventSystem to the widgets, so the tests step a frame before they check. The grid tests extend
 * the same fixture with a scroll view of 1000 items whose cells are made from one template.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridScroller.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/TextField.h"
#include "tests/engine/text/TestFonts.h"

namespace qz::engine {
namespace {

using input::InputSystem;
using input::Key;

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Shutdown();
        Time::Reset();
        Canvas::SetScreenSize({1920, 1080});
        // The fields and cells built later never set a font, so their labels depend on this
        // default.
        TextContent::SetDefaultFont(text::TestFonts::Body());
        Object& root = Object::Create("EventSystem");
        events = &root.AddComponent<EventSystem>();
        root.AddComponent<PointerInputModule>();
        canvas = &Object::Create("Canvas").AddComponent<Canvas>();
        InputSystem::Main().DeviceConnected(input::Device::Mouse, true);
        InputSystem::Main().DeviceConnected(input::Device::Keyboard, true);
        // Runs one frame with the devices connected before any test sends input.
        Step();
    }
    void TearDown() override {
        // The scene is shut down first, so the default font is not cleared under labels that are
        // still in use.
        FrameLoop::Shutdown();
        TextContent::SetDefaultFont(nullptr);
    }

    static void Step(double seconds = 1.0 / 60) { FrameLoop::RunFrame(seconds); }
    // Press and release each get a frame of their own, so the widgets see the key go down and then
    // up.
    static void Tap(Key key) {
        InputSystem::Main().KeyChanged(key, true);
        Step();
        InputSystem::Main().KeyChanged(key, false);
        Step();
    }
    // Screen pixels are canvas units here (the window is at the reference size, centred at 960, 540).
    static void Click(Vec2 at) {
        InputSystem& in = InputSystem::Main();
        in.MouseMoved(at, {0, 0});
        in.MouseButtonChanged(input::MouseButton::Left, true);
        Step();
        in.MouseButtonChanged(input::MouseButton::Left, false);
        Step();
    }

    // Builds a field from three nested objects: the box with its Image, which takes the click, the
    // text stretched inside it, and the caret. The caret is a child of the text object, so it is
    // placed in the label's own space.
    TextField& MakeField(Vec2 at) {
        Object& o = Object::Create("Field", &canvas->GetObject());
        AddRect(o).Place({0.5f, 0.5f}, {600, 80}, at);
        o.AddComponent<Image>();
        Object& textObject = Object::Create("Text", &o);
        AddRect(textObject).Stretch({10, 5});
        auto& label = textObject.AddComponent<Label>();
        label.SetFontSize(40);
        Object& caretObject = Object::Create("Caret", &textObject);
        AddRect(caretObject);
        auto& field = o.AddComponent<TextField>();
        // The field does not look for its parts by name; label and caret have to be linked here
        // before it is used.
        field.textLabel = Ref<Label>(label);
        field.caret = Ref<Graphic>(caretObject.AddComponent<Image>());
        field.onSubmit.Subscribe(field, [this](const std::string& t) { submitted.push_back(t); });
        return field;
    }

    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
    std::vector<std::string> submitted;
};

TEST_F(WidgetsTest, ATextFieldTakesTypingCompositionAndEditingKeys) {
    TextField& field = MakeField({0, 0});
    Click({960, 540});
    ASSERT_TRUE(field.IsFocused());
    ASSERT_TRUE(InputSystem::Main().TextInput().has_value());  // the input method knows where we are
    InputSystem& in = InputSystem::Main();
    in.TextEntered("abc");
    Step();
    EXPECT_EQ(field.Text(), "abc");
    // Composing shows in place without being the text yet.
    in.TextComposing("にく", 2, 0);
    Step();
    EXPECT_EQ(field.Text(), "abc");
    EXPECT_EQ(field.DisplayText(), "abcにく");
    EXPECT_EQ(field.textLabel->Text(), "abcにく");
    // The composition is cleared before the final text is entered, so the composed characters are
    // replaced and not added to.
    in.TextComposing("", 0, 0);
    in.TextEntered("肉");
    Step();
    EXPECT_EQ(field.Text(), "abc肉");
    Tap(Key::Backspace);  // a whole character, not a byte of it
    EXPECT_EQ(field.Text(), "abc");
    // Two steps left from the end of "abc" put the caret after the "a", which is where the next
    // text goes in.
    Tap(Key::LeftArrow);
    Tap(Key::LeftArrow);
    // The "<" also ends the hex escape. A hex digit straight after \x07 would be read as part of
    // it.
    in.TextEntered("X\x07<b>");  // a bell is dropped; markup stays literal
    Step();
    EXPECT_EQ(field.Text(), "aX<b>bc");
    EXPECT_FALSE(field.textLabel->Settings().richText);
    // Home puts the caret before the first character and Delete removes the one after it, here the
    // "a".
    Tap(Key::Home);
    Tap(Key::Delete);
    EXPECT_EQ(field.Text(), "X<b>bc");
    // The arrows edit while the field has the keys: the selection stays on it.
    EXPECT_EQ(events->Selected(), &field.GetObject());
    Tap(Key::Enter);
    EXPECT_EQ(submitted, (std::vector<std::string>{"X<b>bc"}));
    // Enter submits and also ends editing, which closes the text input with it.
    EXPECT_FALSE(field.IsFocused());
    EXPECT_FALSE(InputSystem::Main().TextInput().has_value());
}

TEST_F(WidgetsTest, ADigitFieldKeepsItsLimitAndEscapeGivesBackTheText) {
    TextField& field = MakeField({0, 0});
    field.contentType = TextField::ContentType::Digits;
    field.characterLimit = 5;
    std::vector<std::string> changes;
    field.onValueChanged.Subscribe(field, [&](const std::string& t) { changes.push_back(t); });
    // This text is there before the click gives the field focus, so it is the one Escape returns
    // to.
    field.SetText("12");
    Click({960, 540});
    InputSystem::Main().TextEntered("3a4567");
    Step();
    // The letter is dropped first, leaving "34567". With "12" in place the limit of 5 has room for
    // three more, so "345" is added and the rest is cut.
    EXPECT_EQ(field.Text(), "12345");
    Tap(Key::Escape);
    EXPECT_EQ(field.Text(), "12");
    EXPECT_FALSE(field.IsFocused());
    // The whole entry reports one change, not one for each character, and the return to "12" on
    // Escape is reported too.
    EXPECT_EQ(changes, (std::vector<std::string>{"12", "12345", "12"}));
    field.SetTextWithoutNotify("9x9");
    // Setting text without a notification still filters it by content type; only the callback is
    // left out.
    EXPECT_EQ(field.Text(), "99");
    EXPECT_EQ(changes.size(), 3u);
}

// Builds the hierarchy a scrolling grid needs: view, masked viewport, content, and a hidden
// template cell. Rows are 170 + 20 = 190 units apart, a number the scroll distances in the tests
// rely on.
class ScrollGridTest : public WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        Object& view = Object::Create("ScrollView", &canvas->GetObject());
        AddRect(view).Place({0.5f, 0.5f}, {900, 600});
        Object& viewport = Object::Create("Viewport", &view);
        AddRect(viewport).Stretch();
        viewport.AddComponent<RectMask>();
        viewport.AddComponent<Image>().color = Colors::Clear;  // catches the pointer between cells
        Object& content = Object::Create("Content", &viewport);
        // Anchor and pivot are both at the top middle, so the content grows downwards from the
        // viewport's top edge. Its height starts at 0 because it depends on the number of items.
        AddRect(content).Place({0.5f, 1}, {900, 0}, {0, 0}, {0.5f, 1});
        scroll = &view.AddComponent<ScrollRect>();
        scroll->content = Ref<RectTransform>(*RectOf(content));
        scroll->viewport = Ref<RectTransform>(*RectOf(viewport));
        // Without inertia the list stops where the drag leaves it, so positions can be checked
        // exactly.
        scroll->inertia = false;

        Object& cell = Object::Create("CellRoot", &view);
        AddRect(cell);
        cell.AddComponent<Image>();
        auto& button = cell.AddComponent<Button>();
        button.onClick.AddPersistentListener([this] { ++clicks; });
        Object& labelObject = Object::Create("Text", &cell);
        AddRect(labelObject).Stretch();
        labelObject.AddComponent<Label>();
        // The template stays inactive, so it is neither drawn nor hit beside the cells made from
        // it.
        cell.SetActive(false);

        grid = &view.AddComponent<GridScroller>();
        grid->cellTemplate = Ref<Object>(cell);
        grid->cellsPerRow = 3;
        grid->cellSize = {260, 170};
        grid->spacing = {20, 20};
        // Runs each time a cell is given an item, also when a used cell gets a new index, so it
        // must set everything that depends on the index. The name "Text" has to match the
        // template's child.
        grid->onBindCell = [this](Object& c, int index) {
            c.FindDeep("Text")->GetComponent<Label>()->SetText(std::to_string(index));
            ++binds;
        };
        // Template, sizes and the bind callback are all set before the count, so they are ready
        // when cells get filled.
        grid->SetItemCount(1000);
        Step();
    }

    // Gives an empty string when the item has no cell at the moment, so a missing cell fails the
    // comparison and does not crash.
    std::string TextOf(int index) const {
        Object* cell = grid->CellFor(index);
        return cell ? cell->FindDeep("Text")->GetComponent<Label>()->Text() : "";
    }

    ScrollRect* scroll = nullptr;
    GridScroller* grid = nullptr;
    int binds = 0, clicks = 0;
};

TEST_F(ScrollGridTest, OnlyTheRowsInViewHaveCellsAndTheyAreReused) {
    // 600 units show three rows and a half; with a row beyond each edge there are at most six.
    size_t cells = grid->CellCount();
    // Rows start at 0, 190, 380 and 570, so four of them touch the 600 units in view: 4 * 3 = 12
    // cells at least, and 6 * 3 = 18 with a spare row on either side.
    EXPECT_LE(cells, 18u);
    EXPECT_GE(cells, 12u);
    EXPECT_EQ(TextOf(0), "0");
    EXPECT_EQ(TextOf(4), "4");
    scroll->SetNormalizedPosition({0, 0});  // the end of the list
    Step();
    EXPECT_EQ(TextOf(999), "999");
    EXPECT_EQ(grid->CellFor(0), nullptr);
    // The same count at both ends of the list shows that cells are reused and do not pile up.
    EXPECT_EQ(grid->CellCount(), cells);
    // The last row holds one item, in the middle.
    Object* last = grid->CellFor(999);
    ASSERT_TRUE(last);
    // 1000 items fill 333 rows of three and leave one over. It is centred at 960, not put in the
    // first column.
    EXPECT_NEAR(last->GetTransform().Position().x, 960, 0.5f);
    int bindsBefore = binds;
    Step();
    EXPECT_EQ(binds, bindsBefore);  // nothing moved, nothing filled again
}

TEST_F(ScrollGridTest, DragAndWheelScrollWithoutClickingAndTheViewFollowsTheSelection) {
    InputSystem& in = InputSystem::Main();
    // A drag that starts on a cell moves the list and clicks nothing.
    in.MouseMoved({960, 300}, {0, 0});
    in.MouseButtonChanged(input::MouseButton::Left, true);
    Step();
    // The pointer moves in small steps with a frame for each, as a real drag would. The total is
    // 20 * 30 = 600 pixels.
    for (int i = 1; i <= 20; ++i) {
        in.MouseMoved({960, 300 + i * 30.0f}, {0, 30});
        Step();
    }
    in.MouseButtonChanged(input::MouseButton::Left, false);
    Step();
    EXPECT_EQ(clicks, 0);
    // 570 units up (the first 30 only start the drag): rows 0 and 1 are gone, the spare above is row 2.
    EXPECT_EQ(grid->CellFor(0), nullptr);
    // 570 units are exactly three rows of 190, so row 3 is at the top and item 6 is the first of
    // the spare row 2.
    EXPECT_EQ(TextOf(6), "6");
    float before = scroll->NormalizedPosition().y;
    in.MouseMoved({960, 540}, {0, 0});
    in.MouseScrolled({0, 2});  // away from the player: back up
    Step();
    // The vertical position is 1 at the top of the list and 0 at its end, so a larger value means
    // it scrolled up.
    EXPECT_GT(scroll->NormalizedPosition().y, before);

    // Moving the selection down row by row keeps it in view, far past the first screen.
    scroll->SetNormalizedPosition({0, 1});
    Step();
    grid->CellFor(1)->GetComponent<Button>()->Select();
    for (int i = 0; i < 10; ++i) {
        events->SendMove(MoveDirection::Down);
        // The frame after each move lets the view follow and give the next row its cells; the next
        // move needs one to land on.
        Step();
    }
    int index = grid->IndexOf(*events->Selected());
    // Ten moves down by three items each: 1 + 10 * 3 = 31. That is row 10, which starts 1900 units
    // down the list.
    EXPECT_EQ(index, 31);
    auto corners = RectOf(*events->Selected())->WorldCorners();
    // Corner 0 is at the bottom and corner 1 at the top, so together they show that the whole cell
    // is in view, give or take half a pixel.
    EXPECT_GE(corners[0].y, 240 - 0.5f);  // the viewport spans 240 to 840
    EXPECT_LE(corners[1].y, 840 + 0.5f);
}

}  // namespace
}  // namespace qz::engine
