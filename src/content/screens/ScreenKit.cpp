#include "content/screens/ScreenKit.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "shell/text/TextSetting.h"

namespace qz::content::screens {

using namespace engine;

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
    if (!EventSystem::Current()) Object::Create("EventSystem").AddComponent<EventSystem>();
    return object;
}

Object& AddRoot(Object& parent, const char* name, Vec2 size, Vec2 position, Vec2 anchor) {
    Object& object = Object::Create(name, &parent);
    AddRect(object).Place(anchor, size, position);
    return object;
}

Image& AddPanel(Object& parent, const char* name, Vec2 size, Vec2 position, Vec2 anchor) {
    Object& object = AddRoot(parent, name, size, position, anchor);
    auto& image = object.AddComponent<Image>();
    image.color = Palette::Lacquer;
    image.cornerRadius = 36;
    image.outlineWidth = 6;
    image.outlineColor = Palette::Gold;
    return image;
}

Image& AddPaper(Object& parent, const char* name, Vec2 size, Vec2 position) {
    Image& image = AddPanel(parent, name, size, position);
    image.color = Palette::Paper;
    image.cornerRadius = 22;
    image.outlineWidth = 4;
    image.outlineColor = Palette::Vermilion;
    return image;
}

Image& AddShade(Object& parent, const char* name) {
    Object& object = Object::Create(name, &parent);
    AddRect(object).Stretch();
    auto& image = object.AddComponent<Image>();
    image.color = Palette::Shade;
    return image;
}

Label& AddLabel(Object& parent, const char* name, Vec2 size, Vec2 position, float fontSize, int textId,
                const std::string& text, Color color) {
    Object& object = AddRoot(parent, name, size, position);
    auto& label = object.AddComponent<Label>();
    label.SetFontSize(fontSize);
    label.SetAutoSize(true, fontSize * 0.45f, fontSize);
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    label.SetWrap(true);
    label.SetText(text);
    label.color = color;
    label.effects.outlineWidth = 0.12f;
    label.effects.outlineColor = Palette::Ink;
    TextSetting::ApplyBodyFont(&label, nullptr);
    object.AddComponent<TextSetting>();
    if (textId > 0) object.AddComponent<UICommonText>().id = textId;
    return label;
}

Button& AddButton(Object& parent, const char* name, Vec2 size, Vec2 position, int textId,
                  const std::string& text, ButtonStyle style, float fontSize) {
    Image& face = AddPanel(parent, name, size, position);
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
        case ButtonStyle::Paper:
            face.color = Palette::Paper;
            face.outlineColor = Palette::Vermilion;
            textColor = Palette::Ink;
            break;
    }
    auto& button = face.GetObject().AddComponent<Button>();
    button.targetGraphic = Ref<Graphic>(face);
    button.tints.highlighted = Colors::Hex(0xFFE9C8);
    button.tints.pressed = Colors::Hex(0xB8A090);
    button.tints.selected = Colors::Hex(0xFFE9C8);
    Label& label =
        AddLabel(face.GetObject(), "Text", size - Vec2(40, 16), {0, 0}, fontSize, textId, text, textColor);
    if (style == ButtonStyle::Paper) label.effects.outlineWidth = 0;
    return button;
}

Label* ButtonLabel(Button& button) {
    Object* text = nullptr;
    for (size_t i = 0; i < button.GetObject().ChildCount(); ++i)
        if (button.GetObject().Child(i).Name() == "Text") text = &button.GetObject().Child(i);
    return text ? text->GetComponent<Label>() : nullptr;
}

}  // namespace qz::content::screens
