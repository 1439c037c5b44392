/*
 * Makes new menu pieces by cloning parts of an existing button, so they inherit the scene's look.
 * Each clone loses its text-id components before its own label is written, and is activated last.
 * The overloads that take a function first build the piece from the function's current text, then
 * hand label and function to VRLocalizedLabel.
 */
#include "vr/scene/hud/VRUIBuilder.h"

#include "shell/text/TextSetting.h"
#include "vr/scene/hud/VRLocalizedLabel.h"

namespace qz::vr {

using namespace engine;

namespace {

// Text-id labels would write their table text over the new label later.
void DropTextIds(Object& root) {
    // Inactive children are included because a cloned button is still inactive here. Removal is
    // immediate, so the components are gone before the copy is activated.
    for (UICommonText* text : root.GetComponentsInChildren<UICommonText>(true))
        Object::DestroyImmediate(*text);
}

}  // namespace

RectTransform& VRUIBuilder::CreateStretchedRect(const std::string& name, Object& parent) {
    Object& o = Object::Create(name, &parent);
    RectTransform& rect = AddRect(o);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    o.GetTransform().SetLocalScale(Vec3(1.0f));
    return rect;
}

Button* VRUIBuilder::CloneButton(Button* template_, const std::string& label, Object* parent) {
    if (!template_) return nullptr;
    Object& source = template_->GetObject();
    // The template is switched off only for the moment of cloning and gets its own state back. A
    // hidden template stays hidden, yet its copy ends up active.
    const bool wasActive = source.ActiveSelf();
    source.SetActive(false);  // the copy starts inactive: nothing of it runs before it is adjusted
    Object* under = parent ? parent : source.Parent();
    Object& copy = Object::Clone(source, under);
    // Pose and scale are written again as local values, so the copy sits under another parent just
    // as the template sits under its own.
    copy.GetTransform().SetLocalPositionAndRotation(source.GetTransform().LocalPosition(),
                                                    source.GetTransform().LocalRotation());
    copy.GetTransform().SetLocalScale(source.GetTransform().LocalScale());
    source.SetActive(wasActive);
    copy.SetName("Btn_" + label);
    DropTextIds(copy);
    if (Label* text = copy.GetComponentInChildren<Label>(true)) {
        const float size = text->Settings().fontSize;
        // The template's size is the upper limit: at font size 40 a long label may shrink to 16
        // but a short one never grows past 40.
        text->SetAutoSize(true, size * 0.4f, size);
        text->SetText(label);
    }
    Button* button = copy.GetComponent<Button>();
    if (button) button->onClick.RemoveAllListeners();
    copy.SetActive(true);
    return button;
}

Button* VRUIBuilder::CloneButton(Button* template_, const LabelFunction& label, Object* parent) {
    // An empty function gives an empty label. The object's name comes from this first text too.
    Button* button = CloneButton(template_, label ? label() : std::string(), parent);
    if (button) VRLocalizedLabel::Attach(button->GetObject().GetComponentInChildren<Label>(true), label);
    return button;
}

Label* VRUIBuilder::CreateSectionLabel(Button* template_, const std::string& label, Object& parent,
                                       Vec2 position, Vec2 size, const Object* fontContext) {
    if (!template_) return nullptr;
    Label* source = template_->GetObject().GetComponentInChildren<Label>(true);
    if (!source) return nullptr;
    // Only the label's object is cloned, not the button around it, so the heading carries over the
    // text style without the button's background or click handling.
    Object& copy = Object::Clone(source->GetObject(), &parent);
    copy.SetName("Section_" + label);
    DropTextIds(copy);
    RectTransform& rect = AddRect(copy);
    const RectTransform& templateRect = AddRect(template_->GetObject());
    // The anchors come from the button, not from its label, so position is measured from the same
    // reference as the button's own place. With the centred pivot it marks the middle of the
    // heading.
    rect.SetAnchors(templateRect.AnchorMin(), templateRect.AnchorMax());
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    copy.GetTransform().SetLocalScale(Vec3(1.0f));
    Label* text = copy.GetComponent<Label>();
    const float fontSize = source->Settings().fontSize;
    text->SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    // Unlike a button's label, a heading may grow slightly: font size 40 gives a range of 16 to
    // 44.
    text->SetAutoSize(true, fontSize * 0.4f, fontSize * 1.1f);
    text->color = SectionLabelColor;
    text->raycastTarget = false;
    TextSetting::ApplyBodyFont(text, fontContext);
    text->SetText(label);
    // The source label may have been inactive, and its clone would then stay hidden.
    copy.SetActive(true);
    return text;
}

Label* VRUIBuilder::CreateSectionLabel(Button* template_, const LabelFunction& label, Object& parent,
                                       Vec2 position, Vec2 size, const Object* fontContext) {
    Label* text =
        CreateSectionLabel(template_, label ? label() : std::string(), parent, position, size, fontContext);
    VRLocalizedLabel::Attach(text, label);
    return text;
}

}  // namespace qz::vr
