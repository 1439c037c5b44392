/*
 * Builds the online menu and the keypad that asks for a room number, and passes the player's
 * choice on to the game scene. Hosting and quick match go straight to StartOnline; joining goes
 * through ShowKeypad, which remembers the mode, hides the menu body and waits for five digits. The
 * keypad's decide callback stores those digits and only then calls StartOnline with the remembered
 * mode. Both parts are built hidden and appear through their Show methods.
 */
#include "vr/menus/VROnlineMenu.h"

#include "shell/text/TextUtils.h"
#include "vr/menus/VRMenuKit.h"
#include "vr/scene/VRSceneLoader.h"
#include "vr/scene/hud/VRUIBuilder.h"

namespace qz::vr {

using namespace engine;

namespace {

// A two-line caption for the free table's buttons: the words in brackets go on a line of their own
// instead of being broken wherever the button ends.
VRUIBuilder::LabelFunction BracketOnNextLine(int id) {
    // Returns a function, so the text is looked up and split again on each call. A text with no
    // bracket, or with one at the very start, comes back unchanged.
    return [id] {
        std::string text = TextUtils::GetText(id);
        for (const char* open : {"（", " ("})
            if (size_t at = text.find(open); at != std::string::npos && at > 0) {
                // The space before an ASCII bracket is replaced by the line break, while a
                // full-width bracket has no space to lose and the break is inserted before it.
                // "Free (Host)" has its match at 4 and becomes "Free", then "(Host)".
                text.replace(at, open[0] == ' ' ? 1 : 0, "\n");
                break;
            }
        return text;
    };
}

}  // namespace

// ---- Keypad ----

VRNumericKeypad* VRNumericKeypad::Build(Object& parent, Button* template_,
                                        std::function<void(const std::string&)> onDecide,
                                        std::function<void()> onBack) {
    RectTransform& rect = VRUIBuilder::CreateStretchedRect("VRNumericKeypad", parent);
    auto& keypad = rect.GetObject().AddComponent<VRNumericKeypad>();
    keypad.onDecide = std::move(onDecide);
    keypad.onBack = std::move(onBack);
    keypad.BuildUI(template_);
    rect.GetObject().SetActive(false);
    return &keypad;
}

// The whole layout is derived from the template's position and height, with the display taking the
// template's own place. Without a template nothing is built.
void VRNumericKeypad::BuildUI(Button* template_) {
    if (!template_) return;
    RectTransform* source = RectOf(template_->GetObject());
    const Vec2 p = source->AnchoredPosition();
    const float h = source->SizeDelta().y;
    Object& root = GetObject();

    Button* shown = VRUIBuilder::CloneButton(template_, std::string(), &root);
    RectOf(shown->GetObject())->SetAnchoredPosition(p);
    shown->SetInteractable(false);
    shown->tints.disabled = shown->tints.normal;  // a field to read, not a button greyed out
    // The template must have a Label somewhere beneath it, as the search result is dereferenced at
    // once.
    display = Ref<Label>(*shown->GetObject().GetComponentInChildren<Label>(true));

    static const char* const Layout[4][3] = {
        {"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"←", "0", "OK"}};
    // For a template 100 high, keys are 130 wide with columns 140.4 apart, and rows are 108 apart
    // starting 108 below the display.
    const float width = 1.3f * h;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const std::string label = Layout[r][c];
            Button* key = VRUIBuilder::CloneButton(template_, label, &root);
            VROnlineMenu::Place(*key,
                                {p.x + 1.08f * width * static_cast<float>(c - 1),
                                 p.y - 1.08f * h * static_cast<float>(r + 1)},
                                {width, h});
            if (label == "←")
                key->onClick.AddListener([this] { RemoveLast(); });
            else if (label == "OK") {
                key->onClick.AddListener([this] { Decide(); });
                buttonOk = Ref<Button>(*key);
            } else
                key->onClick.AddListener([this, label] { AddDigit(label); });
            // The special keys are kept under their captions like the digits, so Key("OK") finds
            // the same button as buttonOk.
            keys.emplace_back(label, Ref<Button>(*key));
        }

    Button* back = VRUIBuilder::CloneButton(template_, TableText(TextIdBack), &root);
    // 5.4 is five row steps of 1.08, which puts the back button one row below the last line of
    // keys.
    VROnlineMenu::Place(*back, {p.x, p.y - 5.4f * h}, source->SizeDelta());
    back->onClick.AddListener([this] {
        PlayDecideSound();
        if (onBack) onBack();
    });
    buttonBack = Ref<Button>(*back);
}

Button* VRNumericKeypad::Key(const std::string& label) const {
    for (const auto& [name, button] : keys)
        if (name == label) return button.Get();
    return nullptr;
}

void VRNumericKeypad::Show() {
    digits.clear();
    UpdateDisplay();
    SetInteractable(true);
    // SetInteractable(true) has just enabled OK along with the rest, so it must be switched off
    // again after that call: no digits have been entered yet.
    if (buttonOk) buttonOk->SetInteractable(false);
    GetObject().SetActive(true);
}

void VRNumericKeypad::Hide() {
    GetObject().SetActive(false);
}

void VRNumericKeypad::AddDigit(const std::string& digit) {
    // A sixth digit is dropped without a sound. This limit also protects the subtraction in
    // UpdateDisplay.
    if (digits.size() >= PasswordLength) return;
    // Only the keys' own digits come this way; anything else would not be a room number.
    if (digit.size() != 1 || digit[0] < '0' || digit[0] > '9') return;
    PlayDecideSound();
    digits += digit;
    UpdateDisplay();
}

void VRNumericKeypad::RemoveLast() {
    if (digits.empty()) return;
    PlayDecideSound();
    digits.pop_back();
    UpdateDisplay();
}

void VRNumericKeypad::Decide() {
    if (digits.size() != PasswordLength) return;
    PlayDecideSound();
    // Locks the keys, the back button included, before the callback runs, so the number is handed
    // over once. Show unlocks them again.
    SetInteractable(false);
    if (onDecide) onDecide(digits);
}

// The keypad stores the display's Label and not its button, so the display is recognised by
// comparing the label found under each button.
void VRNumericKeypad::SetInteractable(bool value) {
    // The display is a button only in looks: it is never pressable.
    for (Button* button : GetObject().GetComponentsInChildren<Button>(true))
        if (!display || button->GetObject().GetComponentInChildren<Label>(true) != display.Get())
            button->SetInteractable(value);
}

void VRNumericKeypad::UpdateDisplay() {
    // Pads the entry to five places, so "12" shows as "12___". The count is unsigned, so digits
    // must never be longer than PasswordLength.
    if (display) display->SetText(digits + std::string(PasswordLength - digits.size(), '_'));
    if (buttonOk) buttonOk->SetInteractable(digits.size() == PasswordLength);
}

// ---- Menu ----

VROnlineMenu* VROnlineMenu::Build(Object& canvas, Button* template_, std::function<void(bool)> setMainVisible,
                                  std::function<void()> openAvatarMenu) {
    RectTransform& rect = VRUIBuilder::CreateStretchedRect("VROnlineMenu", canvas);
    auto& menu = rect.GetObject().AddComponent<VROnlineMenu>();
    menu.setMainVisible = std::move(setMainVisible);
    menu.openAvatarMenu = std::move(openAvatarMenu);
    menu.BuildUI(template_);
    rect.GetObject().SetActive(false);
    return &menu;
}

void VROnlineMenu::Place(Button& button, Vec2 position, Vec2 size) {
    RectTransform* rect = RectOf(button.GetObject());
    if (!rect) return;
    // The face's label and gloss keep their margins, so that a narrower button shrinks its text to fit
    // rather than spilling it over its neighbours.
    const Vec2 grow = size - rect->SizeDelta();
    // Only children with a fixed size are adjusted, since stretched ones follow the parent by
    // themselves. If a button goes from 400 by 120 to 330 by 100, grow is (-70, -20) and a label
    // of 360 by 80 becomes 290 by 60, with zero as the floor. The difference has to be taken
    // before the button itself is resized below.
    for (size_t i = 0; i < button.GetObject().ChildCount(); ++i)
        if (RectTransform* child = RectOf(button.GetObject().Child(i));
            child && child->AnchorMin() == child->AnchorMax())
            child->SetSizeDelta(glm::max(child->SizeDelta() + grow, Vec2(0.0f)));
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
}

// Captions and buttons go under a separate body object, so that the keypad can replace them while
// the menu itself stays active.
void VROnlineMenu::BuildUI(Button* template_) {
    if (!template_) return;
    RectTransform& body = VRUIBuilder::CreateStretchedRect("Menu", GetObject());
    menuRoot = Ref<Object>(body.GetObject());
    Object& root = body.GetObject();
    auto section = [&](VRUIBuilder::LabelFunction text, float y) {
        VRUIBuilder::CreateSectionLabel(template_, std::move(text), root, {0, y}, SectionLabelSize, &root);
    };
    // The helper captures locals by reference and is used only during this call; the press
    // handlers outlive it and therefore capture only the menu.
    auto button = [&](int id, Vec2 at, Vec2 size, std::function<void()> press) {
        const bool bracketed = id == TextIdFreeMultiHost || id == TextIdFreeMultiClient;
        Button* b =
            VRUIBuilder::CloneButton(template_, bracketed ? BracketOnNextLine(id) : TableText(id), &root);
        Place(*b, at, size);
        b->onClick.AddListener(std::move(press));
        buttons.emplace_back(id, Ref<Button>(*b));
    };

    section(
        [] { return TextUtils::GetTextOrFallback(TextIdSectionVersus, "対戦", "VERSUS", "对战", "對戰"); },
        SectionVersusY);
    // Three buttons 222 wide at a spacing of 232 leave gaps of 10 and reach 343 to either side,
    // close to the 340 of the two-column rows.
    button(TextIdQuickMatch, {-ThreeColumnX, VersusRowY}, ThreeColumnButtonSize,
           [this] { StartOnline(OnlineMode::Quick); });
    button(TextIdFriendHost, {0, VersusRowY}, ThreeColumnButtonSize,
           [this] { StartOnline(OnlineMode::Friend_Host); });
    button(TextIdFriendClient, {ThreeColumnX, VersusRowY}, ThreeColumnButtonSize,
           [this] { ShowKeypad(OnlineMode::Friend_Client); });
    section(TableText(TextIdSectionFreeMode), SectionFreeModeY);
    button(TextIdFreeMultiHost, {-TwoColumnX, FreeModeRowY}, ButtonSize,
           [this] { StartOnline(OnlineMode::FreeMulti_Host); });
    button(TextIdFreeMultiClient, {TwoColumnX, FreeModeRowY}, ButtonSize,
           [this] { ShowKeypad(OnlineMode::FreeMulti_Client); });
    section(
        [] {
            return TextUtils::GetTextOrFallback(TextIdSectionAvatar, "アバター設定", "AVATAR SETTINGS",
                                                "虚拟形象设置", "虛擬形象設定");
        },
        SectionAvatarY);
    button(TextIdAvatarSelect, {0, AvatarRowY}, ButtonSize, [this] {
        PlayDecideSound();
        // Hidden before the avatar menu opens, so that the two are not shown over each other.
        Hide();
        if (openAvatarMenu) openAvatarMenu();
    });
    button(TextIdBack, {0, BackRowY}, BackButtonSize, [this] {
        PlayDecideSound();
        Hide();
        if (setMainVisible) setMainVisible(true);
    });

    // The keypad hangs on the menu itself, so that it stays while the body is hidden.
    VRNumericKeypad* pad = VRNumericKeypad::Build(
        GetObject(), template_,
        [this](const std::string& digits) {
            // The number has to be stored before StartOnline, which requests the scene that will
            // need it.
            if (SystemManager* system = SystemManager::Current()) system->OnlinePassword = digits;
            StartOnline(pendingClientMode);
        },
        [this] {
            // Going back from the keypad returns to this menu's body, not to the title's main
            // menu.
            if (keypad) keypad->Hide();
            if (menuRoot) menuRoot->SetActive(true);
        });
    keypad = Ref<VRNumericKeypad>(*pad);
}

Button* VROnlineMenu::ButtonOf(int textId) const {
    for (const auto& [id, button] : buttons)
        if (id == textId) return button.Get();
    return nullptr;
}

// Opens on the body with the keypad closed, whichever of the two was showing when the menu was
// last hidden.
void VROnlineMenu::Show() {
    GetObject().SetActive(true);
    if (menuRoot) menuRoot->SetActive(true);
    if (keypad) keypad->Hide();
}

void VROnlineMenu::Hide() {
    GetObject().SetActive(false);
}

void VROnlineMenu::StartOnline(OnlineMode mode) {
    // Further presses while the scene is loading are ignored, so they cannot change the mode
    // already chosen.
    if (isTransitioning) return;
    isTransitioning = true;
    PlayDecideSound();
    if (SystemManager* system = SystemManager::Current()) system->onlineMode = mode;
    VRSceneLoader::Load(GameSceneName);
}

void VROnlineMenu::ShowKeypad(OnlineMode clientMode) {
    PlayDecideSound();
    // The keypad reports only digits, so the mode is kept here until its decide callback reads it.
    pendingClientMode = clientMode;
    if (menuRoot) menuRoot->SetActive(false);
    if (keypad) keypad->Show();
}

}  // namespace qz::vr
