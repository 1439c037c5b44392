/*
 * Builds the splash scene and the title scene in code. The title scene puts a canvas over the live
 * table and adds a Title component to the main menu early, because the builders that follow
 * receive it and store references to their buttons, labels and panels in its uiParam. The
 * challenge, ranking, settings and quit panels start inactive, leaving Title to open them through
 * those references. The supporters' wall stands in the room itself rather than on the canvas, and
 * an animator on the camera carries the view to it and back.
 */
#include "content/screens/TitleScenes.h"

#include <array>

#include "content/Models.h"
#include "content/screens/CollectionScreens.h"
#include "content/screens/OnlineScreens.h"
#include "content/screens/RankingRows.h"
#include "content/screens/ScreenKit.h"
#include "content/screens/SettingsPage.h"
#include "content/table/TableScenery.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/text/FontAsset.h"
#include "engine/ui/Canvas.h"
#include "shell/text/TextSetting.h"
#include "shell/title/Logo.h"
#include "shell/title/ScoreBoard.h"
#include "shell/title/SignWall.h"
#include "shell/title/Title.h"
#include "shell/title/UnlockButton.h"

namespace qz::content::screens {

using namespace engine;

namespace {

Button& MenuButton(Object& parent, const char* name, float y, int textId,
                   ButtonStyle style = ButtonStyle::Vermilion) {
    return AddButton(parent, name, {560, 96}, {0, y}, textId, "", style, 46);
}

// A challenge mode's entry, and over the locked ones a cover that buys the mode.
Button& ChallengeEntry(Object& column, Title& title, const char* name, float y, int textId,
                       UnlockFlags lock) {
    // A mode without a lock returns as a plain button and adds nothing to the title's list of
    // unlock buttons.
    Button& button = AddButton(column, name, {640, 100}, {0, y}, textId, "", ButtonStyle::Vermilion, 46);
    if (lock == UnlockFlags::None) return button;
    // The name keeps to the middle, clear of the price and the way to pay it.
    if (Label* name = ButtonLabel(button)) RectOf(name->GetObject())->Place({0.5f, 0.5f}, {300, 80}, {-5, 0});
    // The cover is a child of the mode's button and has its full size, so the two sizes must be
    // changed together.
    Image& cover = AddPanel(button.GetObject(), "Unlock", {640, 100}, {0, 0});
    cover.cornerRadius = 44;
    // Without the panel's picture the cover is one even, half-clear colour.
    cover.sprite = {};
    cover.color = Colors::Hex(0x140E0C, 0.62f);  // the mode's name shows through, dimmed
    auto& unlock = cover.GetObject().AddComponent<UnlockButton>();
    unlock.unlockFlags = lock;
    // The mode's name stays readable in the middle; the price and the way to pay it sit at the ends.
    Label& price = AddLabel(cover.GetObject(), "Price_Text", {130, 70}, {-240, 0}, 40, 0, "", Palette::Gold);
    // The three parts do not meet: the price spans x -305 to -175, the name -155 to 145 and this
    // button 162 to 312, inside the cover's half width of 320.
    Button& buy = AddButton(cover.GetObject(), "Button_Unlock", {150, 76}, {237, 0}, TextId::Unlock, "",
                            ButtonStyle::Gold, 32);
    unlock.uiParam.button = Ref<Button>(buy);
    unlock.uiParam.textPrice = Ref<Label>(price);
    // The list is filled in the order of the calls, so BuildTitle's sequence of locked modes
    // decides each one's index.
    title.uiParam.unlockButtons.push_back(Ref<UnlockButton>(unlock));
    return button;
}

// The leaderboards: a tab per mode, around me or the top, the three periods side by side.
void AddRankingPanel(Object& canvas, Title& title) {
    // The ScoreBoard sits on the panel itself and receives the tabs, columns and texts; the title
    // gets just the panel and its exit button.
    Image& panel = AddPanel(canvas, "Menu_Ranking", {1840, 1040}, {0, 0});
    Object& root = panel.GetObject();
    auto& board = root.AddComponent<ScoreBoard>();
    ScoreBoard::UIParam& ui = board.uiParam;
    // Each pair ties a field of the board's parameters to its tab's text, so one loop can both
    // make the tabs and store them. The array's order is the order on screen from left to right.
    const std::array<std::pair<Ref<Button> ScoreBoard::UIParam::*, int>, 6> tabs{{
        {&ScoreBoard::UIParam::buttonScoreAttack, 150},
        {&ScoreBoard::UIParam::buttonTimeAttack, 151},
        {&ScoreBoard::UIParam::buttonCombo, 152},
        {&ScoreBoard::UIParam::buttonGrillMaster, 153},
        {&ScoreBoard::UIParam::buttonBestFriend, 154},
        {&ScoreBoard::UIParam::buttonMeatPoint, TextId::MeatPoints},
    }};
    for (size_t i = 0; i < tabs.size(); ++i) {
        // Six tabs 280 wide at steps of 290 leave gaps of 10 and run from -725 to -725 + 5 * 290 =
        // 725, centred on the panel. Another tab would need a new start and step.
        Button& tab =
            AddTab(root, "Tab", {280, 76}, {-725 + 290.0f * static_cast<float>(i), 450}, tabs[i].second);
        // The member pointer is applied last: `tabs[i].first` is found first, and then that field
        // of `ui` is assigned.
        ui.*tabs[i].first = Ref<Button>(tab);
    }
    // Not interactable is how a tab shows that it is chosen, so the panel starts with Score Attack
    // marked.
    ui.buttonScoreAttack->SetInteractable(false);
    ui.buttonAround = Ref<Button>(
        AddButton(root, "Button_Around", {220, 66}, {-780, 360}, 408, "", ButtonStyle::Paper, 30));
    ui.buttonTop =
        Ref<Button>(AddButton(root, "Button_Top", {220, 66}, {-550, 360}, 409, "", ButtonStyle::Paper, 30));
    // Marks the view around the player as the one chosen at the start, in the same way as the tab
    // above.
    ui.buttonAround->SetInteractable(false);
    ui.textHighScoreCap =
        Ref<Label>(AddLabel(root, "HighScoreCap_Text", {260, 60}, {-250, 360}, 34, 402, "", Palette::Paper));
    ui.textHighScore =
        Ref<Label>(AddLabel(root, "HighScore_Text", {260, 60}, {20, 360}, 44, 0, "---", Palette::Gold));
    ui.textWorldMeat =
        Ref<Label>(AddLabel(root, "WorldMeat_Text", {600, 50}, {-570, -470}, 30, 0, "", Palette::Paper));
    ui.textMyMeat =
        Ref<Label>(AddLabel(root, "MyMeat_Text", {600, 50}, {570, -470}, 30, 0, "", Palette::Paper));

    // The columns are 590 wide with centres 600 apart, which leaves 10 between them. The last
    // argument is true for the two columns whose `remain` label is dereferenced below; the total's
    // is not touched.
    RankingColumn total = AddRankingColumn(root, "Ranking_Total", {590, 760}, {-600, -50}, 412, false);
    RankingColumn daily = AddRankingColumn(root, "Ranking_Daily", {590, 760}, {0, -50}, 410, true);
    RankingColumn monthly = AddRankingColumn(root, "Ranking_Monthly", {590, 760}, {600, -50}, 411, true);
    ui.rankingPlates = total.plates;
    ui.rankingPlates_Daily = daily.plates;
    ui.rankingPlates_Monthly = monthly.plates;
    ui.objRankingRoot = Ref<Object>(*total.root);
    ui.objRankingRoot_Daily = Ref<Object>(*daily.root);
    ui.objRankingRoot_Monthly = Ref<Object>(*monthly.root);
    ui.textResetDailyRemain = Ref<Label>(*daily.remain);
    ui.textResetMonthlyRemain = Ref<Label>(*monthly.remain);
    // Lies over the middle of the columns and is left active inside the panel, so hiding it is up
    // to the board's holder.
    ui.textConnection =
        Ref<Label>(AddLabel(root, "Connection_Text", {1200, 100}, {0, -50}, 44, 2090, "", Palette::Paper));
    title.uiParam.buttonExitRanking = Ref<Button>(
        AddButton(root, "Button_Exit", {300, 76}, {0, -470}, TextId::Close, "", ButtonStyle::Paper, 36));
    title.uiParam.objRanking = Ref<Object>(root);
    root.SetActive(false);
}

// The camera's way between the table and the far wall's board, eased, as the title asks for it.
std::shared_ptr<AnimationClip> CameraMove(const char* name, const CameraPose& from, const CameraPose& to,
                                          float seconds) {
    // One clip holds six curves, three for position and three for angles, each with a key at the
    // start and one at the end. The empty path means the animated object itself.
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        clip->Add("", std::string("localPosition.") + axes[i],
                  AnimationCurve::Smooth({{0.0f, from.position[i]}, {seconds, to.position[i]}}));
        // Angles are eased as plain numbers, axis by axis, with no search for the shorter turn:
        // from 350 to 10 the camera would swing back through 340 degrees. The two poses must
        // therefore give their angles in the same turn.
        clip->Add("", std::string("localEulerAngles.") + axes[i],
                  AnimationCurve::Smooth({{0.0f, from.euler[i]}, {seconds, to.euler[i]}}));
    }
    return clip;
}

// A small state machine driven by one flag. Setting it leads from Table to ToWall, clearing it
// leads to ToTable, and setting it again leads straight back to ToWall; nothing returns to Table.
// Each move starts from the pose where the one before it ends, so a finished move passes into the
// next without a jump.
void AddCameraMoves(Object& camera, Title& title) {
    auto controller = std::make_shared<AnimatorController>();
    controller->AddParameter("bSignWallFlag", AnimatorParameter::Type::Bool);
    // Both ends are the same pose, so this very short clip just holds the camera at the table.
    controller->AddState("Table", CameraMove("Table", TableView, TableView, 0.01f));
    controller->AddState("ToWall", CameraMove("ToWall", TableView, FarWallView, 1.2f));
    controller->AddState("ToTable", CameraMove("ToTable", FarWallView, TableView, 1.0f));
    // Their references only now, when the list no longer grows.
    std::vector<AnimatorState>& states = controller->layers[0].states;
    // The indices follow the order of the AddState calls above; a state inserted among them would
    // shift these names onto the wrong states.
    AnimatorState &table = states[0], &toWall = states[1], &toTable = states[2];
    const AnimatorCondition wall{"bSignWallFlag", AnimatorCondition::Mode::If};
    const AnimatorCondition back{"bSignWallFlag", AnimatorCondition::Mode::IfNot};
    // Targets are found by name, so these strings must match the ones given to AddState.
    table.transitions.push_back({"ToWall", {wall}});
    toWall.transitions.push_back({"ToTable", {back}});
    toTable.transitions.push_back({"ToWall", {wall}});
    auto& animator = camera.AddComponent<Animator>();
    animator.controller = controller;
    // The controller is assigned before this call, since it is what the animator binds to.
    animator.Rebind();
    title.uiParam.animatorCamera = Ref<Animator>(animator);
}

// A flat board facing the room, `size` metres, `back` behind its parent, in one lit surface.
void AddBoard(Object& parent, const char* name, Vec2 size, float back, const Surface& surface) {
    Object& object = Object::Create(name, &parent);
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = FlatQuad(size, back);
    renderer.materials.push_back(LitMaterial(surface));
    // Marked static, so the parent should already stand in its place, as the board in AddSignWall
    // does.
    renderer.isStatic = true;
}

// A sign for a supporter's name: its text in the tier's colour and size, and the box that keeps signs
// from lying on each other.
Object& SignTemplate(Object& parent, const char* name, float fontSize, Color color, Color outline) {
    Object& sign = Object::Create(name, &parent);
    sign.SetLayer(8);
    auto& box = sign.AddComponent<BoxCollider>();
    // The template holds no name yet, so the box has only a unit size, unrelated to any text.
    box.size = {1, 1, 1};
    auto& label = sign.AddComponent<WorldLabel>();
    label.SetFontSize(fontSize);
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    // A name stays on one line and may run past its rectangle, so a long one is neither broken nor
    // cut.
    label.SetWrap(false);
    label.SetOverflow(text::TextOverflow::Overflow);
    label.color = color;
    label.effects.outlineWidth = 0.14f;
    label.effects.outlineColor = outline;
    TextSetting::ApplyBodyFont(&label, nullptr);
    // The template is only a pattern and must not appear in the room itself.
    sign.SetActive(false);
    return sign;
}

// The supporters' wall: a lacquered board with a gold rim on the far wall, between the rails, where the
// names of the three tiers hang askew; the title's camera glides to it and back.
void AddSignWall(Object& canvas, Title& title, Object& camera) {
    AddCameraMoves(camera, title);

    // The board itself is solid, so that the names (drawn see-through) always lie over it.
    Object& board = Object::Create("SignWall");
    board.GetTransform().SetLocalPosition({0.0f, 0.84f, 2.27f});
    // The rim is 0.08 m larger than the face both ways, so 0.04 m of gold shows on each side. It
    // lies 4 mm further back, which keeps the two surfaces from flickering through each other.
    AddBoard(board, "Rim", {2.34f, 1.22f}, 0.004f, {"ui/sheen.png", Palette::Gold, 0.6f, 0.4f});
    AddBoard(board, "Face", {2.26f, 1.14f}, 0.0f,
             {"ui/lacquer.png", Vec4(0.30f, 0.19f, 0.14f, 1.0f), 0.7f, 0.3f});
    Object& plaque = Object::Create("Plaque", &board);
    // At a scale of 0.001 the 130-unit header is 0.13 m high and reaches from 0.435 to 0.565 above
    // the board's centre, just under the face's upper edge at 0.57. The negative z brings it 6 mm
    // towards the room.
    plaque.GetTransform().SetLocalPosition({0.0f, 0.50f, -0.006f});
    plaque.GetTransform().SetLocalScale(Vec3(0.001f));
    AddRect(plaque).SetSizeDelta({900, 130});
    plaque.AddComponent<Canvas>().mode = CanvasMode::World;
    Image& header = AddPaper(plaque, "Header", {900, 130}, {0, 0});
    header.raycastTarget = false;
    AddLabel(header.GetObject(), "Title_Text", {840, 110}, {0, 0}, 80, TextId::SignWall, "", Palette::Ink)
        .effects.outlineWidth = 0;

    // Signs are laid out in units of 1.3 mm over the board's middle, just in front of it; outside the
    // board's canvas, so that each stands where the wall puts it.
    Object& signs = Object::Create("Signs");
    // The board is at z 2.27 and the plaque at 2.264, so the signs hang 8 mm before the board and
    // 2 mm before the plaque. Moving the board means moving this root too, as it is not the
    // board's child.
    signs.GetTransform().SetLocalPosition({0.0f, 0.80f, 2.262f});
    signs.GetTransform().SetLocalScale(Vec3(0.0013f));
    Object& templates = Object::Create("SignTemplates");  // not under the signs, which the wall clears
    auto& wall = board.AddComponent<SignWall>();
    wall.uiParam.SignRoot = Ref<Object>(signs);
    wall.uiParam.signTemplate_Vip =
        Ref<Object>(SignTemplate(templates, "Sign_Vip", 760, Palette::Gold, Colors::Hex(0x5A1008)));
    wall.uiParam.signTemplate_Platinum =
        Ref<Object>(SignTemplate(templates, "Sign_Platinum", 520, Colors::Hex(0xF2F0EC), Palette::Ink));
    wall.uiParam.signTemplate_Gold =
        Ref<Object>(SignTemplate(templates, "Sign_Gold", 340, Colors::Hex(0xF0C870), Palette::Ink));
    title.uiParam.signWall = Ref<SignWall>(wall);

    Button& exit = AddButton(canvas, "Button_ExitSignWall", {320, 90}, {0, 90}, TextId::Back, "",
                             ButtonStyle::Paper, 40);
    // AddButton places from the middle of the parent; this call anchors the button to the bottom
    // edge instead, so that its 90 counts up from there.
    RectOf(exit.GetObject())->Place({0.5f, 0.0f}, {320, 90}, {0, 90});
    // The button belongs to the canvas, not to the main menu, so it can be shown while the menu is
    // hidden.
    exit.GetObject().SetActive(false);
    title.uiParam.buttonExitSignWall = Ref<Button>(exit);
}

}  // namespace

