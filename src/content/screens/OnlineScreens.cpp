#include "content/screens/OnlineScreens.h"

#include "content/screens/ScreenKit.h"
#include "content/screens/TitleScenes.h"
#include "engine/core/Assets.h"
#include "engine/text/FontAsset.h"
#include "engine/ui/TextField.h"
#include "shell/online/Online.h"
#include "shell/online/Password.h"
#include "shell/text/TextSetting.h"
#include "shell/title/Title.h"

namespace qz::content::screens {

using namespace engine;

namespace {

// One of the two kinds of table: a heading, a line on what it is, and its three ways in.
struct ModeColumn {
    Button *quick, *host, *guest;
};

ModeColumn AddModeColumn(Object& panel, const char* name, float x, int heading, int hint, ButtonStyle style,
                         Color headingColor) {
    Image& card = AddPanel(panel, name, {660, 560}, {x, 10});
    card.color = Colors::Hex(0x140E0C);
    card.outlineWidth = 3;
    card.raycastTarget = false;
    Object& root = card.GetObject();
    AddLabel(root, "Heading_Text", {600, 76}, {0, 215}, 56, heading, "", headingColor);
    AddLabel(root, "Hint_Text", {600, 56}, {0, 150}, 28, hint, "", Palette::Paper).effects.outlineWidth = 0;
    auto entry = [&](const char* button, float y, int text) {
        return &AddButton(root, button, {540, 96}, {0, y}, text, "", style, 42);
    };
    return {entry("Button_Quick", 45, OnlineTextId::QuickMatch),
            entry("Button_Host", -70, OnlineTextId::CreateRoom),
            entry("Button_Guest", -185, OnlineTextId::JoinRoom)};
}

void AddOnlineMenu(Object& canvas, Title& title, Password& password, Object& passwordPanel) {
    Image& panel = AddPanel(canvas, "Menu_Online", {1480, 880}, {0, -40});
    Object& root = panel.GetObject();
    AddLabel(root, "Title_Text", {800, 90}, {0, 365}, 64, OnlineTextId::Online, "", Palette::Gold);
    ModeColumn battle = AddModeColumn(root, "Column_Versus", -350, OnlineTextId::Versus,
                                      OnlineTextId::VersusHint, ButtonStyle::Vermilion, Palette::Gold);
    ModeColumn free = AddModeColumn(root, "Column_Together", 350, OnlineTextId::GrillTogether,
                                    OnlineTextId::GrillTogetherHint, ButtonStyle::Gold, Palette::Gold);
    auto& online = root.AddComponent<Online>();
    Online::UIParam& ui = online.uiParam;
    ui.buttonQuickMatch = Ref<Button>(*battle.quick);
    ui.buttonFriendMatch_Host = Ref<Button>(*battle.host);
    ui.buttonFriendMatch_Client = Ref<Button>(*battle.guest);
    ui.buttonFreeMulti_Quick = Ref<Button>(*free.quick);
    ui.buttonFreeMulti_Host = Ref<Button>(*free.host);
    ui.buttonFreeMulti_Client = Ref<Button>(*free.guest);
    ui.objPassword = Ref<Object>(passwordPanel);
    ui.password = Ref<Password>(password);
    title.uiParam.buttonAvatar =
        Ref<Button>(AddButton(root, "Button_Avatar", {380, 86}, {-210, -360}, OnlineTextId::ChooseAvatar, "",
                              ButtonStyle::Lacquer, 38));
    title.uiParam.buttonExitOnline = Ref<Button>(
        AddButton(root, "Button_Exit", {380, 86}, {210, -360}, TextId::Back, "", ButtonStyle::Paper, 38));
    title.uiParam.objOnline = Ref<Object>(root);
    password.uiParam.objParent = Ref<Object>(root);
    root.SetActive(false);
}

// The guest's five digits: a title in the letter-spaced face, the prompt, one wide field.
Object& AddPasswordPanel(Object& canvas, Password*& component) {
    Object& page = AddRoot(canvas, "Menu_Password", {1920, 1080});
    RectOf(page)->Stretch();
    AddShade(page);
    Image& card = AddPanel(page, "Card", {1000, 660}, {0, 0});
    Object& root = card.GetObject();
    auto& password = page.AddComponent<Password>();
    Password::UIParam& ui = password.uiParam;
    Label& heading =
        AddLabel(root, "Title_Text", {860, 100}, {0, 230}, 72, 0, Password::TitleFriendMatch, Palette::Gold);
    heading.effects.outlineWidth = 0.18f;
    heading.effects.outlineColor = Palette::Lacquer;
    if (auto asset = Assets::LoadNow(TextSetting::ALPHAMERIC_FONT_NAME_SDF).Result<text::FontAsset>())
        heading.SetFont(asset->font);
    ui.textTitle = Ref<Label>(heading);
    AddLabel(root, "Prompt_Text", {860, 60}, {0, 135}, 34, OnlineTextId::RoomPrompt, "", Palette::Paper);

    Image& field = AddPaper(root, "InputField", {520, 120}, {0, 20});
    auto& input = field.GetObject().AddComponent<TextField>();
    input.targetGraphic = Ref<Graphic>(field);
    Label& typed = AddLabel(field.GetObject(), "Text", {460, 100}, {0, 0}, 80, 0, "", Palette::Ink);
    typed.effects.outlineWidth = 0;
    typed.SetAutoSize(false, 80, 80);
    typed.SetWrap(false);
    input.textLabel = Ref<Label>(typed);
    Label& hint =
        AddLabel(field.GetObject(), "Placeholder", {460, 100}, {0, 0}, 80, 0, "-----", Palette::Muted);
    hint.effects.outlineWidth = 0;
    input.placeholder = Ref<Label>(hint);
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

}  // namespace

void AddOnlineScreens(Object& canvas, Title& title) {
    Password* password = nullptr;
    Object& passwordPanel = AddPasswordPanel(canvas, password);
    title.uiParam.objPassword = Ref<Object>(passwordPanel);
    AddOnlineMenu(canvas, title, *password, passwordPanel);
    // The entry sits over the menu it came from.
    passwordPanel.SetAsLastSibling();
}

}  // namespace qz::content::screens
