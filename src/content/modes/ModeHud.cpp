/*
 * Builds the match interface out of two basic pieces, a panel and a label; cards, gauges, score
 * panels and floating labels are put together from these. The helpers that make a composite return
 * the part that changes during play, such as a gauge's fill or a panel's value. AddMatchHud needs
 * the canvas to exist and ties the countdown to the game manager through two callbacks. The timer
 * is registered as a template, and EnsureCommonSprites fills a shared atlas whose pictures are
 * found by short text keys.
 */
#include "content/modes/ModeHud.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "content/modes/HudFollower.h"
#include "engine/core/Log.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"
#include "engine/replication/NetworkObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "foundation/ui/AtlasManager.h"
#include "match/GameTimer.h"
#include "match/hud/CountDown.h"
#include "match/hud/ScoreLabelManager.h"
#include "shell/text/TextSetting.h"

namespace qz::content::hud {

using namespace engine;

namespace {

const Color Lacquer = Colors::Hex(0x2A1A14, 0.92f), Vermilion = Colors::Hex(0xD8432A),
            Gold = Colors::Hex(0xE2B04A), Paper = Colors::Hex(0xF4E6C8), Charcoal = Colors::Hex(0x1A1210);

constexpr int LabelPool = 8;

// The common text of a caption the interface shows, or 0 for any other text.
int CaptionTextId(const std::string& caption) {
    // Matched on the exact English wording, so a caption reworded where it is used must be
    // reworded here too or it loses its translation. "TIME" from the timer gives 406.
    static const std::pair<const char*, int> captions[] = {
        {"SCORE", 401}, {"TIME", 406}, {"TARGET", 680}, {"COMBO", 681}, {"ON THE DISH", 682}};
    for (const auto& [text, id] : captions)
        if (caption == text) return id;
    return 0;
}

void Outline(Label& label, float width = 0.12f) {
    label.effects.outlineWidth = width;
    label.effects.outlineColor = {0.10f, 0.05f, 0.03f, 1.0f};
}

// A floating label: the text with a gold "PERFECT" badge above it.
ScoreLabel& AddScoreLabel(Object& pool, int index) {
    Object& root = Object::Create("ScoreLabel_" + std::to_string(index), &pool);
    AddRect(root).Place({0.5f, 0.5f}, {520, 120}, {0, -140});
    Label& text = AddLabel(root, "Text", {520, 100}, {0, 0}, 72, "");
    Outline(text, 0.15f);
    text.EditSettings().bold = true;
    // The radius of 27 is half the height of 54, which rounds the ends into a pill.
    Image& badge = AddPanel(root, "Perfect", {250, 54}, {0, 78}, Gold, 27);
    badge.outlineWidth = 4;
    badge.outlineColor = Vermilion;
    Label& word = AddLabel(badge.GetObject(), "Text", {250, 54}, {0, 0}, 36, "PERFECT", Charcoal);
    word.EditSettings().bold = true;
    auto& label = root.AddComponent<ScoreLabel>();
    label.textLabel = Ref<Label>(text);
    label.objPerfect = Ref<Object>(badge.GetObject());
    label.PopOvershoot = true;
    label.PopSeconds = 0.18f;
    label.FadeSeconds = 0.25f;
    // The badge is switched separately from the label, so a label can be shown without it. Both
    // start hidden.
    badge.GetObject().SetActive(false);
    root.SetActive(false);
    return label;
}

Object& BuildGameTimer(Object* parent) {
    Object& root = Object::Create("GameTimer", parent);
    AddRect(root).Place({0.5f, 0.5f}, {460, 150}, {0, 0});
    root.AddComponent<net::NetworkObject>();
    auto& timer = root.AddComponent<GameTimer>();
    Image& bg = AddPanel(root, "Bg", {460, 150}, {0, 0}, Lacquer, 26);
    AddDropShadow(bg, 26);
    bg.outlineWidth = 5;
    bg.outlineColor = Gold;
    Label& caption = AddLabel(bg.GetObject(), "Caption", {400, 50}, {0, 38}, 36, "TIME", Paper);
    Outline(caption);
    // AddGauge returns the moving fill, not its bed, so the timer can shorten it through
    // fillAmount.
    timer.uiParam.imageTimeGauge =
        Ref<Image>(AddGauge(bg.GetObject(), "Gauge", {400, 40}, {0, -25}, Vermilion));
    return root;
}

}  // namespace

std::shared_ptr<text::Font> Font() {
    // Made on the first call and shared by all labels after that. A failure is kept as well: the
    // error is logged once and later calls return the same null. The second font in the chain
    // stands in for characters the first one lacks.
    static std::shared_ptr<text::Font> font = [] {
        const std::vector<text::FontSource> chain{{"RocknRoll One"}, {"Noto Sans CJK JP"}};
        std::string error;
        auto made = text::Font::Create("Body", chain, {}, &error);
        if (!made) Log::Error("[Hud] {}", error);
        return made;
    }();
    return font;
}

Object& CanvasOf() {
    Object* canvas = World::Find("Canvas");
    // The canvas is looked up by name, so calling this before it has been built is a mistake in
    // the order of set-up and throws.
    if (!canvas) throw std::logic_error("the table's canvas is built before its interface");
    return *canvas;
}

// The position counts from the parent's centre with y upward. Panels are mere decoration to the
// pointer: raycastTarget is off, so they don't block what lies behind them.
Image& AddPanel(Object& parent, const char* name, Vec2 size, Vec2 position, Color color, float radius) {
    Object& object = Object::Create(name, &parent);
    AddRect(object).Place({0.5f, 0.5f}, size, position);
    auto& image = object.AddComponent<Image>();
    image.color = color;
    image.cornerRadius = radius;
    image.raycastTarget = false;
    return image;
}

// Text that matches a known caption also gets a UICommonText with its id. Anything else, such as
// the "0" of a score, gets none and keeps what its owner sets.
Label& AddLabel(Object& parent, const char* name, Vec2 size, Vec2 position, float fontSize,
                const std::string& text, Color color) {
    Object& object = Object::Create(name, &parent);
    AddRect(object).Place({0.5f, 0.5f}, size, position);
    auto& label = object.AddComponent<Label>();
    label.SetFont(Font());
    // The current language's body face, kept when the language changes.
    TextSetting::ApplyBodyFont(&label, nullptr);
    object.AddComponent<TextSetting>();
    // The panels' captions in the player's language; the English stands until the texts are loaded.
    if (int id = CaptionTextId(text); id > 0) object.AddComponent<UICommonText>().id = id;
    label.SetFontSize(fontSize);
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    // Without wrapping, a text wider than its box stays on one line, so a long number is not
    // broken in two.
    label.EditSettings().wrap = false;
    label.color = color;
    label.SetText(text);
    return label;
}

// Returns the value's label, which the caller updates; the panel and caption stay as built. The
// caption is kept 34 below the top edge: a panel 150 high puts it at 75 - 34 = 41 above the
// centre.
Label& AddScorePanel(Object& parent, const char* name, const std::string& caption, Vec2 position, Vec2 size) {
    Image& bg = AddPanel(parent, name, size, position, Lacquer, 26);
    AddDropShadow(bg, 26);
    bg.outlineWidth = 5;
    bg.outlineColor = Gold;
    Label& cap =
        AddLabel(bg.GetObject(), "Caption", {size.x - 40, 44}, {0, size.y * 0.5f - 34}, 34, caption, Gold);
    Outline(cap);
    Label& value = AddLabel(bg.GetObject(), "Value", {size.x - 30, 80}, {0, -18}, 68, "0", Paper);
    Outline(value, 0.14f);
    value.EditSettings().bold = true;
    return value;
}

Image& AddDropShadow(Image& panel, float radius) {
    Object& object = panel.GetObject();
    Object* parent = object.Parent();
    // A shadow needs a parent to stand in beside its panel. Without one nothing is made and the
    // panel itself is returned, so the result is not a shadow in that case.
    if (!parent) return panel;
    const RectTransform& rect = panel.GetRect();
    // Six larger in each direction gives a rim of 3 all round, and the radius grows by the same 3
    // to keep the corners parallel. The shadow is created last among its siblings, then takes the
    // panel's index, which moves the panel one place later.
    Image& shadow = AddPanel(*parent, "Shadow", rect.SizeDelta() + Vec2(6),
                             rect.AnchoredPosition() + Vec2(4, -8), Colors::Hex(0x0A0504, 0.45f), radius + 3);
    // Drawn just before its panel, so that the panel lies over it.
    shadow.GetObject().SetSiblingIndex(object.SiblingIndex());
    // As a sibling, the shadow is not hidden along with its panel, so this component has to watch
    // the panel for it.
    shadow.GetObject().AddComponent<HudShadow>().panel = Ref<Object>(object);
    return shadow;
}

Image& AddCard(Object& parent, const char* name, Vec2 size, Vec2 position, bool current) {
    Image& card = AddPanel(parent, name, size, position, current ? Paper : Colors::Hex(0xD9C7A2), 18);
    // The outline is set before the band, whose size and place are worked out from it. On a card
    // 200 high with an outline of 4, the band is 44 high and centred at 78 - 2 = 76, so its top is
    // at 98, just under the card's edge at 100.
    card.outlineWidth = current ? 6.0f : 4.0f;
    card.outlineColor = current ? Vermilion : Gold;
    // The paper's fold: a paler band across its top.
    Image& band = AddPanel(card.GetObject(), "Band", {size.x - 2 * card.outlineWidth, size.y * 0.22f},
                           {0, size.y * 0.39f - card.outlineWidth * 0.5f}, Colors::Hex(0xFFF8E6, 0.55f), 12);
    band.raycastTarget = false;
    return card;
}

Image& AddGauge(Object& parent, const char* name, Vec2 size, Vec2 position, Color fill) {
    Image& bed = AddPanel(parent, name, size, position, Charcoal, size.y * 0.5f);
    bed.outlineWidth = 3;
    bed.outlineColor = Colors::Hex(0x8A6A2E);
    // A border of 5 on each side: a gauge of 400 by 40 has a fill of 390 by 30, and its notches
    // stand at -97.5, 0 and 97.5.
    const Vec2 inner = size - Vec2(10);
    Image& bar = AddPanel(bed.GetObject(), "Fill", inner, {0, 0}, fill, inner.y * 0.5f);
    bar.type = Image::Type::Filled;
    bar.fillMethod = Image::FillMethod::Horizontal;
    bar.fillAmount = 1.0f;
    // A glossy highlight along the fill's upper half, and notches at each quarter, over it.
    Image& gloss =
        AddPanel(bed.GetObject(), "Gloss", {inner.x - inner.y * 0.5f, inner.y * 0.34f},
                 {inner.y * 0.25f, inner.y * 0.22f}, Colors::Hex(0xFFFFFF, 0.30f), inner.y * 0.17f);
    gloss.type = Image::Type::Filled;
    gloss.fillMethod = Image::FillMethod::Horizontal;
    // The gloss is a child of the bed, beside the fill, so it would stay at full length while the
    // fill shrinks; the follower copies the fill amount each frame.
    auto& follow = gloss.GetObject().AddComponent<HudFollower>();
    follow.source = Ref<Image>(bar);
    follow.followFill = true;
    for (int quarter = 1; quarter < 4; ++quarter)
        AddPanel(bed.GetObject(), "Notch", {3, inner.y * 0.6f},
                 {inner.x * (static_cast<float>(quarter) / 4.0f - 0.5f), 0}, Colors::Hex(0x1A1210, 0.45f), 1);
    return bar;
}

void AddMatchHud(GameManager& manager, Object& canvas) {
    // The pool of floating labels, stretched over the canvas; the manager finds it beside the game manager.
    Object& pool = Object::Create("ScoreLabels", &canvas);
    AddRect(pool).Stretch();
    auto& labels = manager.GetObject().AddComponent<ScoreLabelManager>();
    // All the labels are made in advance and hidden, so showing one during play needs no new
    // objects.
    for (int i = 0; i < LabelPool; ++i) labels.labels.push_back(Ref<ScoreLabel>(AddScoreLabel(pool, i)));

    // The countdown: a dark disc with the number.
    Object& root = Object::Create("CountDown", &canvas);
    AddRect(root).Stretch();
    // A square of 300 with a radius of 150 is a circle. The number has the same box and is created
    // after it, so it is drawn on top.
    Image& bg = AddPanel(root, "Bg", {300, 300}, {0, 60}, Lacquer, 150);
    bg.outlineWidth = 8;
    bg.outlineColor = Gold;
    Label& text = AddLabel(root, "Text", {300, 300}, {0, 60}, 200, " ", Paper);
    Outline(text, 0.12f);
    text.EditSettings().bold = true;
    auto& countdown = root.AddComponent<CountDown>();
    countdown.text = Ref<Label>(text);
    root.SetActive(false);
    // The callbacks keep their own copy of this reference, not the local variable. If the
    // countdown is gone, showing it returns a finished task, so whoever waits goes on, and the
    // second callback answers false.
    Ref<CountDown> ref(countdown);
    manager.screens.countdownShowAsync = [ref]() -> Task<> {
        return ref ? ref->ShowAsync() : CompletedTask();
    };
    manager.screens.countdownActive = [ref] { return ref && ref->IsActive(); };
}

void RegisterGameTimerTemplate() {
    Template::Register(GameTimerTemplateAddress,
                       [](Object* parent) -> Object& { return BuildGameTimer(parent); });
}

void EnsureCommonSprites() {
    // The shared atlas outlives scenes; one made while this scene is built is not registered yet.
    core::AtlasManager* atlas = World::FindFirst<core::AtlasManager>(true);
    if (!atlas) {
        Object& object = Object::Create("AtlasManager");
        atlas = &object.AddComponent<core::AtlasManager>();
    }
    if (!atlas->common) atlas->common = std::make_shared<core::SpriteAtlas>();
    auto add = [&](const std::string& key, const std::string& file) {
        // A key already in the atlas keeps its picture, so this can run again for every scene. A
        // picture that doesn't load leaves its key out, and a later call tries it again.
        if (atlas->common->Find(key)) return;
        std::shared_ptr<Texture> texture = LoadTextureNow(file);
        if (!texture) return;
        Sprite sprite;
        sprite.texture = texture;
        sprite.textureSize =
            Vec2(static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
        atlas->common->sprites.emplace(key, sprite);
    };
    // Five kinds with one plain picture and three order pictures each, 20 keys in all. Kind 2
    // gives "02" from icons/meat_02.png, and with step 3 "2-3" from icons/order_2-3.png.
    for (int type = 1; type <= 5; ++type) {
        add("0" + std::to_string(type), "icons/meat_0" + std::to_string(type) + ".png");
        for (int done = 1; done <= 3; ++done) {
            const std::string key = std::to_string(type) + "-" + std::to_string(done);
            add(key, "icons/order_" + key + ".png");
        }
    }
}

}  // namespace qz::content::hud