void BuildLogo(Scene&) {
    AddCamera();
    Object& canvas = AddCanvas();
    Object& splash = AddRoot(canvas, "Splash", {1920, 1080});
    RectOf(splash)->Stretch();
    // The background image and the Logo component share the Splash object, while the mark is its
    // child and so is drawn over the colour.
    auto& bg = splash.AddComponent<Image>();
    bg.color = Palette::Charcoal;
    AddLogo(splash, "Logo", 1400, {0, 30});
    auto& logo = splash.AddComponent<Logo>();
    logo.bg1 = Ref<Image>(bg);
}

void BuildTitle(Scene&) {
    // The restaurant's table, live, behind the menus.
    Object& camera = BuildTableScenery();
    Object& canvas = AddCanvas();

    // A soft shade over the room, so that the menus read on it.
    Object& backdrop = AddRoot(canvas, "Backdrop", {1920, 1080});
    RectOf(backdrop)->Stretch();
    Image& shade = backdrop.AddComponent<Image>();
    shade.color = Colors::Hex(0x120A08, 0.38f);
    // The shade only dims the room and must not take the pointer.
    shade.raycastTarget = false;
    // The main menu is the title's own object.
    Object& menu = AddRoot(canvas, "MainMenu", {1920, 1080});
    RectOf(menu)->Stretch();
    // This has to come before the panels below: their builders take the component and write into
    // its uiParam.
    auto& title = menu.AddComponent<Title>();
    Title::UIParam& ui = title.uiParam;
    AddLogo(menu, "Logo", 820, {0, -200}, {0.5f, 1.0f});
    Object& left = AddRoot(menu, "Column_Play", {600, 600}, {-330, -140});
    Object& right = AddRoot(menu, "Column_More", {600, 600}, {330, -140});
    // Both columns use the same heights, 110 apart for buttons 96 high, so the rows line up across
    // them with gaps of 14.
    ui.buttonChallenge = Ref<Button>(MenuButton(left, "Button_Challenge", 225, 100));
    ui.buttonFreeMode = Ref<Button>(MenuButton(left, "Button_FreeMode", 115, 101));
    ui.buttonOnline = Ref<Button>(MenuButton(left, "Button_Online", 5, 104));
    ui.buttonGacha = Ref<Button>(MenuButton(left, "Button_Gacha", -105, TextId::Lottery));
    ui.buttonShop = Ref<Button>(MenuButton(right, "Button_Shop", 225, 103, ButtonStyle::Lacquer));
    ui.buttonSignWall =
        Ref<Button>(MenuButton(right, "Button_SignWall", 115, TextId::SignWall, ButtonStyle::Lacquer));
    ui.buttonCustom =
        Ref<Button>(MenuButton(right, "Button_Custom", 5, TextId::Chopsticks, ButtonStyle::Lacquer));
    ui.buttonGameSettings =
        Ref<Button>(MenuButton(right, "Button_Settings", -105, 102, ButtonStyle::Lacquer));
    ui.buttonExit = Ref<Button>(
        AddButton(menu, "Button_Exit", {300, 80}, {-170, 70}, TextId::Quit, "", ButtonStyle::Paper, 38));
    // Moves the button from the middle to the bottom right corner, so the offsets count 170 to the
    // left and 70 up from that corner.
    RectOf(ui.buttonExit->GetObject())->Place({1, 0}, {300, 80}, {-170, 70});

    // The player's meat points, top right.
    Image& points = AddPanel(canvas, "MeatPoint", {440, 110}, {-250, -80}, {1, 1});
    AddLabel(points.GetObject(), "Caption", {240, 80}, {-90, 0}, 30, TextId::MeatPoints, "", Palette::Paper);
    ui.textMeatPoint =
        Ref<Label>(AddLabel(points.GetObject(), "Value", {150, 80}, {125, 0}, 52, 0, "0", Palette::Gold));
    // The panel hangs on the canvas beside the main menu, so the points can stay in view when the
    // menu is hidden.
    ui.objMeatPoint = Ref<Object>(points.GetObject());

    // Challenges: five modes, four of them bought with meat points, and the leaderboards.
    Image& challenge = AddPanel(canvas, "Menu_Challenge", {900, 860}, {0, -60});
    ui.objMenuChallenge = Ref<Object>(challenge.GetObject());
    AddLabel(challenge.GetObject(), "Title_Text", {700, 90}, {0, 360}, 64, 100, "", Palette::Gold);
    Title::UIParam::ChallengeMenu& modes = ui.menuChallenge;
    // The five entries step down by 115, from 245 to -215. At a height of 100 that leaves 15
    // between them.
    modes.buttonScoreAttack = Ref<Button>(
        ChallengeEntry(challenge.GetObject(), title, "Button_ScoreAttack", 245, 150, UnlockFlags::None));
    modes.buttonTimeAttack = Ref<Button>(
        ChallengeEntry(challenge.GetObject(), title, "Button_TimeAttack", 130, 151, UnlockFlags::TimeAttack));
    modes.buttonCombo = Ref<Button>(
        ChallengeEntry(challenge.GetObject(), title, "Button_Combo", 15, 152, UnlockFlags::Combo));
    modes.buttonGrillMaster = Ref<Button>(ChallengeEntry(challenge.GetObject(), title, "Button_GrillMaster",
                                                         -100, 153, UnlockFlags::GrillMaster));
    modes.buttonBestFriend = Ref<Button>(ChallengeEntry(challenge.GetObject(), title, "Button_BestFriend",
                                                        -215, 154, UnlockFlags::BestFriend));
    // Although it lies on the challenge panel, this button is kept in the title's own parameters
    // and not in the challenge menu's.
    ui.buttonRanking = Ref<Button>(AddButton(challenge.GetObject(), "Button_Ranking", {310, 86}, {-170, -335},
                                             TextId::Ranking, "", ButtonStyle::Gold, 40));
    modes.buttonExit = Ref<Button>(AddButton(challenge.GetObject(), "Button_Exit", {310, 86}, {170, -335},
                                             TextId::Back, "", ButtonStyle::Paper, 40));
    challenge.GetObject().SetActive(false);
    AddRankingPanel(canvas, title);
    AddLotteryScreens(canvas, title);
    AddShop(canvas, title);
    AddChopsticks(canvas, title);
    AddOnlineScreens(canvas, title);
    // The argument must be true here: a pause page comes back with a null deleteMenu, which is
    // dereferenced below.
    SettingsPage settings = AddSettingsPage(canvas, true);
    ui.objMenuGameSettings = Ref<Object>(*settings.page);
    // The same close button is also held by the Settings component as its buttonExit, so both have
    // a reference to it.
    ui.buttonExitGameSettings = Ref<Button>(*settings.close);
    ui.objSaveDelete = Ref<Object>(*settings.deleteMenu);

    // Needs the camera that BuildTableScenery returned, because the wall's moves are played by an
    // animator added to it.
    AddSignWall(canvas, title, camera);

    // The quit dialog.
    Object& quit = AddRoot(canvas, "Menu_Quit", {1920, 1080});
    // Stretched over the whole canvas, so that the shade, which covers its parent, dims everything
    // behind the dialog.
    RectOf(quit)->Stretch();
    AddShade(quit);
    Image& quitCard = AddPaper(quit, "Card", {820, 420}, {0, 0});
    AddLabel(quitCard.GetObject(), "Text", {700, 200}, {0, 70}, 54, TextId::QuitQuestion, "", Palette::Ink)
        .effects.outlineWidth = 0;
    // This button confirms inside the dialog and is a different one from buttonExit on the main
    // menu, although both carry the same text.
    ui.buttonQuit =
        Ref<Button>(AddButton(quitCard.GetObject(), "Button_Quit", {300, 90}, {-170, -120}, TextId::Quit));
    ui.buttonQuitReturn = Ref<Button>(AddButton(quitCard.GetObject(), "Button_Return", {300, 90}, {170, -120},
                                                TextId::Back, "", ButtonStyle::Lacquer));
    ui.objQuit = Ref<Object>(quit);
    quit.SetActive(false);
}

}  // namespace qz::content::screens
