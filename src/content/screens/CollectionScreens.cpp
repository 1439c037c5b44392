/*
 * Builds the title's lottery, collection, shop and chopstick pages as object trees on a canvas and
 * hands their roots, buttons and labels to Title, which is where the pages are reached from. Each
 * page is a full-screen root with a shade at its back, filled first and switched off last, so
 * nothing shows until its root is switched on. The shop and the collection also carry a component
 * of their own on the root, whose uiParam is filled here. The draw price and the rarity chances
 * are read from SystemManager while building and written as plain text, so they do not follow
 * later changes in the data.
 */
#include "content/screens/CollectionScreens.h"

#include <fmt/format.h>

#include "content/screens/LotteryReveal.h"
#include "content/screens/ScreenKit.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/GridScroller.h"
#include "engine/ui/ScrollRect.h"
#include "shell/app/SystemManager.h"
#include "shell/collection/AtlasManagerKM.h"
#include "shell/collection/ListCollectionGridAdapter.h"
#include "shell/title/CustomItem.h"
#include "shell/title/Shop.h"
#include "shell/title/Title.h"

namespace qz::content::screens {

using namespace engine;

namespace {

// A label or button with a fixed wording passes its id and an empty string. Id 0 goes with literal
// characters, or with a blank that is filled while the game runs.
constexpr int TextIdLottery = 600, TextIdCollection = 601, TextIdDraw = 607, TextIdRates = 608,
              TextIdUnlock = 609, TextIdClose = 309, TextIdShop = 103, TextIdBonus = 621, TextIdTips = 623,
              TextIdTipsBody = 624;

// The shade must keep the name "Bg", because AddDrawResult finds it by that name to darken it. The
// root starts at 1920 x 1080 and is then stretched to its parent.
Object& FullScreen(Object& canvas, const char* name) {
    Object& root = AddRoot(canvas, name, {1920, 1080});
    RectOf(root)->Stretch();
    AddBackShade(root, "Bg");
    return root;
}

// Takes no part in pointer hits, so a press on the picture reaches the button under it. The sprite
// is left empty for the caller or a component to set.
Image& Icon(Object& parent, const char* name, Vec2 size, Vec2 position) {
    Object& object = AddRoot(parent, name, size, position);
    auto& image = object.AddComponent<Image>();
    image.raycastTarget = false;
    return image;
}

// One cell of the collection grid: icon, count, name and (third child) the on-display marker.
Object& AddCellTemplate(Object& content) {
    // The marker is known by its place among the children, so a new child belongs after it; one
    // added earlier would shift it from third place.
    Image& cell = AddPaper(content, "Cell", {200, 200}, {0, 0});
    cell.color = Colors::Hex(0x3A2820);
    cell.outlineColor = Palette::Gold;
    Object& object = cell.GetObject();
    auto& button = object.AddComponent<Button>();
    button.targetGraphic = Ref<Graphic>(cell);
    MarkPadTarget(button);
    Icon(object, "Icon", {170, 170}, {0, 6});
    AddLabel(object, "Count_Text", {180, 40}, {0, -75}, 28, 0, " ", Palette::Paper);
    Image& marker = AddPanel(object, "Marker", {64, 64}, {-64, 64});
    marker.color = Palette::Vermilion;
    // Half of the 64 side, which turns the square into a disc.
    marker.cornerRadius = 32;
    marker.raycastTarget = false;
    AddLabel(marker.GetObject(), "Text", {56, 56}, {0, 0}, 34, 0, "★", Palette::Gold);
    AddLabel(object, "Name_Text", {180, 40}, {0, -75}, 24, 0, " ", Palette::Paper);
    // The template itself stays hidden; it only serves as the pattern handed to the grid.
    object.SetActive(false);
    return object;
}

// The adapter on the root receives the slots and the grid, while Title receives only the exit
// button and the root.
void AddCollection(Object& canvas, Title& title) {
    Object& root = FullScreen(canvas, "Menu_GachaCollection");
    // The lottery's banner takes the bottom 120 of the screen: the page stands above it.
    Image& panel = AddPanel(root, "Frame", {1800, 935}, {0, 65});
    // Centred at 65 with half its height 467.5, the panel ends at -402.5, which leaves 137.5 above
    // the screen's lower edge at -540. It is only a backdrop, so it takes no pointer hits.
    panel.raycastTarget = false;
    AddLabel(root, "Title_Text", {700, 80}, {0, 465}, 56, TextIdCollection, "", Palette::Gold);
    auto& adapter = root.AddComponent<ListCollectionGridAdapter>();

    // The display slots: what stands on the table, and the locked ones to buy.
    Object& slots = AddRoot(root, "Slots", {1700, 220}, {0, 310});
    for (int i = 0; i < 5; ++i) {
        ListCollectionGridAdapter::UIParam::SlotParam slot;
        // The centres run -680, -340, 0, 340, 680. With faces 300 wide that leaves gaps of 40 and
        // a row 1660 wide inside the 1700 of its parent.
        Image& face = AddPaper(slots, "Slot", {300, 210}, {-680 + 340.0f * static_cast<float>(i), 0});
        face.color = Colors::Hex(0x3A2820);
        face.outlineColor = Palette::Gold;
        auto& display = face.GetObject().AddComponent<Button>();
        display.targetGraphic = Ref<Graphic>(face);
        MarkPadTarget(display);
        slot.buttonDisplay = Ref<Button>(display);
        slot.icon = Ref<Image>(Icon(face.GetObject(), "Icon", {130, 130}, {0, 30}));
        slot.textName = Ref<Label>(AddLabel(face.GetObject(), "Name_Text", {280, 44}, {0, -60}, 28, 0, " "));
        slot.textNum = Ref<Label>(
            AddLabel(face.GetObject(), "Count_Text", {80, 40}, {110, 75}, 28, 0, " ", Palette::Gold));
        // Covers the whole face and is added after the icon and labels, so it lies over them. The
        // price and the unlock button are its children and vanish with it when objUnlock is
        // switched off.
        Image& lock = AddPanel(face.GetObject(), "Lock", {300, 210}, {0, 0});
        lock.color = Colors::Hex(0x140E0C, 0.95f);
        lock.cornerRadius = 22;
        slot.objUnlock = Ref<Object>(lock.GetObject());
        slot.textUnlockPrice = Ref<Label>(
            AddLabel(lock.GetObject(), "Price_Text", {260, 60}, {0, 40}, 44, 0, "", Palette::Gold));
        slot.buttonUnlock = Ref<Button>(AddButton(lock.GetObject(), "Button_Unlock", {220, 70}, {0, -50},
                                                  TextIdUnlock, "", ButtonStyle::Gold, 32));
        // The slot is copied into the list, so this comes after its last field is set. The list
        // order is the order on screen, left to right.
        adapter.uiParam.slotParams.push_back(slot);
    }

    // Every collectible, owned or not, in a grid that scrolls.
    Image& view = AddPanel(root, "Grid", {1700, 480}, {0, -50});
    view.color = Colors::Hex(0x140E0C);
    view.outlineWidth = 3;
    // Clips the rows to the 480 high window; without it the scrolled content would draw over the
    // slots and the exit button.
    view.GetObject().AddComponent<RectMask>();
    Object& content = AddRoot(view.GetObject(), "Content", {1700, 480});
    // Anchor and pivot are both at the top centre, so a taller content grows downward and the
    // first row stays at the window's top edge.
    RectOf(content)->Place({0.5f, 1.0f}, {1700, 480}, {0, 0}, {0.5f, 1.0f});
    auto& scroll = view.GetObject().AddComponent<ScrollRect>();
    scroll.content = Ref<RectTransform>(*RectOf(content));
    auto& grid = view.GetObject().AddComponent<GridScroller>();
    grid.scroll = Ref<ScrollRect>(scroll);
    grid.cellTemplate = Ref<Object>(AddCellTemplate(content));
    // Seven cells and six gaps take 7 x 200 + 6 x 30 = 1580, which with the padding still fits the
    // 1700 of the window. An eighth cell would need 1810.
    grid.cellsPerRow = 7;
    grid.cellSize = {200, 200};
    grid.spacing = {30, 30};
    grid.padding = {20, 25, 20, 25};
    adapter.grid = Ref<GridScroller>(grid);

    // Stands between the grid, which ends at -290, and the panel's lower edge at -402.5: the
    // button spans -312 to -388.
    Button& exit =
        AddButton(root, "Button_Exit", {300, 76}, {0, -350}, TextIdClose, "", ButtonStyle::Paper, 36);
    title.uiParam.menuGacha.buttonGachaCollectionExit = Ref<Button>(exit);
    title.uiParam.menuGacha.objGachaCollection = Ref<Object>(root);
    root.SetActive(false);
}

// Sums the catalogue's weights per rarity and writes each sum as a share of the total. Weights of
// 120, 60 and 20 make a total of 200 and show as 60.0%, 30.0% and 10.0%.
void AddRatePage(Object& canvas, Title& title) {
    Object& root = FullScreen(canvas, "Menu_GachaRate");
    Image& card = AddPaper(root, "Card", {900, 620}, {0, 0});
    AddLabel(card.GetObject(), "Title_Text", {700, 80}, {0, 230}, 52, TextIdRates, "", Palette::Vermilion)
        .effects.outlineWidth = 0;
    // The chance of each rarity, from the catalogue's weights.
    SystemManager* system = SystemManager::Current();
    // Indexed by the rarity itself, so entry 0 stays unused.
    std::array<int, 4> weights{};
    int total = 0;
    // Without a system or its data the sums stay zero and the page is still built.
    if (system && system->GachaData)
        for (const SD_GachaData::Data& row : system->GachaData->datas) {
            // The clamp keeps the index inside the array: a row of rarity 0 counts as 1 and one of
            // rarity 5 counts as 3. Its weight enters the total either way, so the shares still
            // cover the whole catalogue.
            weights[static_cast<size_t>(std::clamp(row.RARE, 1, 3))] += row.GACHA_RATE;
            total += row.GACHA_RATE;
        }
    for (int rare = 1; rare <= 3; ++rare) {
        // The rows stand at 110, 0 and -110.
        float y = 110 - 110.0f * static_cast<float>(rare - 1);
        // The rarity as the result shows it: a row of gold stars.
        Object& stars = AddRoot(card.GetObject(), "Rare", {300, 80}, {-160, y});
        // The row is centred on its parent: one star at 0, two at -36 and 36, three at -72, 0 and
        // 72. The step of 72 is a little less than the star's 76, so neighbours overlap slightly.
        for (int i = 0; i < rare; ++i)
            Icon(stars, "Star", {76, 76},
                 {72.0f * (static_cast<float>(i) - 0.5f * static_cast<float>(rare - 1)), 0})
                .sprite = UiSprite("lottery/star.png");
        // A total of zero gives 0.0 instead of a division by zero, and the 100.0 keeps the
        // division from being done in integers. Each share is rounded by itself, so three equal
        // weights show 33.3% each.
        double share = total > 0 ? 100.0 * weights[static_cast<size_t>(rare)] / total : 0.0;
        AddLabel(card.GetObject(), "Rate_Text", {300, 80}, {180, y}, 52, 0, fmt::format("{:.1f}%", share),
                 Palette::Ink)
            .effects.outlineWidth = 0;
    }
    Button& exit = AddButton(card.GetObject(), "Button_Exit", {300, 80}, {0, -240}, TextIdClose, "",
                             ButtonStyle::Lacquer, 36);
    title.uiParam.menuGacha.buttonGachaRateExit = Ref<Button>(exit);
    title.uiParam.menuGacha.objGachaRate = Ref<Object>(root);
    root.SetActive(false);
}

// The moving part of the page comes from AddLotteryReveal. Its references are copied into
// gachaResult, through which the prize's picture, name and count can be filled and the animator
// driven.
void AddDrawResult(Object& canvas, Title& title) {
    Object& root = FullScreen(canvas, "Menu_GachaResult");
    // Relies on FullScreen having named the shade "Bg" and on that object carrying an Image.
    root.Find("Bg")->GetComponent<Image>()->color =
        Colors::Hex(0x0C0806, 0.8f);  // darker, so the light shows
    Title::UIParam::GachaMenu::GachaResult& ui = title.uiParam.menuGacha.gachaResult;
    LotteryReveal reveal = AddLotteryReveal(root);
    ui.animator = reveal.animator;
    ui.icon = reveal.icon;
    ui.textName = reveal.textName;
    ui.textNum = reveal.textNum;
    // Added after the reveal, so it draws over it, and placed below the name plate, whose lower
    // edge is at -325.
    ui.buttonExit = Ref<Button>(
        AddButton(root, "Button_Exit", {320, 84}, {0, -430}, TextIdClose, "", ButtonStyle::Paper, 38));
    title.uiParam.menuGacha.objGachaResult = Ref<Object>(root);
    root.SetActive(false);
}

}  // namespace

// Makes the atlas manager as an object of its own, outside the canvas, before the pages, then the
// menu and its three sub-pages.
void AddLotteryScreens(Object& canvas, Title& title) {
    Object& atlas = Object::Create("AtlasManager");
    atlas.AddComponent<AtlasManagerKM>();

    Object& root = FullScreen(canvas, "Menu_Gacha");
    Image& card = AddPanel(root, "Card", {1000, 760}, {0, 0});
    Object& c = card.GetObject();
    AddLabel(c, "Title_Text", {700, 90}, {0, 290}, 64, TextIdLottery, "", Palette::Gold);
    Title::UIParam::GachaMenu& ui = title.uiParam.menuGacha;
    // The capsule-toy machine the draws come from.
    Image& machine = Icon(c, "Machine", {216, 270}, {0, 102});
    machine.sprite = UiSprite("lottery/machine.png");
    // "0/0" only holds the place until the real count is written through this reference.
    ui.textCollectionCount =
        Ref<Label>(AddLabel(c, "Count_Text", {400, 60}, {0, -62}, 44, 0, "0/0", Palette::Paper));
    SystemManager* system = SystemManager::Current();
    // Falls back to 0 when the system or its common data is absent, so the menu can be built
    // without them.
    int price = system && system->CommonData ? system->CommonData->GetInt(210) : 0;
    Button& draw =
        AddButton(c, "Button_Draw", {420, 100}, {-230, -170}, TextIdDraw, "", ButtonStyle::Vermilion, 44);
    // What a draw costs, on a gold tag pinned to the button's corner.
    Image& tag = AddPlate(draw.GetObject(), "Price", {130, 54}, {170, 50});
    // The button's corner is at (210, 50) and the tag's centre at (170, 50), so the tag stands out
    // 25 to the right and 27 above. It ignores the pointer so that a press on it still reaches the
    // draw button.
    tag.color = Palette::Gold;
    tag.outlineColor = Palette::Lacquer;
    tag.raycastTarget = false;
    AddLabel(tag.GetObject(), "Price_Text", {110, 46}, {0, 0}, 34, 0, std::to_string(price), Palette::Ink)
        .effects.outlineWidth = 0;
    ui.buttonGacha = Ref<Button>(draw);
    ui.buttonGachaRate = Ref<Button>(
        AddButton(c, "Button_Rate", {420, 100}, {230, -170}, TextIdRates, "", ButtonStyle::Lacquer, 44));
    ui.buttonGachaCollection = Ref<Button>(AddButton(c, "Button_Collection", {420, 90}, {-230, -295},
                                                     TextIdCollection, "", ButtonStyle::Gold, 40));
    // The exit of the whole lottery sits directly in uiParam, while the exits of the sub-pages sit
    // inside menuGacha.
    title.uiParam.buttonExitGacha = Ref<Button>(
        AddButton(c, "Button_Exit", {420, 90}, {230, -295}, TextIdClose, "", ButtonStyle::Paper, 40));
    title.uiParam.objGacha = Ref<Object>(root);
    root.SetActive(false);
    // The sub-pages go onto the same canvas after the menu, so they draw over it when both are
    // switched on.
    AddRatePage(canvas, title);
    AddDrawResult(canvas, title);
    AddCollection(canvas, title);
}

// The Shop component sits on the page's root and so is switched off and on with it. Title gets
// only the exit button and the root; everything else goes into Shop's own uiParam.
void AddShop(Object& canvas, Title& title) {
    Object& root = FullScreen(canvas, "Menu_Shop");
    Image& card = AddPanel(root, "Card", {1000, 700}, {0, 40});
    Object& c = card.GetObject();
    AddLabel(c, "Title_Text", {700, 90}, {0, 265}, 64, TextIdShop, "", Palette::Gold);
    auto& shop = root.AddComponent<Shop>();
    Shop::UIParam& ui = shop.uiParam;
    Image& offer = AddPaper(c, "Offer", {820, 260}, {0, 60});
    AddLabel(offer.GetObject(), "Offer_Text", {480, 70}, {-130, 60}, 44, TextIdBonus, "", Palette::Ink)
        .effects.outlineWidth = 0;
    ui.textRewardValue = Ref<Label>(
        AddLabel(offer.GetObject(), "Value_Text", {260, 80}, {250, 60}, 60, 0, "", Palette::Vermilion));
    ui.textRewardValue->effects.outlineWidth = 0;
    ui.textRewardRemainTime = Ref<Label>(
        AddLabel(offer.GetObject(), "Remain_Text", {480, 60}, {-130, -50}, 38, 0, "", Palette::Ink));
    ui.textRewardRemainTime->effects.outlineWidth = 0;
    Button& reward =
        AddButton(offer.GetObject(), "Button_Reward", {260, 90}, {250, -50}, 0, "▶", ButtonStyle::Gold, 44);
    ui.buttonReward = Ref<Button>(reward);
    // A disc near the reward button's upper right corner, its radius half its side. It joins the
    // list of icons that mark the bonus as ready, and lets presses through to the button.
    Image& glow = AddPanel(reward.GetObject(), "Ready", {40, 40}, {115, 35});
    glow.color = Palette::Vermilion;
    glow.cornerRadius = 20;
    glow.raycastTarget = false;
    ui.objRewardUpdateIcons.push_back(Ref<Object>(glow.GetObject()));
    ui.buttonTips = Ref<Button>(
        AddButton(c, "Button_Tips", {360, 86}, {-200, -200}, TextIdTips, "", ButtonStyle::Lacquer, 38));
    title.uiParam.buttonExitShop = Ref<Button>(
        AddButton(c, "Button_Exit", {360, 86}, {200, -200}, TextIdClose, "", ButtonStyle::Paper, 38));
    // The tips are a second page on the canvas and not a child of the shop's root, so switching
    // the shop off does not hide them. Being added later, they draw over the shop.
    Object& tips = FullScreen(canvas, "Menu_Tips");
    Image& tipsCard = AddPaper(tips, "Card", {1100, 600}, {0, 0});
    AddLabel(tipsCard.GetObject(), "Text", {980, 400}, {0, 50}, 40, TextIdTipsBody, "", Palette::Ink)
        .effects.outlineWidth = 0;
    ui.buttonTipsExit = Ref<Button>(AddButton(tipsCard.GetObject(), "Button_Exit", {300, 80}, {0, -220},
                                              TextIdClose, "", ButtonStyle::Lacquer, 36));
    ui.objTips = Ref<Object>(tips);
    tips.SetActive(false);
    title.uiParam.objShop = Ref<Object>(root);
    root.SetActive(false);
}

// Builds six items whose position in chopSticks is also the number in the picture's file name, so
// the order of the loop must stay.
void AddChopsticks(Object& canvas, Title& title) {
    Object& root = FullScreen(canvas, "Menu_Custom");
    Image& card = AddPanel(root, "Card", {1500, 640}, {0, 0});
    AddLabel(card.GetObject(), "Title_Text", {700, 90}, {0, 245}, 60, 603, "", Palette::Gold);
    for (int i = 0; i < 6; ++i) {
        // The centres run from -575 to 575 in steps of 230, which leaves 20 between faces 210
        // wide.
        Image& face =
            AddPaper(card.GetObject(), "Item", {210, 300}, {-575 + 230.0f * static_cast<float>(i), 20});
        face.color = Colors::Hex(0x3A2820);
        face.outlineColor = Palette::Gold;
        auto& button = face.GetObject().AddComponent<Button>();
        button.targetGraphic = Ref<Graphic>(face);
        MarkPadTarget(button);
        Image& picture = Icon(face.GetObject(), "Icon", {190, 280}, {0, 0});
        // A picture that fails to load is caught for its own item, so the other pairs and the rest
        // of the page are still built.
        try {
            picture.sprite.texture =
                LoadTextureNow("cursor/chopsticks_" + std::to_string(i) + "_neutral.png");
            // Read from the loaded texture, so it has to follow the load. If the load throws, the
            // size is left as it was.
            picture.sprite.textureSize = Vec2(static_cast<float>(picture.sprite.texture->Width()),
                                              static_cast<float>(picture.sprite.texture->Height()));
        } catch (const std::exception&) {
            picture.color = Palette::Muted;  // without its picture the pair shows as a plain stick
        }
        auto& item = face.GetObject().AddComponent<CustomItem>();
        item.uiParam.button = Ref<Button>(button);
        // Added after the picture, so it lies over it and dims it while the pair is not available.
        Image& cover = AddPanel(face.GetObject(), "Disable", {210, 300}, {0, 0});
        cover.color = Colors::Hex(0x140E0C, 0.85f);
        cover.cornerRadius = 22;
        item.uiParam.objDisable = Ref<Object>(cover.GetObject());
        // The first pair starts uncovered and the other five covered, until objDisable is switched
        // for them.
        cover.GetObject().SetActive(i != 0);
        title.uiParam.menuCustom.chopSticks.push_back(Ref<CustomItem>(item));
    }
    title.uiParam.buttonExitCustom = Ref<Button>(AddButton(
        card.GetObject(), "Button_Exit", {300, 80}, {0, -250}, TextIdClose, "", ButtonStyle::Paper, 36));
    title.uiParam.objCustom = Ref<Object>(root);
    root.SetActive(false);
}

}  // namespace qz::content::screens
