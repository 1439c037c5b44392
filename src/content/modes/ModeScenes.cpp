#include "content/modes/ModeScenes.h"

#include <stdexcept>

#include "content/Models.h"
#include "content/modes/BeerMug.h"
#include "content/modes/HudFollower.h"
#include "content/modes/ModeHud.h"
#include "content/screens/MatchScreens.h"
#include "content/table/MeatCuts.h"
#include "content/table/TableFlat.h"
#include "engine/core/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "match/modes/GameController_BestFriend.h"
#include "match/modes/GameController_Combo.h"
#include "match/modes/GameController_Free.h"
#include "match/modes/GameController_GrillMaster.h"
#include "match/modes/GameController_Score.h"
#include "match/modes/GameController_TimeAttack.h"
#include "match/table/Dish.h"
#include "match/table/EatAreaCollider.h"

namespace qz::content {

using namespace engine;
using hud::AddLabel;
using hud::AddPanel;
using hud::AddScorePanel;

namespace {

const Color Lacquer = Colors::Hex(0x2A1A14, 0.92f), Vermilion = Colors::Hex(0xD8432A),
            Gold = Colors::Hex(0xE2B04A), Paper = Colors::Hex(0xF4E6C8);

constexpr Vec2 ScoreAt{-700, 440}, TimerAt{700, 440};
// What a page may take of the upright table's canvas width (1080 units), with a margin on each side.
constexpr float UprightWidth = 1030;
// Points a perfect piece earns beyond its two sides'.
constexpr int PerfectBonus = 20;
// In the grill master eleven quick perfect pieces (some 36 s of play) reach 600,000.
constexpr int GrillMasterPerfectBonus = 35000;

// Every piece the table's dishes make earns `bonus` more when it is eaten perfect.
void SetPerfectBonus(int bonus) {
    for (const char* path : {"Table/Dish_Beef", "Table/Dish_Tongue"}) {
        Object* object = World::Find(path);
        Dish* dish = object ? object->GetComponent<Dish>() : nullptr;
        if (!dish) continue;
        for (auto& piece : dish->meatTemplates) {
            std::shared_ptr<Template> plain = piece;
            piece = std::make_shared<Template>([plain, bonus](Object* parent) -> Object& {
                Object& made = plain->Instantiate(parent);
                if (Meat* meat = made.GetComponent<Meat>()) meat->perfect_bonus = bonus;
                return made;
            });
        }
    }
}

// The table, its flat add-on and the match interface, with the controller's object under the canvas
// (the interface parts of the mode are its descendants). The cursor's root stays the top layer.
template <typename Controller>
Controller& BuildModeTable(TableBase& base, const char* controllerName) {
    BuildTableAddOn(base);
    hud::EnsureCommonSprites();
    Object& canvas = hud::CanvasOf();
    Object& modeObject = Object::Create(controllerName, &canvas);
    AddRect(modeObject).Stretch();
    auto& controller = modeObject.AddComponent<Controller>();
    base.manager->gameController = Ref<GameControllerBase>(controller);
    hud::AddMatchHud(*base.manager, canvas);
    screens::AddMatchScreens(base);
    SetPerfectBonus(PerfectBonus);
    return controller;
}

void KeepCursorOnTop() {
    if (Object* root = World::FindWithTag("cursor_root", true)) root->SetAsLastSibling();
}

Object& TimerRoot(Object& parent, Vec2 at) {
    Object& root = Object::Create("GameTimer_Root", &parent);
    AddRect(root).Place({0.5f, 0.5f}, {460, 150}, at);
    root.SetTag("game_timer");
    return root;
}

// ---- Score attack ----

void BuildGameScore(Scene&) {
    TableBase base = BuildTableBase();
    auto& mode = BuildModeTable<GameController_Score>(base, "GameController_Score");
    Object& hudRoot = mode.GetObject();
    mode.uiParam.textScore = Ref<Label>(AddScorePanel(hudRoot, "GameScore_Template", "SCORE", ScoreAt));
    TimerRoot(hudRoot, TimerAt);
    mode.gameTimerTemplate = Assets::LoadNow(hud::GameTimerTemplateAddress).Result<Template>();
    KeepCursorOnTop();
}

// ---- Time attack ----

void BuildGameTimeAttack(Scene&) {
    TableBase base = BuildTableBase();
    auto& mode = BuildModeTable<GameController_TimeAttack>(base, "GameController_TimeAttack");
    Object& hudRoot = mode.GetObject();
    mode.uiParam.textScore =
        Ref<Label>(AddScorePanel(hudRoot, "Target_Score_Template", "TARGET", ScoreAt, {500, 150}));
    mode.uiParam.textTimer = Ref<Label>(AddScorePanel(hudRoot, "Game_Timer_Template", "TIME", TimerAt));
    KeepCursorOnTop();
}

// ---- Combo ----

void BuildGameCombo(Scene&) {
    TableBase base = BuildTableBase();
    auto& mode = BuildModeTable<GameController_Combo>(base, "GameController_Combo");
    Object& hudRoot = mode.GetObject();
    mode.uiParam.textScore = Ref<Label>(AddScorePanel(hudRoot, "GameScore_Template", "SCORE", ScoreAt));

    Image& timerBg = AddPanel(hudRoot, "GameTimer_Template", {460, 150}, TimerAt, Lacquer, 26);
    hud::AddDropShadow(timerBg, 26);
    timerBg.outlineWidth = 5;
    timerBg.outlineColor = Gold;
    AddLabel(timerBg.GetObject(), "Caption", {400, 50}, {0, 38}, 36, "TIME", Paper);
    mode.uiParam.imageTimeGauge =
        Ref<Image>(hud::AddGauge(timerBg.GetObject(), "Gauge", {400, 40}, {0, -25}, Vermilion));

    // The row of orders: the current one large on the left, the four to come smaller after it.
    // Each order on a paper card that slides with it; the waiting ones a shade darker.
    Image& row = AddPanel(hudRoot, "NextOrder_Root", {760, 210}, {0, 420}, Lacquer, 30);
    hud::AddDropShadow(row, 30);
    row.outlineWidth = 5;
    row.outlineColor = Gold;
    const float xs[] = {-255, -95, 40, 175, 310};
    for (int i = 0; i < GameController_Combo::MIN_COMBO_IN_LIST; ++i) {
        const float size = i == 0 ? 180.0f : 120.0f;
        const Vec2 at{xs[i], i == 0 ? 0.0f : -14.0f};
        Image& card =
            hud::AddCard(row.GetObject(), "OrderCard", Vec2(size + (i == 0 ? 4.0f : 8.0f)), at, i == 0);
        Image& order =
            AddPanel(row.GetObject(), "Order", Vec2(size - (i == 0 ? 22.0f : 18.0f)), at, Colors::White, 0);
        auto& follow = card.GetObject().AddComponent<hud::HudFollower>();
        follow.source = Ref<Image>(order);
        follow.followPlace = true;
        mode.uiParam.imageOrders[static_cast<size_t>(i)] = Ref<Image>(order);
    }
    Image& pointer = AddPanel(row.GetObject(), "Pointer", {44, 44}, {-255, -112}, Vermilion, 8);
    pointer.outlineWidth = 4;
    pointer.outlineColor = Gold;
    pointer.GetTransform().SetLocalRotation(Math::AngleAxis(45, Math::Forward));
    mode.uiParam.objCursor = Ref<Object>(pointer.GetObject());
    Image& pop = AddPanel(row.GetObject(), "PopMeat", {180, 180}, {-255, 0}, Colors::Clear, 0);
    mode.uiParam.imagePopMeat = Ref<Image>(pop);

    // The combo number, to the right of the grill.
    Object& indicatorObject = Object::Create("ComboINdicator_Template", &hudRoot);
    AddRect(indicatorObject).Place({0.5f, 0.5f}, {360, 220}, {690, 40});
    Label& number = AddLabel(indicatorObject, "Text", {360, 150}, {0, 20}, 140, "0", Gold);
    number.EditSettings().bold = true;
    number.effects.outlineWidth = 0.12f;
    number.effects.outlineColor = {0.35f, 0.06f, 0.02f, 1.0f};
    Label& caption = AddLabel(indicatorObject, "Caption", {360, 60}, {0, -70}, 48, "COMBO", Paper);
    caption.effects.outlineWidth = 0.12f;
    caption.effects.outlineColor = {0.10f, 0.05f, 0.03f, 1.0f};
    auto& indicator = indicatorObject.AddComponent<ComboIndicator>();
    indicator.uiParam.text = Ref<Label>(number);
    mode.uiParam.comboIndicator = Ref<ComboIndicator>(indicator);
    indicatorObject.SetActive(false);
    KeepCursorOnTop();
}

// ---- Grill master ----

// The one dish of the challenge: eleven pieces of the five cuts, and no lemon.
Dish& GrillMasterDish() {
    if (Object* lemon = World::Find("Table/Plate_lemon")) lemon->SetActive(false);
    return OneDishOf(GameController_GrillMaster::MEAT_NUM);
}

}  // namespace

Dish& OneDishOf(int pieces) {
    Object* beef = World::Find("Table/Dish_Beef");
    Object* tongue = World::Find("Table/Dish_Tongue");
    if (!beef) throw std::logic_error("the table has no beef dish");
    if (tongue) tongue->SetActive(false);
    Dish* dish = beef->GetComponent<Dish>();
    for (auto& view : dish->viewMeats)
        if (view) view->Destroy();
    dish->viewMeats.clear();
    dish->meatTemplates.clear();
    for (Cut cut : AllCuts)
        dish->meatTemplates.push_back(Assets::LoadNow(MeatTemplateAddress(cut)).Result<Template>());
    for (int i = 0; i < pieces; ++i) {
        const int row = i / 4, column = i % 4;
        const float along = -0.105f + 0.07f * static_cast<float>(column) + (row == 1 ? 0.0175f : 0.0f);
        const float across = -0.065f + 0.065f * static_cast<float>(row);
        Object& view = AddViewMeat(*beef, AllCuts[static_cast<size_t>(i) % AllCuts.size()],
                                   {along, 0.016f + 0.002f * static_cast<float>(row % 2), across},
                                   75.0f + 23.0f * static_cast<float>(i));
        dish->viewMeats.push_back(Ref<Object>(view));
    }
    return *dish;
}

namespace {

void BuildGameGrillMaster(Scene&) {
    TableBase base = BuildTableBase();
    auto& mode = BuildModeTable<GameController_GrillMaster>(base, "GameController_GrillMaster");
    Object& hudRoot = mode.GetObject();
    mode.uiParam.textScore =
        Ref<Label>(AddScorePanel(hudRoot, "GameScore_Template", "SCORE", {-690, 440}, {500, 150}));
    mode.uiParam.textMeatCount = Ref<Label>(AddScorePanel(hudRoot, "MeatCount", "ON THE DISH", TimerAt));
    mode.dish = Ref<Dish>(GrillMasterDish());
    SetPerfectBonus(GrillMasterPerfectBonus);
    KeepCursorOnTop();
}

// ---- Best friend ----

// A guest's cup on the far side of the table with its eat area and the place a served piece flies to
// (the guest's mouth) as its children; a lifted piece hangs toward the camera, so the area lies a little
// nearer than the cup.
void AddGuestCup(Object& table, int id, Vec3 at) {
    Object& cup =
        AddModel(&table, "GuestCup_" + std::to_string(id), "tableware/sauce_cup.mesh",
                 {{"tableware/porcelain.png"}, {"tableware/sauce.png", Vec4(1.0f), 0.8f, 0.4f}}, at);
    cup.SetLayer(TableLayers::Dishes);
    Object& area = Object::Create("EatArea_" + std::to_string(id), &cup);
    area.SetLayer(TableLayers::Area);
    area.SetTag("eat_area");
    area.GetTransform().SetLocalPosition({0, 0.02f, -0.04f});
    auto& shape = area.AddComponent<BoxCollider>();
    shape.isTrigger = true;
    shape.size = {0.15f, 0.10f, 0.15f};
    area.AddComponent<EatAreaCollider>().id = id;
    Object& mouth = Object::Create("EatPos_" + std::to_string(id), &cup);
    mouth.SetTag("eat_pos_f" + std::to_string(id - 1));
    mouth.GetTransform().SetLocalPosition({0, 0.55f, 0.35f});
}

FriendCup& AddCupDisplay(Object& parent, int id, Vec2 at) {
    Object& cupObject = Object::Create("FriendCup_" + std::to_string(id), &parent);
    AddRect(cupObject).Place({0.5f, 0.5f}, {200, 220}, at);
    auto& cup = cupObject.AddComponent<FriendCup>();
    cup.eat_area_id = id;
    // The guest's order card: scaled away as a whole when the guest has no order.
    Image& display = AddPanel(cupObject, "Display", {190, 210}, {0, 0}, Colors::Clear, 28);
    Image& face = AddPanel(display.GetObject(), "Card", {190, 210}, {0, 0}, Lacquer, 28);
    hud::AddDropShadow(face, 28);
    face.outlineWidth = 5;
    face.outlineColor = Gold;
    hud::AddCard(display.GetObject(), "Paper", {160, 140}, {0, 22}, true).outlineWidth = 4;
    Image& icon = AddPanel(display.GetObject(), "Icon", {132, 132}, {0, 22}, Colors::White, 0);
    Image& gauge = hud::AddGauge(display.GetObject(), "Gauge", {164, 30}, {0, -76}, Vermilion);
    cup.uiParam.objRoot = Ref<Object>(display.GetObject());
    cup.uiParam.imageIcon = Ref<Image>(icon);
    cup.uiParam.imageGauge = Ref<Image>(gauge);
    return cup;
}

void BuildGameBestFriend(Scene&) {
    TableBase base = BuildTableBase();
    auto& mode = BuildModeTable<GameController_BestFriend>(base, "GameController_BestFriend");
    Object& hudRoot = mode.GetObject();
    mode.textScore =
        Ref<Label>(AddScorePanel(hudRoot, "GameScore_Template", "SCORE", {770, 440}, {340, 150}));
    // The guests sit across the table: left, centre, right. The vegetables move to the near side.
    if (Object* veggies = World::Find("Table/Plate_veggies"))
        veggies->GetTransform().SetLocalPosition({-0.22f, 0, -0.33f});
    const Vec3 cups[] = {{-0.34f, 0, 0.28f}, {0.0f, 0, 0.29f}, {0.34f, 0, 0.28f}};
    const Vec2 displays[] = {{-500, 415}, {0, 415}, {500, 415}};
    for (int i = 0; i < 3; ++i) {
        AddGuestCup(*base.tableRoot, i + 1, cups[i]);
        mode.friendCups.push_back(Ref<FriendCup>(AddCupDisplay(hudRoot, i + 1, displays[i])));
    }
    KeepCursorOnTop();
}

// ---- Free tables ----

void BuildGameFreeVertical(Scene&) {
    TableBase base = BuildTableBase();
    base.manager->playerNum = 4;
    BuildTableFlat(base);
    hud::EnsureCommonSprites();
    // Held upright (a 9:16 picture), the view steps back and up and opens wide, so that both dishes, the
    // plates and the mug fit its narrow width; the room's back wall fills the top.
    if (Object* camera = World::FindWithTag("MainCamera")) {
        camera->GetTransform().SetLocalPositionAndRotation({0, 1.45f, -0.80f}, Math::Euler(60, 0, 0));
        if (auto* view = camera->GetComponent<Camera>()) view->fieldOfView = 84;
    }
    // Up there the camera stands beside the hood over this table, which would fill the top of the view.
    if (Object* hood = World::Find("BrasolinShopInterior/Duct_0")) hood->SetActive(false);
    AddFreeTable(base);
    screens::AddMatchScreens(base);
    // The upright canvas is 1080 units wide: the paused settings page (1400 wide) shrinks to fit it.
    if (Object* settings = hud::CanvasOf().Find("Menu_GameSettings_Pause"))
        settings->GetTransform().SetLocalScale(Vec3(UprightWidth / 1400.0f, UprightWidth / 1400.0f, 1.0f));
    KeepCursorOnTop();
}

}  // namespace

void AddFreeTable(TableBase& base) {
    Object& canvas = hud::CanvasOf();
    Object& modeObject = Object::Create("GameController_Free", &canvas);
    AddRect(modeObject).Stretch();
    auto& controller = modeObject.AddComponent<GameController_Free>();
    base.manager->gameController = Ref<GameControllerBase>(controller);
    hud::AddMatchHud(*base.manager, canvas);
    controller.beer = Ref<Beer>(AddBeerMug(*base.tableRoot, canvas));
}

void RegisterModeScenes() {
    hud::RegisterGameTimerTemplate();
    SceneManager::Register("GameScore", BuildGameScore);
    SceneManager::Register("GameTimeAttack", BuildGameTimeAttack);
    SceneManager::Register("GameCombo", BuildGameCombo);
    SceneManager::Register("GameGrillMaster", BuildGameGrillMaster);
    SceneManager::Register("GameBestFriend", BuildGameBestFriend);
    SceneManager::Register("GameFreeVertical", BuildGameFreeVertical);
}

}  // namespace qz::content
