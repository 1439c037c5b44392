/*
 * Creates the styled pieces that screens are put together from, each as a new object, and returns
 * the object or its main component so that the caller can go on adjusting it. The pieces build on
 * one another: `AddRoot` creates and places an object, `AddPanel` gives it a lacquer image, and
 * papers, buttons, rows and plates start from that panel and override what differs. Pictures come
 * through the cache in `UiSprite`. Children added later lie in front, so the order of calls
 * matters.
 */
#include "content/screens/ScreenKit.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "foundation/input/VirtualMouse.h"
#include "shell/text/TextSetting.h"
#include "shell/title/Title.h"

namespace qz::content::screens {

using namespace engine;

namespace {

// The pictures of the pieces' surfaces.
constexpr const char* LacquerSurface = "ui/lacquer.png";
constexpr const char* PaperSurface = "ui/paper.png";
constexpr const char* FaceSurface = "ui/sheen.png";

// Tints of every button: a warm glow under the pointer, a sink when pressed. Above 1 brightens.
void Feedback(Selectable& button) {
    button.tints.normal = Colors::White;
    button.tints.highlighted = Color(1.22f, 1.14f, 1.02f, 1.0f);
    // Selection looks the same as hovering, so a button chosen by pad glows like one under the
    // pointer.
    button.tints.selected = button.tints.highlighted;
    button.tints.pressed = Color(0.70f, 0.64f, 0.60f, 1.0f);
    button.tints.disabled = Color(0.55f, 0.52f, 0.50f, 0.75f);
    button.tints.fadeSeconds = 0.08f;
}

// A soft light along the top of a raised face, over any colour.
void AddGloss(Object& face, Vec2 size, float radius) {
    Object& gloss = Object::Create("Gloss", &face);
    // The margin is 9 percent of the height, held between 4 and 10. A face 100 high gets a margin
    // of 9 and a strip 42 high, centred 30 below the top edge. The radius shrinks by the same
    // margin to follow the face's corner.
    const float inset = std::clamp(size.y * 0.09f, 4.0f, 10.0f);
    AddRect(gloss).Place({0.5f, 1.0f}, {size.x - inset * 2, size.y * 0.42f}, {0, -inset - size.y * 0.21f});
    auto& image = gloss.AddComponent<Image>();
    image.color = Color(1.0f, 0.96f, 0.88f, 0.16f);
    image.cornerRadius = std::max(radius - inset, 2.0f);
    // The strip lies over the face and must not take its presses.
    image.raycastTarget = false;
}

}  // namespace

// Returns a copy of the cached sprite. A file that fails is cached too, without a texture, so it
// is logged once and not tried again during the run.
Sprite UiSprite(const std::string& file) {
    // Pictures stay loaded for the whole run; the pieces share them.
    static std::unordered_map<std::string, Sprite> loaded;
    if (auto found = loaded.find(file); found != loaded.end()) return found->second;
    Sprite sprite;
    // A picture that cannot be loaded is logged and costs only the picture; the screen is still
    // built.
    try {
        sprite.texture = LoadTextureNow(file);
    } catch (const std::exception& error) {
        Log::Error("[Screens] {}", error.what());
    }
    if (sprite.texture)
        sprite.textureSize =
            Vec2(static_cast<float>(sprite.texture->Width()), static_cast<float>(sprite.texture->Height()));
    loaded.emplace(file, sprite);
    return sprite;
}

Object& AddCamera() {
    Object& object = Object::Create("Main Camera");
    object.SetTag("MainCamera");
    auto& camera = object.AddComponent<Camera>();
    camera.backgroundColor = Palette::Charcoal;
    return object;
}

Object& AddCanvas(const char* name, int sortingOrder) {
    Object& object = Object::Create(name);
    AddRect(object);
    auto& canvas = object.AddComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    // Made only when none is current, so a further canvas does not bring a second one.
    if (!EventSystem::Current()) Object::Create("EventSystem").AddComponent<EventSystem>();
    return object;
}

// `Place` takes the anchor first, whereas the functions here take it last. The object has no
// image, which also makes it fit for grouping other pieces.
Object& AddRoot(Object& parent, const char* name, Vec2 size, Vec2 position, Vec2 anchor) {
    Object& object = Object::Create(name, &parent);
    AddRect(object).Place(anchor, size, position);
    return object;
}

// Pointer hits are left at the image's default, so callers switch them off for panels that are
// mere decoration.
Image& AddPanel(Object& parent, const char* name, Vec2 size, Vec2 position, Vec2 anchor) {
    Object& object = AddRoot(parent, name, size, position, anchor);
    auto& image = object.AddComponent<Image>();
    image.sprite = UiSprite(LacquerSurface);
    image.color = Colors::Hex(0x3A241B);  // the grain's light brings it down to the lacquer's tone
    image.cornerRadius = 36;
    image.outlineWidth = 6;
    image.outlineColor = Palette::Gold;
    return image;
}

Image& AddPaper(Object& parent, const char* name, Vec2 size, Vec2 position) {
    Image& image = AddPanel(parent, name, size, position);
    image.sprite = UiSprite(PaperSurface);
    image.color = Palette::Paper;
    image.cornerRadius = 22;
    image.outlineWidth = 4;
    image.outlineColor = Palette::Vermilion;
    return image;
}

// Stretched over the parent, whatever its size.
Image& AddShade(Object& parent, const char* name) {
    Object& object = Object::Create(name, &parent);
    AddRect(object).Stretch();
    auto& image = object.AddComponent<Image>();
    image.color = Palette::Shade;
    return image;
}

Image& AddBackShade(Object& parent, const char* name) {
    Image& shade = AddShade(parent, name);
    shade.GetObject().AddComponent<OnClickBG>();
    return shade;
}

// `text` is shown as given; an id above 0 also attaches a `UICommonText` with that id. Every label
// gets an ink outline, which callers set to 0 where they want plain text.
Label& AddLabel(Object& parent, const char* name, Vec2 size, Vec2 position, float fontSize, int textId,
                const std::string& text, Color color) {
    Object& object = AddRoot(parent, name, size, position);
    auto& label = object.AddComponent<Label>();
    label.SetFontSize(fontSize);
    // Text too long for its box may shrink to 45 percent: a size of 40 can go down to 18.
    label.SetAutoSize(true, fontSize * 0.45f, fontSize);
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    label.SetWrap(true);
    label.SetText(text);
    label.color = color;
    label.effects.outlineWidth = 0.12f;
    label.effects.outlineColor = Palette::Ink;
    // The font is applied at once, and the `TextSetting` added next stays on the object. Templates
    // that are to be copied have to remove it, as the avatar cell does.
    TextSetting::ApplyBodyFont(&label, nullptr);
    object.AddComponent<TextSetting>();
    if (textId > 0) object.AddComponent<UICommonText>().id = textId;
    return label;
}

// Marks the button with the virtual mouse's snap tag. It uses the object's tag, so setting another
// tag later would undo it.
void MarkPadTarget(Button& button) {
    button.GetObject().SetTag(input::VirtualMouse::SnapTag);
}

Button& AddButton(Object& parent, const char* name, Vec2 size, Vec2 position, int textId,
                  const std::string& text, ButtonStyle style, float fontSize) {
    Image& face = AddPanel(parent, name, size, position);
    face.sprite = UiSprite(FaceSurface);
    // Half the height, at most 44: a button 86 high gets 43 and fully round ends, one 96 high gets
    // 44 and a short straight side.
    face.cornerRadius = std::min(size.y * 0.5f, 44.0f);
    face.outlineWidth = 5;
    Color textColor = Colors::White;
    switch (style) {
        case ButtonStyle::Vermilion: face.color = Palette::Vermilion; break;
        case ButtonStyle::Lacquer: face.color = Palette::Lacquer; break;
        case ButtonStyle::Gold:
            face.color = Palette::Gold;
            face.outlineColor = Palette::Lacquer;
            break;
        // Paper swaps the surface as well as the colours, and its ink text needs neither the gloss
        // nor the outline below.
        case ButtonStyle::Paper:
            face.sprite = UiSprite(PaperSurface);
            face.color = Palette::Paper;
            face.outlineColor = Palette::Vermilion;
            textColor = Palette::Ink;
            break;
    }
    auto& button = face.GetObject().AddComponent<Button>();
    // The tints act on the face, not on the label.
    button.targetGraphic = Ref<Graphic>(face);
    MarkPadTarget(button);
    Feedback(button);
    // Added before the label, so that the light lies behind the text.
    if (style != ButtonStyle::Paper) AddGloss(face.GetObject(), size, face.cornerRadius);
    // Leaves 20 free at each side and 8 above and below. The name "Text" is what `ButtonLabel`
    // searches for, so the two must agree.
    Label& label =
        AddLabel(face.GetObject(), "Text", size - Vec2(40, 16), {0, 0}, fontSize, textId, text, textColor);
    if (style == ButtonStyle::Paper) label.effects.outlineWidth = 0;
    return button;
}

// Looks at direct children only. If several are called "Text" the last one counts; without one, or
// without a `Label` on it, the result is null.
Label* ButtonLabel(Button& button) {
    Object* text = nullptr;
    for (size_t i = 0; i < button.GetObject().ChildCount(); ++i)
        if (button.GetObject().Child(i).Name() == "Text") text = &button.GetObject().Child(i);
    return text ? text->GetComponent<Label>() : nullptr;
}

Image& AddRow(Object& parent, const char* name, Vec2 size, Vec2 position) {
    Image& row = AddPanel(parent, name, size, position);
    row.color = Colors::Hex(0x4A3024);
    row.cornerRadius = std::min(size.y * 0.5f, 18.0f);
    row.outlineWidth = 2;
    row.outlineColor = Colors::Hex(0xE2B04A, 0.55f);
    return row;
}

Image& AddPlate(Object& parent, const char* name, Vec2 size, Vec2 position) {
    Image& plate = AddPanel(parent, name, size, position);
    plate.sprite = UiSprite(FaceSurface);
    plate.color = Colors::Hex(0x5A3A2A);
    // A fifth of the shorter side, at most 20: a plate of 60 by 90 gets 12.
    plate.cornerRadius = std::min(std::min(size.x, size.y) * 0.2f, 20.0f);
    plate.outlineWidth = 3;
    plate.outlineColor = Palette::Gold;
    return plate;
}

Button& AddTab(Object& parent, const char* name, Vec2 size, Vec2 position, int textId,
               const std::string& text, float fontSize) {
    Button& tab = AddButton(parent, name, size, position, textId, text, ButtonStyle::Vermilion, fontSize);
    // The disabled state stands for "chosen" here, so a tab disabled for another reason would look
    // chosen too.
    tab.tints.disabled = Color(1.45f, 1.20f, 0.70f, 1.0f);  // the chosen tab glows instead of greying out
    return tab;
}

Image& AddLogo(Object& parent, const char* name, float width, Vec2 position, Vec2 anchor) {
    Sprite sprite = UiSprite("logo/logo.png");
    // Keeps the picture's proportions. If it failed to load its size is not above 1, and the fixed
    // ratio avoids a division by zero: a width of 800 then gives a height of 350.
    const float aspect = sprite.textureSize.x > 1 ? sprite.textureSize.y / sprite.textureSize.x : 0.4375f;
    Object& object = AddRoot(parent, name, {width, width * aspect}, position, anchor);
    auto& image = object.AddComponent<Image>();
    image.sprite = sprite;
    image.raycastTarget = false;
    return image;
}

}  // namespace qz::content::screens
