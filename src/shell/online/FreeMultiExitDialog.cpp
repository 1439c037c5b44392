/*
 * Asks in a shared free-play session whether to leave for the title. Create builds the widgets
 * once under the root canvas and leaves the dialog's own object active with its panel hidden, so
 * that OnStep can go on watching for the opening key. Pad, keyboard and pointer meet in the same
 * few methods: Select moves the choice, Confirm closes and acts on it. Button 0 is yes and button
 * 1 is no throughout, and isOpen guards against input that comes after closing.
 */
#include "shell/online/FreeMultiExitDialog.h"

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/input/InputManager.h"
#include "net/SessionManager.h"
#include "shell/IMatch.h"
#include "shell/app/SystemManager.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"

namespace qz {

using namespace engine;

namespace {

// Chooses its button when a pointer comes over it.
class HoverSelect final : public Component, public PointerEnterHandler {
public:
    // A checked reference, as the pointer event may come when the dialog is already gone.
    Ref<FreeMultiExitDialog> dialog;
    int index = 0;
    void OnPointerEnter(PointerEventData&) override {
        if (FreeMultiExitDialog* d = dialog.Get()) d->Select(index);
    }
};

// The fallbacks stand in the order Japanese, English, simplified and traditional Chinese, the same
// as for the two button labels.
std::string MessageText() {
    return TextUtils::GetTextOrFallback(
        FreeMultiExitDialog::TextIdMessage, "「みんなでBrasolin」をやめて\nタイトルにもどりますか?",
        "Leave \"Brasolin Together\"\nand return to the title screen?",
        "要结束“大家一起Brasolin”\n并返回标题画面吗?", "要結束「大家一起Brasolin」\n並返回標題畫面嗎?");
}

// Labels take no pointer hits, so a press on the words reaches the button beneath them. A null
// font is allowed and leaves the label's own until Build supplies the loaded one.
Label& AddLabel(Object& object, const std::string& text, const std::shared_ptr<text::Font>& font) {
    Label& label = object.AddComponent<Label>();
    if (font) label.SetFont(font);
    label.SetText(text);
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    label.raycastTarget = false;
    object.AddComponent<TextSetting>();
    return label;
}

// Reads as not pressed while there is no input manager, which is tested before its instance is
// asked for.
bool ButtonDown(qz::input::ButtonID button) {
    auto* buttons = qz::input::InputManager::IsEmpty() ? nullptr : qz::input::InputManager::Instance();
    return buttons && buttons->GetButtonDown(button, 0);
}

}  // namespace

// Returns null, after a warning, when no tagged cursor root or no root canvas above it is found,
// so callers have to check the result.
FreeMultiExitDialog* FreeMultiExitDialog::Create() {
    Object* cursorRoot = World::FindWithTag("cursor_root", true);
    Canvas* canvas = cursorRoot ? Canvas::Of(*cursorRoot) : nullptr;
    // The root canvas above the cursors' one.
    while (canvas && !canvas->IsRootCanvas()) {
        // Each round continues from the canvas's parent, so the search climbs; a canvas without a
        // parent ends it with null.
        Object* parent =
            canvas->GetTransform().Parent() ? &canvas->GetTransform().Parent()->GetObject() : nullptr;
        canvas = parent ? Canvas::Of(*parent) : nullptr;
    }
    if (!canvas) {
        Log::Warning("[FreeMultiExitDialog] Canvas が見つかりません");
        return nullptr;
    }
    Object& object = Object::Create("FreeMultiExitDialog", &canvas->GetObject());
    object.SetAsLastSibling();
    AddRect(object).Stretch();
    auto& dialog = object.AddComponent<FreeMultiExitDialog>();
    dialog.Build(canvas->GetObject());
    // Only the panel is switched off. Were the dialog's own object inactive, OnStep would not run
    // and nothing could open it.
    if (Object* shown = dialog.panel.Get()) shown->SetActive(false);
    return &dialog;
}

void FreeMultiExitDialog::Build(const Object& canvas) {
    const std::shared_ptr<text::Font> font = TextSetting::FindBodyFont(&canvas);
    // The dim back catches every pointer, so that nothing behind it can be pressed.
    Object& back = Object::Create("Panel", &GetObject());
    AddRect(back).Stretch();
    back.AddComponent<Image>().color = Color(0, 0, 0, 0.5f);
    panel = Ref<Object>(back);

    Object& box = Object::Create("Box", &back);
    AddRect(box).Place({0.5f, 0.5f}, {700, 360}, {0, 0});
    Image& boxImage = box.AddComponent<Image>();
    boxImage.color = Color(0, 0, 0, 0.85f);

    Object& message = Object::Create("Message", &box);
    AddRect(message).Place({0.5f, 0.5f}, {660, 140}, {0, 80});
    AddLabel(message, MessageText(), font).SetAutoSize(true, 22, 44);

    // The position in this array is the choice itself: Confirm, selectedIndex and buttonImages all
    // count 0 as yes and 1 as no, so swapping the entries would swap their meaning. Centred at
    // -160 and 160 and 260 wide, the buttons reach from -290 to -30 and from 30 to 290, inside the
    // box's 350 to each side.
    const struct {
        const char* name;
        std::string label;
        float x;
    } buttons[2] = {
        {"Btn_Yes", TextUtils::GetTextOrFallback(TextIdYes, "はい", "Yes", "是", "是"), -160},
        {"Btn_No", TextUtils::GetTextOrFallback(TextIdNo, "いいえ", "No", "否", "否"), 160},
    };
    for (int i = 0; i < 2; ++i) {
        Object& object = Object::Create(buttons[i].name, &box);
        AddRect(object).Place({0.5f, 0.5f}, {260, 90}, {buttons[i].x, -100});
        Image& image = object.AddComponent<Image>();
        image.color = UnselectedColor;
        Button& button = object.AddComponent<Button>();
        // The selection colours are the dialog's own; the button tints nothing.
        button.targetGraphic = {};
        // The listener holds a checked reference instead of this, so a click that comes after the
        // dialog's end does nothing.
        Ref<FreeMultiExitDialog> self(*this);
        button.onClick.AddListener([self, i] {
            if (FreeMultiExitDialog* d = self.Get()) d->Confirm(i);
        });
        auto& hover = object.AddComponent<HoverSelect>();
        hover.dialog = self;
        hover.index = i;
        buttonImages[static_cast<size_t>(i)] = Ref<Image>(image);

        Object& text = Object::Create("Text", &object);
        AddRect(text).Place({0.5f, 0.5f}, {240, 80}, {0, 0});
        AddLabel(text, buttons[i].label, font).SetFontSize(40);
    }
    ApplySelectionVisual();
    if (!font) {
        // Labels built before the fonts were loaded get the body font once it is there.
        [](Ref<FreeMultiExitDialog> self) -> Task<> {
            // The reference is a parameter, not a capture: parameters live in the coroutine's
            // frame, while captures would vanish with the temporary lambda at the first
            // suspension. The dialog is looked up again after the wait, as it may have been
            // destroyed meanwhile.
            std::shared_ptr<text::Font> loaded = co_await TextSetting::LoadBodyFontAsync();
            FreeMultiExitDialog* d = self.Get();
            if (!d || !loaded) co_return;
            // The true includes inactive objects; without it the labels of a closed dialog would
            // be missed.
            for (Label* label : d->GetObject().GetComponentsInChildren<Label>(true)) label->SetFont(loaded);
        }(Ref<FreeMultiExitDialog>(*this))
                                                 .Forget();
    }
}

void FreeMultiExitDialog::ApplySelectionVisual() {
    for (size_t i = 0; i < buttonImages.size(); ++i)
        if (Image* image = buttonImages[i].Get())
            image->color = static_cast<int>(i) == selectedIndex ? SelectedColor : UnselectedColor;
}

bool FreeMultiExitDialog::IsTogglePressed() {
    return ButtonDown(qz::input::ButtonID::Plus) || ButtonDown(qz::input::ButtonID::Minus) ||
           qz::input::InputDeviceState::GetKeyDown(engine::input::Key::Escape);
}

bool FreeMultiExitDialog::IsLeftMouseButtonPressedThisFrame() {
    return qz::input::InputDeviceState::GetMouseButtonDown(0);
}

// Limits the dialog to the three free-play online modes, and there to a network whose server or
// client side has started. The session manager is tested for existence before its instance is
// used.
bool FreeMultiExitDialog::Applies() const {
    const SystemManager* system = SystemManager::Current();
    if (!SystemManager::IsInitialized() || !system) return false;
    const OnlineMode mode = system->onlineMode;
    if (mode != OnlineMode::FreeMulti_Quick && mode != OnlineMode::FreeMulti_Host &&
        mode != OnlineMode::FreeMulti_Client)
        return false;
    if (network::SessionManager::IsEmpty()) return false;
    net::NetworkManager* framework = network::SessionManager::Instance()->NetworkFrameworkManager();
    return framework && (framework->IsServerStarted() || framework->IsClientStarted());
}

void FreeMultiExitDialog::OnStep() {
    if (!Applies()) return;
    if (!isOpen) {
        // Returns right after opening, so the press that opened the dialog is not read again below
        // as the one that closes it.
        if (IsTogglePressed()) Toggle();
        return;
    }
    // Backing out goes through Confirm as a no, so it sounds and closes like the button itself.
    if (IsTogglePressed() || ButtonDown(qz::input::ButtonID::B)) {
        Confirm(1);
    } else if (ButtonDown(qz::input::ButtonID::Left) || ButtonDown(qz::input::ButtonID::Right)) {
        // With two buttons, left and right both mean the other one: 0 becomes 1 and 1 becomes 0.
        selectedIndex = selectedIndex == 0 ? 1 : 0;
        if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
        ApplySelectionVisual();
    } else if (ButtonDown(qz::input::ButtonID::A) && !IsLeftMouseButtonPressedThisFrame()) {
        // A click reaches the buttons by itself; its A press is not a second choice.
        Confirm(selectedIndex);
    }
}

void FreeMultiExitDialog::Toggle() {
    if (isOpen) {
        Close();
        return;
    }
    // Each opening starts on no, whatever was chosen last, so a hasty confirmation keeps the
    // player in the session.
    selectedIndex = 1;
    ApplySelectionVisual();
    isOpen = true;
    if (Object* shown = panel.Get()) {
        shown->SetActive(true);
        shown->SetAsLastSibling();
    }
    // The panel was raised among the dialog's children; this raises the dialog among the canvas's
    // children, above widgets added since it was built.
    GetObject().SetAsLastSibling();
}

// Closing first makes a second call a no-op: once a click has run Confirm(0), another press in the
// same frame stops at the isOpen test. Any index but 0 just closes the dialog.
void FreeMultiExitDialog::Confirm(int index) {
    if (!isOpen) return;
    if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
    Close();
    if (index == 0)
        if (IMatch* match = IMatch::Current()) match->ExitToTitle();
}

void FreeMultiExitDialog::Close() {
    isOpen = false;
    if (Object* shown = panel.Get()) shown->SetActive(false);
}

// Hovering over the button that is already chosen changes nothing, and a closed dialog keeps its
// selection.
void FreeMultiExitDialog::Select(int index) {
    if (!isOpen || index == selectedIndex) return;
    selectedIndex = index;
    ApplySelectionVisual();
}

void FreeMultiExitDialog::OnDestroyed() {
    isOpen = false;
}

}  // namespace qz
