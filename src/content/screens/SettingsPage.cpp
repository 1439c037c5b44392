/*
 * Builds the settings page as a tree of objects and hands references to its working parts to a
 * Settings component through uiParam; no behaviour is wired here. Each row helper starts from the
 * local AddRow, which places a strip by its index, and then sets arrows and a value on it at fixed
 * distances from the row's centre. AddSettingsPage makes the part shared by both menus first and
 * returns early for the pause menu; the title's page goes on to the name field and the deletion
 * dialog. Either way the page is returned inactive, so whoever opens it must activate it.
 */
#include "content/screens/SettingsPage.h"

#include "content/screens/ScreenKit.h"
#include "engine/ui/TextField.h"
#include "shell/menus/Settings.h"

namespace qz::content::screens {

using namespace engine;

namespace {

constexpr int TextIdOn = 615, TextIdOff = 616, TextIdFullScreen = 617, TextIdDeleteQuestion = 613;
constexpr int TextIdDelete = 618;
constexpr Vec2 RowSize{1240, 88};

// The index alone sets the height: row 0 lies at 350 and row 7 at 350 - 700 = -350, so the eight
// rows are centred in Menu_Root. Inside this namespace the plain name means this function, which
// is why the kit's AddRow is called with its namespace.
Object& AddRow(Object& root, const char* name, int index, int captionId) {
    Image& row = screens::AddRow(root, name, RowSize, {0, 350 - 100.0f * static_cast<float>(index)});
    // The strip takes no pointer hits, which leaves them to the widgets lying on it.
    row.raycastTarget = false;
    Label& caption =
        AddLabel(row.GetObject(), "Text", {520, 70}, {-330, 0}, 38, captionId, "", Palette::Paper);
    caption.SetAlignment(text::HorizontalAlign::Left, text::VerticalAlign::Middle);
    return row.GetObject();
}

// `up` chooses only the glyph. The text id is 0 so that the glyph itself is shown instead of a
// common text.
Button& Arrow(Object& row, const char* name, float x, bool up) {
    return AddButton(row, name, {80, 70}, {x, 0}, 0, up ? "▶" : "◀", ButtonStyle::Vermilion, 34);
}

core::OptionUtils::OnOff AddOnOff(Object& root, const char* name, int index, int captionId) {
    Object& row = AddRow(root, name, index, captionId);
    core::OptionUtils::OnOff widget;
    // The order in the list matters to its reader: index 0 is the left arrow, index 1 the right
    // one.
    widget.buttons.push_back(Ref<Button>(Arrow(row, "Down_Button", 180, false)));
    widget.buttons.push_back(Ref<Button>(Arrow(row, "Up_Button", 520, true)));
    // Both words share one rectangle between the arrows and both are left active here, so the
    // widget's owner has to show one and hide the other.
    Label& on = AddLabel(row, "On_Text", {240, 70}, {350, 0}, 40, TextIdOn, "", Palette::Gold);
    Label& off = AddLabel(row, "Off_Text", {240, 70}, {350, 0}, 40, TextIdOff, "", Palette::Muted);
    widget.objOn = Ref<Object>(on.GetObject());
    widget.objOff = Ref<Object>(off.GetObject());
    return widget;
}

core::OptionUtils::Select AddSelect(Object& root, const char* name, int index, int captionId) {
    Object& row = AddRow(root, name, index, captionId);
    core::OptionUtils::Select widget;
    widget.buttonDown = Ref<Button>(Arrow(row, "Down_Button", 180, false));
    widget.buttonUp = Ref<Button>(Arrow(row, "Up_Button", 520, true));
    // Starts empty; the value is written by whoever holds the widget.
    widget.text = Ref<Label>(AddLabel(row, "Value_Text", {240, 70}, {350, 0}, 38, 0, "", Palette::Gold));
    return widget;
}

core::OptionUtils::Gauge AddGauge(Object& root, const char* name, int index, int captionId) {
    Object& row = AddRow(root, name, index, captionId);
    core::OptionUtils::Gauge widget;
    widget.buttonDown = Ref<Button>(Arrow(row, "Down_Button", 180, false));
    widget.buttonUp = Ref<Button>(Arrow(row, "Up_Button", 520, true));
    // The track spans x 220 to 420 (320 ± 100). It begins where the left arrow ends (180 + 40 =
    // 220) and stops 60 short of the right one, which starts at 480.
    Image& track = AddPanel(row, "Gauge_Track", {200, 34}, {320, 0});
    track.color = Colors::Hex(0x3A2820);
    track.cornerRadius = 17;
    track.outlineWidth = 3;
    // The button is put straight on the track instead of through AddButton, so it has no label and
    // its target graphic must be set by hand.
    auto& hit = track.GetObject().AddComponent<Button>();
    hit.targetGraphic = Ref<Graphic>(track);
    // The fill is a child of the track with the same size and centre, so a full gauge covers the
    // track exactly. A change to the track's size or corner radius has to be made here too.
    Image& fill = AddPanel(track.GetObject(), "Gauge_Fill", {200, 34}, {0, 0});
    fill.color = Palette::Vermilion;
    fill.outlineWidth = 0;
    fill.cornerRadius = 17;
    fill.type = Image::Type::Filled;
    // The fill lies over the track, so it must let the pointer through to the graphic that carries
    // the button.
    fill.raycastTarget = false;
    widget.gauge = Ref<Image>(fill);
    widget.gaugeRect = Ref<RectTransform>(*RectOf(track.GetObject()));
    widget.buttonGauge = Ref<Button>(hit);
    // The number stands left of the left arrow, from x -70 to 30, since the track takes the place
    // between the arrows that the other kinds of row use for their value.
    widget.textValue = Ref<Label>(AddLabel(row, "Value_Text", {100, 60}, {-20, 0}, 34, 0, "", Palette::Gold));
    return widget;
}

}  // namespace

SettingsPage AddSettingsPage(Object& canvas, bool onTitle) {
    SettingsPage made;
    Object& root = AddRoot(canvas, onTitle ? "Menu_GameSettings" : "Menu_GameSettings_Pause", {1400, 1060});
    made.page = &root;
    // A dimmed room behind the lacquer card.
    Image& bg = AddBackShade(root, "Bg");
    // The shade covers only its parent, which is 1400 x 1060 here, so it is enlarged past the 1920
    // x 1080 canvas to dim everything around the card.
    RectOf(bg.GetObject())->Place({0.5f, 0.5f}, {4000, 3000});
    AddPanel(root, "Frame", {1400, 1060}).raycastTarget = false;
    AddLabel(root, "Title_Text", {700, 70}, {0, 480}, 54, 102, "", Palette::Gold);
    auto& settings = root.AddComponent<Settings>();
    made.settings = &settings;
    Settings::UIParam& ui = settings.uiParam;

    Object& menu = AddRoot(root, "Menu_Root", {1240, 800}, {0, -20});
    // The third argument is the row's place from the top. The indices must stay distinct and
    // without gaps, or rows overlap or leave a hole.
    ui.language = AddSelect(menu, "Select_Language", 0, 300);
    ui.soundVolume = AddGauge(menu, "Gauge_Volume", 1, 301);
    ui.fullscreen = AddOnOff(menu, "OnOff_FullScreen", 2, TextIdFullScreen);
    ui.eatSound = AddOnOff(menu, "OnOff_EatSound", 3, 302);
    ui.freeModeText = AddOnOff(menu, "OnOff_FreeModeText", 4, 304);
    ui.freeModeNotBurn = AddOnOff(menu, "OnOff_FreeModeNotBurn", 5, 303);
    ui.targetFramerate = AddSelect(menu, "Select_FrameRate", 6, 305);
    ui.vSync = AddOnOff(menu, "OnOff_VSync", 7, 306);

    Button& close = AddButton(root, "Button_Close", {300, 70}, {0, -480}, 309, "", ButtonStyle::Paper, 34);
    ui.buttonExit = Ref<Button>(close);
    made.close = &close;
    // The pause menu's page ends here: its name field and deletion references in uiParam are left
    // unset and deleteMenu stays null, so code serving both pages must not count on them.
    if (!onTitle) {
        root.SetActive(false);
        return made;
    }

    // The player's name, and the way to the deletion of all data.
    Label& nameCaption = AddLabel(root, "Name_Text", {300, 60}, {-470, 400}, 34, 307, "", Palette::Paper);
    (void)nameCaption;
    Image& field = AddPaper(root, "InputField_Name", {460, 70}, {-80, 400});
    auto& input = field.GetObject().AddComponent<TextField>();
    input.targetGraphic = Ref<Graphic>(field);
    Label& typed = AddLabel(field.GetObject(), "Text", {420, 56}, {0, 0}, 34, 0, "", Palette::Ink);
    typed.effects.outlineWidth = 0;
    // The text keeps its size of 34 on a single line while it is typed, where AddLabel's default
    // would shrink it to fit.
    typed.SetAutoSize(false, 34, 34);
    typed.SetWrap(false);
    input.textLabel = Ref<Label>(typed);
    Image& caret = AddPanel(field.GetObject(), "Caret", {3, 44}, {0, 0});
    caret.color = Palette::Ink;
    caret.outlineWidth = 0;
    caret.cornerRadius = 0;
    caret.raycastTarget = false;
    input.caret = Ref<Graphic>(caret);
    input.characterLimit = 24;
    ui.inputFieldName = Ref<TextField>(input);
    ui.buttonSaveDeleteOpen = Ref<Button>(
        AddButton(root, "Button_SaveDelete", {300, 70}, {470, 400}, 308, "", ButtonStyle::Lacquer, 32));

    // The deletion's own dialog; its result replaces the question.
    Object& dialog = AddRoot(canvas, "Menu_SaveDelete", {1920, 1080});
    // The dialog is a child of the canvas, not of the page, so hiding the page does not hide it;
    // it has to be closed on its own.
    RectOf(dialog)->Stretch();
    AddShade(dialog);
    Image& card = AddPaper(dialog, "Card", {900, 480}, {0, 0});
    AddLabel(card.GetObject(), "Question_Text", {780, 200}, {0, 90}, 46, TextIdDeleteQuestion, "",
             Palette::Ink)
        .effects.outlineWidth = 0;
    ui.buttonSaveDelete = Ref<Button>(AddButton(card.GetObject(), "Button_Delete", {320, 86}, {-180, -130},
                                                TextIdDelete, "", ButtonStyle::Vermilion, 38));
    ui.buttonSaveDeleteExit = Ref<Button>(AddButton(card.GetObject(), "Button_Close", {320, 86}, {180, -130},
                                                    309, "", ButtonStyle::Lacquer, 38));
    // Same size and position as the question, so that showing this sheet covers it while the two
    // buttons below stay in view.
    Image& result = AddPaper(card.GetObject(), "Result", {780, 200}, {0, 90});
    result.outlineWidth = 0;
    Label& resultText =
        AddLabel(result.GetObject(), "Text", {740, 180}, {0, 0}, 44, 0, "", Palette::Vermilion);
    resultText.effects.outlineWidth = 0;
    ui.objSaveDeleteMenu = Ref<Object>(dialog);
    ui.objSaveDeleteSuccess = Ref<Object>(result.GetObject());
    ui.textSaveDeleteResult = Ref<Label>(resultText);
    made.deleteMenu = &dialog;
    // The result is hidden separately from the dialog, so that the dialog's first opening shows
    // the question.
    result.GetObject().SetActive(false);
    dialog.SetActive(false);
    root.SetActive(false);
    return made;
}

}  // namespace qz::content::screens
