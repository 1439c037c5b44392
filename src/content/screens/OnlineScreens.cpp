/*
 * Builds the title's online panels under one canvas and connects them to `Title`, `Online`,
 * `Password` and `AvatarSelectMenu` through references. The password page has to come before the
 * online menu, because the menu's component takes both the page and its `Password`; the menu then
 * gives itself back to `Password` as its parent. The avatar panel depends on neither. Each panel
 * is left inactive, and the password page is moved to the front at the end.
 */
#include "content/screens/OnlineScreens.h"

#include "content/avatars/AvatarContent.h"
#include "content/screens/ScreenKit.h"
#include "content/screens/TitleScenes.h"
#include "engine/core/Assets.h"
#include "engine/text/FontAsset.h"
#include "engine/ui/TextField.h"
#include "online/menu/AvatarSelectMenu.h"
#include "shell/online/Online.h"
#include "shell/online/PanelFit.h"
#include "shell/online/Password.h"
#include "shell/text/TextSetting.h"
#include "shell/title/Title.h"

namespace qz::content::screens {

using namespace engine;

namespace {

// One of the two kinds of table: a heading, a line on what it is, and its three ways in.
struct ModeColumn {
    // Plain pointers to buttons that live on the scene's objects, used only while `AddOnlineMenu`
    // turns them into references.
    Button *quick, *host, *guest;
};

// The two columns differ in heading, hint, quick-entry text and style, while the host and guest
// buttons carry the same texts in both. At x = -350 and 350, cards 660 wide leave 40 between them.
ModeColumn AddModeColumn(Object& panel, const char* name, float x, int heading, int hint, int quick,
                         ButtonStyle style, Color headingColor) {
    Image& card = AddPanel(panel, name, {660, 560}, {x, 10});
    card.color = Colors::Hex(0x140E0C);
    card.outlineWidth = 3;
    card.raycastTarget = false;
    Object& root = card.GetObject();
    AddLabel(root, "Heading_Text", {600, 76}, {0, 215}, 56, heading, "", headingColor);
    AddLabel(root, "Hint_Text", {600, 56}, {0, 150}, 28, hint, "", Palette::Paper).effects.outlineWidth = 0;
    // All three buttons share size and style. Their centres are 115 apart, so a height of 96
    // leaves gaps of 19.
    auto entry = [&](const char* button, float y, int text) {
        return &AddButton(root, button, {540, 96}, {0, y}, text, "", style, 42);
    };
    // The values must follow the field order of `ModeColumn`: quick, host, guest. A swap would
    // still compile, as all three are of one type, and would wire the wrong button.
    return {entry("Button_Quick", 45, quick), entry("Button_Host", -70, OnlineTextId::CreateRoom),
            entry("Button_Guest", -185, OnlineTextId::JoinRoom)};
}

// Connects three components at once: `Online` gets the six entries, `Title` the avatar and exit
// buttons, and `Password` the menu it belongs to. `Online` sits on the full-screen object rather
// than on the panel.
void AddOnlineMenu(Object& canvas, Title& title, Password& password, Object& passwordPanel) {
    // The menu fills the screen, so that its messages stand above the panel rather than over its title.
    Object& menu = AddRoot(canvas, "Menu_Online", {1920, 1080});
    RectOf(menu)->Stretch();
    Image& panel = AddPanel(menu, "Panel", {1480, 860}, {0, -70});
    Object& root = panel.GetObject();
    root.AddComponent<PanelFit>();
    AddLabel(root, "Title_Text", {800, 90}, {0, 355}, 64, OnlineTextId::Online, "", Palette::Gold);
    ModeColumn battle =
        AddModeColumn(root, "Column_Versus", -350, OnlineTextId::Versus, OnlineTextId::VersusHint,
                      OnlineTextId::QuickMatch, ButtonStyle::Vermilion, Palette::Gold);
    ModeColumn free = AddModeColumn(root, "Column_Together", 350, OnlineTextId::GrillTogether,
                                    OnlineTextId::GrillTogetherHint, OnlineTextId::QuickJoin,
                                    ButtonStyle::Gold, Palette::Gold);
    auto& online = menu.AddComponent<Online>();
    Online::UIParam& ui = online.uiParam;
    // The versus column fills the quick-match and friend-match fields, the together column the
    // free-multi ones.
    ui.buttonQuickMatch = Ref<Button>(*battle.quick);
    ui.buttonFriendMatch_Host = Ref<Button>(*battle.host);
    ui.buttonFriendMatch_Client = Ref<Button>(*battle.guest);
    ui.buttonFreeMulti_Quick = Ref<Button>(*free.quick);
    ui.buttonFreeMulti_Host = Ref<Button>(*free.host);
    ui.buttonFreeMulti_Client = Ref<Button>(*free.guest);
    ui.objPassword = Ref<Object>(passwordPanel);
    ui.password = Ref<Password>(password);
    // This button and the exit go to the title's parameters, not to `Online`, although they stand
    // in the same panel.
    title.uiParam.buttonAvatar =
        Ref<Button>(AddButton(root, "Button_Avatar", {380, 86}, {-210, -345}, OnlineTextId::ChooseAvatar, "",
                              ButtonStyle::Lacquer, 38));
    title.uiParam.buttonExitOnline = Ref<Button>(
        AddButton(root, "Button_Exit", {380, 86}, {210, -345}, TextId::Back, "", ButtonStyle::Paper, 38));
    title.uiParam.objOnline = Ref<Object>(menu);
    // Set here because the password page is built before the menu exists.
    password.uiParam.objParent = Ref<Object>(menu);
    menu.SetActive(false);
}

// The guest's five digits: a title in the letter-spaced face, the prompt, one wide field.
Object& AddPasswordPanel(Object& canvas, Password*& component) {
    // The component sits on the full-screen page, not on the card, so the function returns the
    // page and passes the component out through `component`, which is set on every call.
    Object& page = AddRoot(canvas, "Menu_Password", {1920, 1080});
    RectOf(page)->Stretch();
    // A plain shade, without the `OnClickBG` that `AddBackShade` would add.
    AddShade(page);
    Image& card = AddPanel(page, "Card", {1000, 660}, {0, 0});
    Object& root = card.GetObject();
    root.AddComponent<PanelFit>();
    auto& password = page.AddComponent<Password>();
    Password::UIParam& ui = password.uiParam;
    // With id 0 no `UICommonText` is attached, so the literal title stands.
    Label& heading =
        AddLabel(root, "Title_Text", {860, 100}, {0, 230}, 72, 0, Password::TitleFriendMatch, Palette::Gold);
    heading.effects.outlineWidth = 0.18f;
    heading.effects.outlineColor = Palette::Lacquer;
    // If the face cannot be loaded, the heading keeps the body font that `AddLabel` gave it.
    if (auto asset = Assets::LoadNow(TextSetting::ALPHAMERIC_FONT_NAME_SDF).Result<text::FontAsset>())
        heading.SetFont(asset->font);
    ui.textTitle = Ref<Label>(heading);
    AddLabel(root, "Prompt_Text", {860, 60}, {0, 135}, 34, OnlineTextId::AskTheHost, "", Palette::Paper);

    Image& field = AddPaper(root, "InputField", {520, 120}, {0, 20});
    // The text field sits on the paper itself and uses it as its target graphic; the typed text,
    // the placeholder and the caret are children of that paper.
    auto& input = field.GetObject().AddComponent<TextField>();
    input.targetGraphic = Ref<Graphic>(field);
    Label& typed = AddLabel(field.GetObject(), "Text", {460, 100}, {0, 0}, 80, 0, "", Palette::Ink);
    typed.effects.outlineWidth = 0;
    // `AddLabel` would let the text shrink to 45 percent, here 36. A fixed 80 keeps the digits at
    // the height of the caret, and without wrapping they stay on one line.
    typed.SetAutoSize(false, 80, 80);
    typed.SetWrap(false);
    input.textLabel = Ref<Label>(typed);
    // Five dashes, one for each digit, in a box of the same size and place as the typed text.
    Label& hint =
        AddLabel(field.GetObject(), "Placeholder", {460, 100}, {0, 0}, 80, 0, "-----", Palette::Muted);
    hint.effects.outlineWidth = 0;
    input.placeholder = Ref<Label>(hint);
    // The panel's default outline of 6 and radius of 36 are far too large for a bar 4 wide, so
    // both are set to 0. It takes no hits, leaving them to the field beneath.
    Image& caret = AddPanel(field.GetObject(), "Caret", {4, 80}, {0, 0});
    caret.color = Palette::Ink;
    caret.outlineWidth = 0;
    caret.cornerRadius = 0;
    caret.raycastTarget = false;
    input.caret = Ref<Graphic>(caret);
    ui.inputField = Ref<TextField>(input);

    ui.buttonEnter = Ref<Button>(AddButton(root, "Button_Enter", {340, 92}, {-190, -230},
                                           OnlineTextId::JoinRoom, "", ButtonStyle::Vermilion, 40));
    ui.buttonExit = Ref<Button>(
        AddButton(root, "Button_Exit", {340, 92}, {190, -230}, TextId::Back, "", ButtonStyle::Paper, 40));
    component = &password;
    page.SetActive(false);
    return page;
}

// One avatar in the grid: its name on a dark card, a gold frame while it is the chosen one.
avatar::AvatarSelectCell& AddAvatarCell(Object& parent) {
    // Makes the template that the avatar menu copies for its grid. The parts a copy has to change
    // are all handed to `AvatarSelectCell` as references.
    Image& face = AddPanel(parent, "AvatarCell", avatar::AvatarSelectMenu::CellSize, {0, 0});
    face.color = Colors::Hex(0x3A2820);
    face.outlineColor = Palette::Muted;
    face.outlineWidth = 4;
    face.cornerRadius = 24;
    Object& root = face.GetObject();
    auto& cell = root.AddComponent<avatar::AvatarSelectCell>();
    auto& button = root.AddComponent<Button>();
    button.targetGraphic = Ref<Graphic>(face);
    // This button is not made by `AddButton`, so the pad tag and the tints have to be set by hand.
    MarkPadTarget(button);
    button.tints.highlighted = Colors::Hex(0xFFE9C8);
    button.tints.pressed = Colors::Hex(0xB8A090);
    button.tints.selected = Colors::Hex(0xFFE9C8);
    cell.button = Ref<Button>(button);
    Object& picture = AddRoot(root, "Thumbnail", {120, 90}, {0, 25});
    auto& thumbnail = picture.AddComponent<Image>();
    thumbnail.raycastTarget = false;
    cell.imageThumbnail = Ref<Image>(thumbnail);
    // The name's box spans y = 27 to -43 and the picture's 70 to -20. They overlap, so the name is
    // added later to lie in front.
    cell.textName = Ref<Label>(AddLabel(root, "Name_Text", {230, 70}, {0, -8}, 40, 0, " ", Palette::Paper));
    // The frame is 8 larger than the cell, 4 on each side, and its radius of 28 is the cell's 24
    // plus those 4, so the corners run parallel. The fill is fully transparent, and with no hits
    // of its own the frame does not keep presses from the button.
    Image& mark = AddPanel(root, "Selected", avatar::AvatarSelectMenu::CellSize + Vec2(8, 8), {0, 0});
    mark.color = Vec4(0, 0, 0, 0);
    mark.outlineColor = Palette::Gold;
    mark.outlineWidth = 8;
    mark.cornerRadius = 28;
    mark.raycastTarget = false;
    // A child of the mark, so it appears and disappears with the frame. The radius is half the
    // side, which makes it a circle.
    Image& ribbon = AddPanel(mark.GetObject(), "Ribbon", {56, 56}, {-100, 54});
    ribbon.color = Palette::Vermilion;
    ribbon.cornerRadius = 28;
    ribbon.outlineWidth = 3;
    ribbon.raycastTarget = false;
    AddLabel(ribbon.GetObject(), "Text", {48, 48}, {0, 0}, 32, 0, "★", Palette::Gold);
    cell.objSelectedMark = Ref<Object>(mark.GetObject());
    // A child of the cell rather than of the mark, so the badge can show whether or not the avatar
    // is chosen.
    Image& badge = AddPanel(root, "ModBadge", {80, 36}, {80, 58});
    badge.color = Palette::Gold;
    badge.cornerRadius = 18;
    badge.outlineWidth = 0;
    badge.raycastTarget = false;
    AddLabel(badge.GetObject(), "Text", {70, 30}, {0, 0}, 22, 0, "MOD", Palette::Ink).effects.outlineWidth =
        0;
    cell.objModBadge = Ref<Object>(badge.GetObject());
    // The grid's cells are copies, and the font keepers do not copy: the cell sets its own font as it fills.
    for (Label* label : root.GetComponentsInChildren<Label>(true)) {
        // Removed at once, before any copy can be taken. The labels here all use id 0 and so have
        // no `UICommonText`; the second check covers a label that is given an id.
        if (auto* keeper = label->GetObject().GetComponent<TextSetting>()) Object::DestroyImmediate(*keeper);
        if (auto* text = label->GetObject().GetComponent<UICommonText>()) Object::DestroyImmediate(*text);
    }
    return cell;
}

// The avatar choice: the grid on the left, the turning preview on the right.
void AddAvatarPanel(Object& canvas, Title& title) {
    Image& panel = AddPanel(canvas, "Menu_Avatar", {1500, 880}, {0, -70});
    Object& root = panel.GetObject();
    root.AddComponent<PanelFit>();
    AddLabel(root, "Title_Text", {900, 90}, {0, 375}, 60, OnlineTextId::AvatarSettings, "", Palette::Gold);
    // `AddPanel` has no parameter for the pivot, so the backing is placed again with its pivot on
    // the right edge. It is 16 larger than the preview and moved 8 to the right, which leaves a
    // rim of 8 all round a preview hung the same way.
    Image& stage = AddPanel(root, "PreviewBacking", avatar::AvatarSelectMenu::PreviewSize + Vec2(16, 16),
                            {0, 0}, {1, 0.5f});
    RectOf(stage.GetObject())
        ->Place({1, 0.5f}, avatar::AvatarSelectMenu::PreviewSize + Vec2(16, 16),
                avatar::AvatarSelectMenu::PreviewAnchoredPosition + Vec2(8, 0), {1, 0.5f});
    stage.color = Colors::Hex(0x3A2820);
    stage.outlineWidth = 3;
    stage.raycastTarget = false;
    Object& list = AddRoot(root, "Avatar_List", {860, 620}, {-250, 0});
    // The holder is switched off rather than the cell. The template stays hidden, while a copy
    // placed under the list is not inactive on the holder's account.
    Object& templates = AddRoot(root, "Templates", {10, 10});
    avatar::AvatarSelectCell& cell = AddAvatarCell(templates);
    templates.SetActive(false);

    auto& menu = root.AddComponent<avatar::AvatarSelectMenu>();
    menu.catalog = BuiltInAvatarCatalog();
    menu.content = Ref<Object>(list);
    menu.cellTemplate = Ref<avatar::AvatarSelectCell>(cell);
    // The title holds the menu as an `AvatarMenuHook`, so its parameters do not name the concrete
    // menu type.
    title.uiParam.menuAvatar = Ref<AvatarMenuHook>(menu);
    title.uiParam.buttonExitAvatar = Ref<Button>(
        AddButton(root, "Btn_Avatar_Exit", {340, 86}, {500, -392}, TextId::Back, "", ButtonStyle::Paper, 38));
    title.uiParam.objAvatar = Ref<Object>(root);
    root.SetActive(false);
}

}  // namespace

// Calls the builders in the order their references need; `canvas` becomes the parent of all three
// panels.
void AddOnlineScreens(Object& canvas, Title& title) {
    AddAvatarPanel(canvas, title);
    // Filled in by `AddPasswordPanel`, which must therefore run before the pointer is dereferenced
    // for the menu.
    Password* password = nullptr;
    Object& passwordPanel = AddPasswordPanel(canvas, password);
    title.uiParam.objPassword = Ref<Object>(passwordPanel);
    AddOnlineMenu(canvas, title, *password, passwordPanel);
    // The entry sits over the menu it came from.
    passwordPanel.SetAsLastSibling();
}

}  // namespace qz::content::screens
