/*
 * Builds the tables for networked play: battle tables for two to four players, and the additions
 * that let a free table be shared online. Both paths put an OnlineSceneParts on the manager's
 * object, set out seat cups and wrap the dishes' piece templates so that new pieces carry network
 * template ids. Those ids come from the registry that RegisterNetworkTemplates fills, so it has to
 * run before the first piece is made. The canvas must exist before interface parts are added, and
 * the cursor layer is raised last. Seats count from 0, eat area ids from 1.
 */
#include "content/online/OnlineScenes.h"

#include "content/Models.h"
#include "content/avatars/AvatarContent.h"
#include "content/modes/ModeHud.h"
#include "content/screens/MatchScreens.h"
#include "content/screens/ScreenKit.h"
#include "content/table/MeatCuts.h"
#include "content/table/TableFlat.h"
#include "engine/core/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/replication/NetworkTemplates.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/ui/RectTransform.h"
#include "match/modes/GameController_Net.h"
#include "match/table/Dish.h"
#include "match/table/EatAreaCollider.h"
#include "online/flat/FlatOnlineSetup.h"
#include "online/table/OnlineSceneParts.h"
#include "online/table/OnlineStartButton.h"
#include "online/table/Result_Net.h"

namespace qz::content {

using namespace engine;
using screens::Palette::Gold;
using screens::Palette::Paper;

namespace {

constexpr int TextIdReplay = 620, TextIdTitle = 2083, TextIdBack = 155, TextIdBonus = 621;
// Used by the battle tables; the free table passes 0 to UseNetworkedMeat instead, which leaves the
// pieces' own bonus alone.
constexpr int PerfectBonus = 20;

// Every dish's pieces carry the id of their networked template, so that a host can spawn them.
void UseNetworkedMeat(int perfectBonus) {
    // Wraps the templates the dishes hold at this moment, so it must run after the dishes are
    // filled; a template added later would make pieces without an id.
    for (Dish* dish : World::FindAll<Dish>(true)) {
        for (auto& piece : dish->meatTemplates) {
            // The lambda keeps its own pointer to the unwrapped template. Capturing `piece` by
            // reference would make the wrapper call itself, since `piece` is replaced by the
            // wrapper.
            std::shared_ptr<Template> plain = piece;
            if (!plain) continue;
            piece = std::make_shared<Template>([plain, perfectBonus](Object* parent) -> Object& {
                Object& made = plain->Instantiate(parent);
                // The cut is recognised by the made object's name, so "Meat_" plus CutName must
                // stay in step with the names the templates give. The id is looked up for each
                // piece as it is made, not when the template is wrapped. A name that matches no
                // cut, an unregistered address or a piece without a NetworkObject passes through
                // silently with its id unchanged.
                for (Cut cut : AllCuts)
                    if (made.Name() == std::string("Meat_") + CutName(cut))
                        if (auto id = net::NetworkTemplates::Find(MeatTemplateAddress(cut)))
                            if (auto* networked = made.GetComponent<net::NetworkObject>())
                                networked->SetTemplateId(*id);
                // Zero means "leave as it is", not "set to zero". If a template is wrapped twice,
                // the outer wrapper runs last, so its bonus wins when it is above 0.
                if (perfectBonus > 0)
                    if (Meat* meat = made.GetComponent<Meat>()) meat->perfect_bonus = perfectBonus;
                return made;
            });
        }
    }
}

Label& AddStatusLine(Object& canvas) {
    Label& line = screens::AddLabel(canvas, "NetStats_Text", {1500, 120}, {0, 0}, 44, 0, "", Paper);
    // Placed again from the top edge, 250 units down, so that the line keeps its distance from the
    // top whatever the canvas height.
    RectOf(line.GetObject())->Place({0.5f, 1.0f}, {1500, 120}, {0, -250});
    line.SetWrap(true);
    return line;
}

// The whole root starts hidden, message and member count included; "1/4" is just the text the
// count begins with.
OnlineStartButton& AddStartButton(Object& canvas) {
    Object& root = screens::AddRoot(canvas, "OnlineStartButton", {420, 170});
    RectOf(root)->Place({0.5f, 0.0f}, {420, 170}, {0, 130});
    auto& start = root.AddComponent<OnlineStartButton>();
    Button& button =
        screens::AddButton(root, "Button", {400, 110}, {0, 25}, OnlineStartButton::TextIdWaiting);
    start.uiParam.button = Ref<Button>(button);
    // The label is dereferenced without a check, so the button must be one that ScreenKit gave a
    // label.
    start.uiParam.textMessage = Ref<Label>(*screens::ButtonLabel(button));
    start.uiParam.textMemberNum =
        Ref<Label>(screens::AddLabel(root, "MemberNum_Text", {300, 50}, {0, -60}, 36, 0, "1/4", Paper));
    root.SetActive(false);
    return start;
}

// Fills the fields both kinds of table share. The caller adds its own: the battle sets result_Net,
// the free table buttonOnlineStart. The cursor and avatar are given as addresses, the same ones
// RegisterNetworkTemplates registers.
OnlineSceneParts& AddParts(TableBase& base, Object& canvas) {
    auto& parts = base.manager->GetObject().AddComponent<OnlineSceneParts>();
    parts.textNetStats = Ref<Label>(AddStatusLine(canvas));
    parts.cursorTemplate = CursorTemplateAddress;
    parts.playerAvatarTemplate = PlayerAvatarTemplateAddress;
    return parts;
}

// Later siblings are drawn over earlier ones, so this belongs after the last part added to the
// canvas; anything added afterwards would cover the cursor.
void KeepCursorOnTop() {
    if (Object* root = World::FindWithTag("cursor_root", true)) root->SetAsLastSibling();
}

// The online result: a plate a seat, and Replay and Title for the host.
Result_Net& AddOnlineResultBoard(Object& canvas) {
    Object& root = screens::AddRoot(canvas, "Result_Net", {1920, 1080});
    RectOf(root)->Stretch();
    screens::AddShade(root, "Bg");
    auto& board = root.AddComponent<Result_Net>();
    Image& scores = screens::AddPanel(root, "Score_Root", {1300, 720}, {0, 60});
    // Four plates are made whatever the number of players, and each starts hidden. Index 0 is the
    // top one: the centres lie at y = 255, 90, -75 and -240, which leaves 25 units between plates
    // 140 high.
    for (int i = 0; i < 4; ++i) {
        Image& plateBg = screens::AddPaper(scores.GetObject(), "Plate", {1200, 140}, {0, 255 - 165.0f * i});
        Object& p = plateBg.GetObject();
        auto& plate = p.AddComponent<Result_Net_Plate>();
        plate.uiParam.canvasGroup = Ref<CanvasGroup>(p.AddComponent<CanvasGroup>());
        plate.uiParam.textRank = Ref<Label>(
            screens::AddLabel(p, "Rank_Text", {140, 110}, {-500, 0}, 80, 0, "", screens::Palette::Ink));
        plate.uiParam.textName = Ref<Label>(
            screens::AddLabel(p, "Name_Text", {640, 100}, {-60, 0}, 56, 0, "", screens::Palette::Ink));
        // Dark letters on paper: the heavy outline of the big labels would fill a name's small counters.
        plate.uiParam.textName->effects.outlineWidth = 0.04f;
        plate.uiParam.textScore = Ref<Label>(
            screens::AddLabel(p, "Score_Text", {300, 110}, {430, 0}, 80, 0, "", screens::Palette::Vermilion));
        board.uiParam.plates.push_back(Ref<Result_Net_Plate>(plate));
        p.SetActive(false);
    }
    board.uiParam.textWorldMeat =
        Ref<Label>(screens::AddLabel(root, "WorldMeat_Text", {700, 40}, {-400, -350}, 28, 0, "", Paper));
    board.uiParam.textMyMeat =
        Ref<Label>(screens::AddLabel(root, "MyMeat_Text", {700, 40}, {400, -350}, 28, 0, "", Paper));
    Object& menu = screens::AddRoot(root, "Menu_Root", {1800, 110}, {0, -450});
    board.uiParam.buttonReplay =
        Ref<Button>(screens::AddButton(menu, "Button_Replay", {360, 96}, {-220, 0}, TextIdReplay));
    board.uiParam.buttonTitle = Ref<Button>(screens::AddButton(
        menu, "Button_Title", {360, 96}, {220, 0}, TextIdTitle, "", screens::ButtonStyle::Lacquer));
    board.uiParam.buttonReward = Ref<Button>(screens::AddButton(
        menu, "Button_Reward", {360, 96}, {680, 0}, TextIdBonus, "", screens::ButtonStyle::Gold, 36));
    // Comes after the three button references are set, as there would be nothing to bind before
    // that.
    board.BindButtons();
    root.SetActive(false);
    return board;
}

// A seat's cup on the table in front of it: the cup (child 0), its eat area (1), the place a piece flies
// to, the diner's mouth (2), and the own-seat marker (3), shown at the player's own seat.
void AddSeatCup(Object& table, int seat, Vec3 at, Vec3 seatAt) {
    // The children must be made in this order, since the indices given above follow from it. The
    // numbering is mixed: seat 2 gets "SeatCup_2" and the tag "eat_pos_f2", but "EatArea_3",
    // "EatPos_3" and the area id 3.
    Object& cup = Object::Create("SeatCup_" + std::to_string(seat), &table);
    cup.GetTransform().SetLocalPosition(at);
    Object& model = AddModel(&cup, "Cup", "tableware/sauce_cup.mesh",
                             {{"tableware/porcelain.png"}, {"tableware/sauce.png", Vec4(1.0f), 0.8f, 0.4f}});
    model.SetLayer(TableLayers::Dishes);
    Object& area = Object::Create("EatArea_" + std::to_string(seat + 1), &cup);
    area.SetLayer(TableLayers::Area);
    area.SetTag("eat_area");
    area.GetTransform().SetLocalPosition({-0.02f, 0.02f, -0.015f});  // a lifted piece hangs toward the camera
    auto& shape = area.AddComponent<BoxCollider>();
    shape.isTrigger = true;
    shape.size = {0.17f, 0.10f, 0.17f};
    area.AddComponent<EatAreaCollider>().id = seat + 1;
    Object& mouth = Object::Create("EatPos_" + std::to_string(seat + 1), &cup);
    mouth.SetTag("eat_pos_f" + std::to_string(seat));
    // Set in world space, unlike the other children, because seatAt is the diner's place and not
    // an offset from the cup. Scaling z by 0.75 draws the mouth in toward the table's middle: a
    // seat at z = -0.80 gives z = -0.60.
    mouth.GetTransform().SetPosition({seatAt.x, 0.80f, seatAt.z * 0.75f});
    Object& marker = AddModel(&cup, "OwnSeatMarker", "tableware/plate.mesh",
                              {{"common/white.png", Vec4(0.95f, 0.72f, 0.2f, 1.0f), 0.3f}}, {0, -0.004f, 0});
    marker.GetTransform().SetLocalScale(Vec3(0.75f));
    marker.SetActive(false);
}

// The corner depends on the player count as well as the seat. Seat 0 is near right for every
// count, but seat 1 is far left with two or three players and near left with four. Pass
// SeatPosition the same pair, or a cup ends up in front of another diner. With four or more
// players a seat outside 0 to 3 is clamped, so 5 takes the far right corner.
Vec3 CupPosition(int playerNum, int seat) {
    const Vec3 nearRight{0.46f, 0, -0.27f}, nearLeft{-0.28f, 0, -0.30f}, farLeft{-0.30f, 0, 0.33f},
        farRight{0.30f, 0, 0.33f};
    if (playerNum <= 2) return seat == 0 ? nearRight : farLeft;
    if (playerNum == 3) return seat == 0 ? nearRight : (seat == 1 ? farLeft : farRight);
    const Vec3 four[] = {nearRight, nearLeft, farLeft, farRight};
    return four[std::clamp(seat, 0, 3)];
}

// The free table shared online: a cup for each seat, shown while that seat is taken, in place of the solo
// cup, so that every diner eats at its own seat. Played alone the seat cups stay put away.
void AddFreeSeatCups(TableBase& base) {
    constexpr int Seats = 4;
    auto& cups = base.manager->GetObject().AddComponent<FreeMultiCupManager>();
    for (int seat = 0; seat < Seats; ++seat) {
        // Uses the four-player layout however many diners are present, so a cup keeps its corner
        // as others join or leave.
        AddSeatCup(*base.tableRoot, seat, CupPosition(Seats, seat), SeatPosition(Seats, seat));
        // AddSeatCup returns nothing, so the cup is found again by its name; the two spellings
        // must match, or the seat is skipped and its cup stays visible.
        Object* cup = base.tableRoot->FindDeep("SeatCup_" + std::to_string(seat));
        if (!cup) continue;
        cups.seatCups[static_cast<size_t>(seat)].CupRoot = Ref<Object>(*cup);
        if (Object* marker = cup->FindDeep("OwnSeatMarker"))
            cups.seatCups[static_cast<size_t>(seat)].MineText = Ref<Object>(*marker);
        cup->SetActive(false);
    }
    // The solo cup is left active here and only handed to the manager, as area and renderer
    // separately; the battle table switches both objects off instead.
    if (Object* solo = World::Find("Table/EatArea_0")) cups.sharedCupEatArea = Ref<Object>(*solo);
    if (Object* shared = World::Find("Table/SauceCup"))
        if (auto* drawn = shared->GetComponent<Renderer>()) cups.sharedCupRenderer = Ref<Renderer>(*drawn);
}

void BuildBattleTable(int playerNum) {
    TableBase base = BuildTableBase();
    base.manager->playerNum = playerNum;
    BuildTableAddOn(base);
    hud::EnsureCommonSprites();
    // The canvas is built by the flat add-on, so this cannot move above BuildTableAddOn.
    Object& canvas = hud::CanvasOf();

    // The battle has no solo eat area: each seat eats at its own cup.
    if (Object* solo = World::Find("Table/EatArea_0")) solo->SetActive(false);
    if (Object* cup = World::Find("Table/SauceCup")) cup->SetActive(false);
    // Moves the vegetables to the far middle, between the far cups at x = -0.30 and 0.30.
    if (Object* veggies = World::Find("Table/Plate_veggies"))
        veggies->GetTransform().SetLocalPosition({0.0f, 0, 0.37f});
    // Only the seats in play get a cup, and these stay active from the start, unlike those of the
    // free table.
    for (int seat = 0; seat < playerNum; ++seat)
        AddSeatCup(*base.tableRoot, seat, CupPosition(playerNum, seat), SeatPosition(playerNum, seat));

    Object& modeObject = Object::Create("GameController_Net", &canvas);
    AddRect(modeObject).Stretch();
    auto& mode = modeObject.AddComponent<GameController_Net>();
    base.manager->gameController = Ref<GameControllerBase>(mode);
    hud::AddMatchHud(*base.manager, canvas);
    screens::AddMatchScreens(base);
    mode.uiParam.textScore =
        Ref<Label>(hud::AddScorePanel(modeObject, "GameScore_Template", "SCORE", {-700, 440}));
    // An empty, tagged place for the timer, which is not built here. The mode gets the timer's
    // address rather than a loaded template, and that address is registered as a network template.
    Object& timerRoot = Object::Create("GameTimer_Root", &modeObject);
    AddRect(timerRoot).Place({0.5f, 0.5f}, {460, 150}, {700, 440});
    timerRoot.SetTag("game_timer");
    mode.gameTimerTemplate = hud::GameTimerTemplateAddress;
    UseNetworkedMeat(PerfectBonus);

    AddOnlineAvatars(playerNum);
    OnlineSceneParts& parts = AddParts(base, canvas);
    parts.result_Net = Ref<Result_Net>(AddOnlineResultBoard(canvas));
    KeepCursorOnTop();
}

}  // namespace

// An address left out here has no id for UseNetworkedMeat to find, so a new cut must be in AllCuts
// to be covered.
void RegisterNetworkTemplates() {
    for (Cut cut : AllCuts) net::NetworkTemplates::Register(MeatTemplateAddress(cut));
    net::NetworkTemplates::Register(CursorTemplateAddress);
    net::NetworkTemplates::Register(PlayerAvatarTemplateAddress);
    net::NetworkTemplates::Register(hud::GameTimerTemplateAddress);
}

// Expects a free table whose canvas and filled dishes already exist. No result board is made, so
// result_Net stays unset.
void AddOnlineTableParts(TableBase& base) {
    Object& canvas = hud::CanvasOf();
    OnlineSceneParts& parts = AddParts(base, canvas);
    parts.buttonOnlineStart = Ref<OnlineStartButton>(AddStartButton(canvas));
    // Back to the title while the table waits for a match: where single play has its pause button.
    Button& cancel = screens::AddButton(canvas, "Button_MatchingCancel", {240, 96}, {0, 0}, TextIdBack, "",
                                        screens::ButtonStyle::Lacquer);
    // Measured from the bottom right corner, so the button stays there on a canvas of another
    // width. It starts hidden and is handed to the manager.
    RectOf(cancel.GetObject())->Place({1, 0}, {240, 96}, {-150, 85});
    cancel.GetObject().SetActive(false);
    base.manager->buttonMatchingCancel = Ref<Button>(cancel);
    AddFreeSeatCups(base);
    UseNetworkedMeat(0);
    KeepCursorOnTop();
}

// Registers the scenes alone; the network templates need their own call to
// RegisterNetworkTemplates.
void RegisterOnlineScenes() {
    SceneManager::Register("GameNet_2p", [](Scene&) { BuildBattleTable(2); });
    SceneManager::Register("GameNet_3p", [](Scene&) { BuildBattleTable(3); });
    SceneManager::Register("GameNet_4p", [](Scene&) { BuildBattleTable(4); });
}

}  // namespace qz::content
