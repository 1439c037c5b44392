/*
 * Waits for the save data and a settings panel, then rebuilds that panel's rows once and looks
 * after them from then on. OnStart sets a deadline and OnStep polls until Build runs or the wait
 * is given up; a panel handed to Attach is used instead of searching the pause menus. The handlers
 * put on the new rows read the save data afresh, change it, redraw their words and save.
 * OnLateStep does what must follow the other steps: texts once a font change has ended, the
 * delayed volume sound, the help line, and the fit of the plates to the drawn captions.
 */
#include "vr/menus/VRSettingsExtras.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Selectable.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/MenuPause.h"
#include "shell/menus/Settings.h"
#include "shell/sound/SoundManager.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"
#include "vr/hands/rig/VRHandTools.h"
#include "vr/menus/VRMenuKit.h"

namespace qz::vr {

using namespace engine;

namespace {

// Null while any link of the chain is missing. Callers ask again at each use instead of keeping
// the pointer, so a handler pressed much later still works on the settings held at that moment.
save::SettingsSaveData* SavedSettings() {
    SystemManager* system = SystemManager::Current();
    if (!system || !system->SaveData || !system->SaveData->settings) return nullptr;
    return &*system->SaveData->settings;
}

bool ApplicationReady() {
    return SystemManager::IsInitialized() && SavedSettings() != nullptr;
}

// Starts the save and does not wait for its end, so a button handler goes on at once.
void Save() {
    if (SystemManager* system = SystemManager::Current()) system->SaveAsync().Forget();
}

// Searches the whole tree below root, root itself excepted: a root that bears the wanted name is
// passed over and the search goes on to its descendants.
Object* FindDeep(Object& root, std::string_view name) {
    for (Transform* t : root.GetComponentsInChildren<Transform>(true))
        if (t->GetObject().Name() == name && &t->GetObject() != &root) return &t->GetObject();
    return nullptr;
}

// A list of its own, so a loop over it does not depend on the parent's live child indices.
std::vector<Object*> ChildrenOf(const Object& parent) {
    std::vector<Object*> children;
    for (size_t i = 0; i < parent.ChildCount(); ++i) children.push_back(&parent.Child(i));
    return children;
}

Object* DirectChild(Object& parent, std::string_view name) {
    for (Object* child : ChildrenOf(parent))
        if (child->Name() == name) return child;
    return nullptr;
}

// Accepts null, so the result of DirectChild can be handed on without a check; a missing child
// then simply ends as a missing label.
Label* LabelIn(Object* object) {
    return object ? object->GetComponentInChildren<Label>(true) : nullptr;
}

void Show(Object* object, bool on) {
    if (object) object->SetActive(on);
}

}  // namespace

// A host carries one of these: attaching again returns the component already there, with its rows
// and state.
VRSettingsExtras* VRSettingsExtras::Attach(Object& host) {
    auto* extras = host.GetComponent<VRSettingsExtras>();
    return extras ? extras : &host.AddComponent<VRSettingsExtras>();
}

// hasPreset is kept apart from the reference because the panel may be gone by the time OnStep
// looks. The flag then still says that a panel was given, and OnStep gives up instead of taking a
// pause menu's page. With a null panel the flag stays as it was, and the pause menus are searched.
VRSettingsExtras* VRSettingsExtras::Attach(Object& host, Object* settingsPanel) {
    VRSettingsExtras* extras = Attach(host);
    if (settingsPanel) {
        extras->presetSettingsRoot = Ref<Object>(*settingsPanel);
        extras->hasPreset = true;
    }
    return extras;
}

// ---- Captions ----

std::string VRSettingsExtras::GetHandednessLabel() {
    // After the id come the built-in words, in the order Japanese, English, simplified Chinese,
    // traditional Chinese, the same order as Languages.
    return TextUtils::GetTextOrFallback(TextIdHandedness, "箸を持つ手", "Chopstick Hand", "持筷手", "持筷手");
}
std::string VRSettingsExtras::GetLeftHandLabel() {
    return TextUtils::GetTextOrFallback(TextIdLeftHand, "左手", "Left", "左手", "左手");
}
std::string VRSettingsExtras::GetRightHandLabel() {
    return TextUtils::GetTextOrFallback(TextIdRightHand, "右手", "Right", "右手", "右手");
}
std::string VRSettingsExtras::GetFreeModeTextHelp() {
    return TextUtils::GetTextOrFallback(
        TextIdFreeModeTextHelp, "フリーモードで食べたときの評価(Ewww・+点など)を出す",
        "Show eating feedback (Ewww, +points) in Free Mode", "在自由模式中显示吃肉评价(Ewww、+分等)",
        "在自由模式中顯示吃肉評價(Ewww、+分等)");
}
std::string VRSettingsExtras::GetTableHeightLabel() {
    return TextUtils::GetTextOrFallback(TextIdTableHeight, "卓の高さ", "Table Height", "桌面高度",
                                        "桌面高度");
}
std::string VRSettingsExtras::GetTableDepthLabel() {
    return TextUtils::GetTextOrFallback(TextIdTableDepth, "卓との距離", "Table Distance", "与桌子的距离",
                                        "與桌子的距離");
}

// The offset is in metres and shown in whole centimetres: 0.05 gives "+5cm", -0.1 gives "-10cm"
// and 0.004 rounds to "0cm". The plus has to be added by hand, while to_string brings the minus
// itself.
std::string VRSettingsExtras::FormatTableHeightOffset(float offset) {
    const int n = static_cast<int>(std::nearbyint(offset * 100.0f));  // halves to even
    return n > 0 ? "+" + std::to_string(n) + "cm" : std::to_string(n) + "cm";
}

// An unknown value keeps i at 1, the place of English, and is stepped from there: an unlisted 99
// with step 1 gives 40.
int VRSettingsExtras::StepLanguage(int language, int step) {
    int i = 1;
    for (int k = 0; k < 4; ++k)
        if (Languages[k] == language) i = k;
    // In C++ the remainder of a negative number is negative, hence the added 4 and the second
    // remainder. From 22 (place 0) a step of -1 gives -1, then 3, so 41; from 41 a step of 1 gives
    // 4, then 0, so 22.
    return Languages[((i + step) % 4 + 4) % 4];
}

// ---- Waiting for the panel ----

void VRSettingsExtras::OnStart() {
    // Until this is set the deadline is negative, which OnStep takes as not started yet.
    deadline = Time::RealSinceStart() + SettingsWaitTimeout;
}

void VRSettingsExtras::OnEnabled() {
    // Each change moves the preview's time on instead of adding another, so a quick run of changes
    // ends in one sound: changes at 1.0 s and 1.1 s give one preview at about 1.3 s. OnLateStep
    // plays it.
    volumeSubscription = Settings::SoundVolumeChanged.Subscribe(
        [this](float) { volumePreviewAt = Time::RealSinceStart() + VolumePreviewDelay; });
}

void VRSettingsExtras::OnDisabled() {
    // The handler captures this component, so it must not stay subscribed past it. A negative id
    // means there is no subscription.
    if (volumeSubscription >= 0) Settings::SoundVolumeChanged.Unsubscribe(volumeSubscription);
    volumeSubscription = -1;
}

void VRSettingsExtras::OnStep() {
    // Build ends in isBuilt or gaveUp, so the polling stops for good after either; a panel that
    // lacks the expected parts is not tried again on every step.
    if (isBuilt || gaveUp || deadline < 0) return;
    const bool late = Time::RealSinceStart() >= deadline;
    // A given panel waits for the save data alone. If that is still missing at the deadline, or
    // the panel is gone when the data arrives, no rows are added.
    if (hasPreset) {
        if (!ApplicationReady() && !late) return;
        if (!ApplicationReady() || !presetSettingsRoot) {
            Log::Warning("[VRSettingsExtras] SystemManager が揃わなかったため設定行を追加しません");
            gaveUp = true;
            return;
        }
        settingsRoot = presetSettingsRoot;
        Build();
        return;
    }
    // Takes the first pause menu that already has its settings page. The lateness test comes after
    // this search, so a page that turns up on the very step of the deadline is still used.
    if (ApplicationReady())
        for (MenuPause* pause : World::FindAll<MenuPause>(true))
            if (Object* page = pause->SettingsObject()) {
                settingsRoot = Ref<Object>(*page);
                Build();
                return;
            }
    if (late) {
        Log::Warning(
            "[VRSettingsExtras] SystemManager/MenuPause/設定パネルが揃わなかったため設定行を追加しません");
        gaveUp = true;
    }
}

// ---- Building ----

void VRSettingsExtras::Build() {
    // The order of the work matters: the replaced rows are hidden and the gaps closed first,
    // because the new rows are placed from the lowest on/off row as it then stands. Plates come
    // last, so that the copied rows get their own and do not inherit the template's.
    if (isBuilt || !settingsRoot) return;
    Object* menu = FindDeep(*settingsRoot, MenuRootName);
    if (!menu) {
        Log::Warning("[VRSettingsExtras] Menu_Root が見つかりません");
        gaveUp = true;
        return;
    }
    // The headset's own rows stand in for the panel's language and no-burn rows: those are put away and
    // the rows below them close up, so that no setting shows twice.
    std::vector<float> removed;
    for (Object* child : ChildrenOf(*menu)) {
        const std::string& name = child->Name();
        // The names of the component's own rows contain the very words searched for below
        // ("VRSettings_Language"), so without this test they would be hidden as well.
        if (name.starts_with("VRSettings_")) continue;
        if (name.find("Language") == std::string::npos && name.find("FreeModeNotBurn") == std::string::npos)
            continue;
        if (RectTransform* rect = RectOf(*child)) removed.push_back(rect->AnchoredPosition().y);
        child->SetActive(false);
    }
    // Each remaining row rises by one spacing for every removed row that lay above it. With rows
    // at 200, 100, 0 and -100 and those at 200 and 0 removed, the row at 100 goes to 200 and the
    // one at -100 goes to 100. The close button stays out of this, since its move is worked out
    // below from the net change in rows.
    for (Object* child : ChildrenOf(*menu)) {
        RectTransform* rect = RectOf(*child);
        if (!rect || !child->ActiveSelf() || child->Name().find("Close") != std::string::npos) continue;
        const float y = rect->AnchoredPosition().y;
        const float above =
            static_cast<float>(std::count_if(removed.begin(), removed.end(), [y](float r) { return r > y; }));
        rect->SetAnchoredPosition(rect->AnchoredPosition() + Vec2(0, above * RowSpacing));
    }

    Object* templateRow = nullptr;
    Object* close = nullptr;
    float lowest = INFINITY;
    // The lowest active on/off row serves as the template and marks where the new rows begin.
    // Hidden rows are passed over, so a row put away above cannot be chosen.
    for (Object* child : ChildrenOf(*menu)) {
        const std::string& name = child->Name();
        if (name.find("OnOff") != std::string::npos && child->ActiveSelf())
            if (RectTransform* rect = RectOf(*child); rect && rect->AnchoredPosition().y < lowest) {
                lowest = rect->AnchoredPosition().y;
                templateRow = child;
            }
        if (name.find("Close") != std::string::npos) close = child;
    }
    if (!templateRow) {
        Log::Warning("[VRSettingsExtras] OnOff 行のテンプレートが見つかりません");
        gaveUp = true;
        return;
    }
    // With the lowest row at -200 the three copies land at -300, -400 and -500.
    Object& noBurn = CloneRow(*templateRow, *menu, "VRSettings_FreeModeNotBurn", lowest - RowSpacing);
    Object& language = CloneRow(*templateRow, *menu, "VRSettings_Language", lowest - 2 * RowSpacing);
    Object& hand = CloneRow(*templateRow, *menu, "VRSettings_Handedness", lowest - 3 * RowSpacing);

    // Room for the new rows, the panel growing as much upwards as downwards.
    const float grow = (3 - static_cast<float>(removed.size())) * RowSpacing;
    // A null object, or one without a rectangle, is left alone.
    auto shift = [](Object* object, float dy) {
        if (RectTransform* rect = object ? RectOf(*object) : nullptr)
            rect->SetAnchoredPosition(rect->AnchoredPosition() + Vec2(0, dy));
    };
    // The close button lies under the menu and so also takes part in the menu's rise. Two removed
    // rows make grow 100: the button goes down 100 within the menu, the menu goes up 50, and the
    // button ends 50 lower in the panel while the rows end 50 higher.
    if (close) shift(close, -grow);
    shift(menu, grow / 2);
    // The panel's own pieces around the rows: its title and what lies above move up, the buttons below
    // move down, and its frame grows to hold them.
    if (Object* panel = menu->Parent(); panel && panel == settingsRoot.Get()) {
        // The menu has already moved up by grow / 2, so that is taken off again: the panel's other
        // pieces must be sorted into above and below by where the menu stood before, since they
        // have not moved yet.
        const float middle = RectOf(*menu) ? RectOf(*menu)->AnchoredPosition().y - grow / 2 : 0;
        for (Object* child : ChildrenOf(*panel)) {
            // The menu has had its shift already and would otherwise move twice; the background
            // keeps its place.
            if (child == menu || child->Name() == "Bg") continue;
            RectTransform* rect = RectOf(*child);
            if (!rect) continue;
            if (child->Name() == "Frame") {
                rect->SetSizeDelta(rect->SizeDelta() + Vec2(0, grow));
                continue;
            }
            shift(child, rect->AnchoredPosition().y > middle ? grow / 2 : -grow / 2);
        }
    } else if (Object* title = FindDeep(*settingsRoot, TitleObjectName)) {
        // Reached when the menu is not a direct child of the settings root: the surrounding pieces
        // are then not sorted, and the title alone makes way.
        shift(title, grow / 2);
    }

    SetupNoBurnRow(noBurn);
    SetupLanguageRow(language);
    SetupHandRow(hand);
    DisableGaugeBarClick(*menu);
    AddLabelPlates(*menu, close);
    isBuilt = true;
}

Object& VRSettingsExtras::CloneRow(Object& templateRow, Object& menu, const char* name, float y) {
    Object& row = Object::Clone(templateRow, &menu);
    row.SetName(name);
    if (RectTransform* source = RectOf(templateRow); RectTransform* rect = RectOf(row)) {
        rect->SetAnchoredPosition({source->AnchoredPosition().x, y});
        rect->SetSizeDelta(source->SizeDelta());
        row.GetTransform().SetLocalScale(templateRow.GetTransform().LocalScale());
    }
    row.SetActive(true);
    // Drops any handler that came along with the copy; otherwise a press on the new row could
    // still change the template's setting. The Setup methods add the new handlers afterwards, so
    // this has to come first.
    for (Button* button : row.GetComponentsInChildren<Button>(true)) button->onClick = UiAction();
    return row;
}

void VRSettingsExtras::SetupNoBurnRow(Object& row) {
    SetTextId(LabelIn(DirectChild(row, LabelTextName)), TextIdFreeModeNotBurn);
    Object* on = DirectChild(row, OnTextName);
    Object* off = DirectChild(row, OffTextName);
    // The lambda outlives this method inside the buttons' handlers, so it holds references that
    // can be tested, not bare pointers. Without save data the row reads as off.
    auto update = [on = Ref<Object>(on), off = Ref<Object>(off)] {
        const save::SettingsSaveData* settings = SavedSettings();
        const bool value = settings && settings->isEnableFreeModeNotBurn;
        Show(on.Get(), value);
        Show(off.Get(), !value);
    };
    update();
    // Up and down do the same here: with two states, either button flips the value. The words are
    // redrawn after the flip, because update reads the value back from the settings.
    for (Button* button : row.GetComponentsInChildren<Button>(true))
        button->onClick.AddListener([update] {
            PlayDecideSound();
            if (save::SettingsSaveData* settings = SavedSettings())
                settings->isEnableFreeModeNotBurn = !settings->isEnableFreeModeNotBurn;
            update();
            Save();
        });
}

// The on text stays visible for good and shows the current language's name. Its id is set once,
// here; a change of language needs no more than UpdateText to bring the new name.
void VRSettingsExtras::SetupLanguageRow(Object& row) {
    SetTextId(LabelIn(DirectChild(row, LabelTextName)), TextIdLanguage);
    Object* on = DirectChild(row, OnTextName);
    SetTextId(LabelIn(on), TextIdLanguageName);
    Show(on, true);
    Show(DirectChild(row, OffTextName), false);
    for (Button* button : row.GetComponentsInChildren<Button>(true)) {
        const std::string& name = button->GetObject().Name();
        if (name == UpButtonName) button->onClick.AddListener([this] { StepLanguageRow(1); });
        if (name == DownButtonName) button->onClick.AddListener([this] { StepLanguageRow(-1); });
    }
}

void VRSettingsExtras::StepLanguageRow(int step) {
    // A press during a font change is dropped, not queued, so two changes of language do not
    // overlap.
    if (TextSetting::IsFontChangeing) return;
    save::SettingsSaveData* settings = SavedSettings();
    if (!settings) return;
    PlayDecideSound();
    // Stored before the change is announced, so a listener that reads the settings finds the new
    // language there.
    settings->language = StepLanguage(settings->language, step);
    if (SystemManager* system = SystemManager::Current()) system->InvokeLanguageChanged();
    if (settingsRoot)
        for (UICommonText* text : settingsRoot->GetComponentsInChildren<UICommonText>(true))
            text->UpdateText();
    // The font change may still be running. OnLateStep waits for its end and then calls
    // RefreshTexts, which also rewrites the captions with built-in words that the loop above does
    // not reach.
    waitingForFonts = true;
    Save();
}

void VRSettingsExtras::SetupHandRow(Object& row) {
    BindFallbackText(DirectChild(row, LabelTextName), GetHandednessLabel);
    Object* on = DirectChild(row, OnTextName);
    Object* off = DirectChild(row, OffTextName);
    BindFallbackText(on, GetRightHandLabel);
    BindFallbackText(off, GetLeftHandLabel);
    // The on text stands for the right hand and the off text for the left, so the flag is shown
    // the other way round: isVRLeftHanded false shows the on text. Without save data the row says
    // right.
    auto update = [on = Ref<Object>(on), off = Ref<Object>(off)] {
        const save::SettingsSaveData* settings = SavedSettings();
        const bool left = settings && settings->isVRLeftHanded;
        Show(on.Get(), !left);
        Show(off.Get(), left);
    };
    update();
    for (Button* button : row.GetComponentsInChildren<Button>(true))
        button->onClick.AddListener([update] {
            PlayDecideSound();
            if (save::SettingsSaveData* settings = SavedSettings())
                settings->isVRLeftHanded = !settings->isVRLeftHanded;
            update();
            Save();
            // After the flip, so the models are applied again with the new hand already in the
            // settings. A scene without the applier just keeps the choice.
            if (VRHandToolModelApplier* tools = World::FindFirst<VRHandToolModelApplier>()) tools->Reapply();
        });
}

void VRSettingsExtras::SetTextId(Label* label, int id) {
    // The text component must sit on the label's own object. If it does not, the error is logged
    // and the copied caption stays as it was.
    UICommonText* text = label ? label->GetObject().GetComponent<UICommonText>() : nullptr;
    if (!text) {
        Log::Error("[VRSettingsExtras] UICommonText が見つからず文言を設定できません: {}",
                   label ? label->GetObject().Name() : std::string("null"));
        return;
    }
    text->SetId(id);
    text->UpdateText();
}

// Keeps the function and not its result, so RefreshTexts can ask for the words again in the new
// language. Nothing is registered when the target or its label is missing.
Label* VRSettingsExtras::BindFallbackText(Object* target, std::string (*function)()) {
    if (!target) return nullptr;
    // The copied row still carries the template's text components. Left in place, the next
    // UpdateText over the panel would write the template's words over these, so they go at once
    // and not at the end of the frame.
    for (UICommonText* text : target->GetComponentsInChildren<UICommonText>(true))
        Object::DestroyImmediate(*text);
    Label* label = LabelIn(target);
    if (!label) return nullptr;
    fallbackTexts.emplace_back(Ref<Label>(*label), function);
    label->SetText(function());
    return label;
}

void VRSettingsExtras::RefreshTexts() {
    if (settingsRoot)
        for (UICommonText* text : settingsRoot->GetComponentsInChildren<UICommonText>(true))
            text->UpdateText();
    // A label may have been destroyed since it was registered; its entry stays in the list and is
    // skipped.
    for (auto& [label, function] : fallbackTexts)
        if (label) label->SetText(function());
}

void VRSettingsExtras::DisableGaugeBarClick(Object& menu) {
    for (Object* row : ChildrenOf(menu)) {
        if (row->Name().find("Gauge") == std::string::npos) continue;
        for (Graphic* graphic : row->GetComponentsInChildren<Graphic>(true)) {
            // Walks from the graphic up to the row, so an icon nested deep inside a button still
            // counts as part of it. What lies outside the two buttons stops taking the pointer.
            bool onButton = false;
            for (Object* o = &graphic->GetObject(); o && o != row; o = o->Parent())
                if (o->Name() == UpButtonName || o->Name() == DownButtonName) onButton = true;
            if (!onButton) graphic->raycastTarget = false;
        }
    }
}

void VRSettingsExtras::AddLabelPlates(Object& menu, Object* close) {
    for (Object* row : ChildrenOf(menu)) {
        if (row == close) continue;
        // A row without a caption object of this name gets no plate.
        Object* text = FindDeep(*row, LabelTextName);
        Label* label = text ? text->GetComponent<Label>() : nullptr;
        if (!label || !text->Parent()) continue;
        Object& plateObject = Object::Create("VRLabelPlate", text->Parent());
        // Siblings are drawn in order, so taking the caption's index pushes the caption one place
        // on and puts the plate behind it.
        plateObject.SetSiblingIndex(text->SiblingIndex());
        RectTransform& plate = AddRect(plateObject);
        // FitPlate measures from the parent's centre and relies on these anchors. The size stays
        // zero until the first fit, so no stray box shows.
        plate.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        plate.SetSizeDelta({0, 0});
        auto& image = plateObject.AddComponent<Image>();
        image.color = PlateColor;
        image.raycastTarget = false;
        labelPlates.emplace_back(Ref<Label>(*label), Ref<RectTransform>(plate));
    }
}

// Puts the help under the same parent as the caption, which is how OnLateStep later knows which
// plate has to cover both. It comes after the caption and so also after the plate, and is drawn
// over it.
void VRSettingsExtras::CreateHelp(Label& label) {
    Object* parent = label.GetObject().Parent();
    if (!parent) return;
    Object& object = Object::Create("VRFreeModeTextHelp", parent);
    object.SetSiblingIndex(label.GetObject().SiblingIndex() + 1);
    RectTransform& rect = AddRect(object);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // A little wider than the caption's own box, from the caption's first letter: it ends before the
    // row's buttons.
    const RectTransform* source = RectOf(label.GetObject());
    rect.SetSizeDelta({1.3f * (source ? source->SizeDelta().x : 500), 31.2f});
    auto& help = object.AddComponent<Label>();
    help.SetFont(label.GetFont());
    help.SetFontSize(HelpFontSize);
    help.color = HelpColor;
    help.SetAlignment(text::HorizontalAlign::Left, text::VerticalAlign::Middle);
    help.SetWrap(false);
    // A long translation shrinks instead of wrapping, from 24 down to 14.4 at the least.
    help.SetAutoSize(true, HelpFontSize * 0.6f, HelpFontSize);
    help.raycastTarget = false;
    help.SetText(GetFreeModeTextHelp());
    freeModeHelp = Ref<Label>(help);
    // Registered with the other built-in words, so a change of language rewrites it too.
    fallbackTexts.emplace_back(Ref<Label>(help), &GetFreeModeTextHelp);
}

void VRSettingsExtras::FitPlate(Label& label, RectTransform& plate, Label* help) {
    // The extent of the drawn letters, not the caption's box, so the plate follows the length of
    // the words in each language.
    const text::TextRect bounds = label.DrawnBounds();
    if (bounds.size.x <= 0) {
        plate.SetSizeDelta({0, 0});
        return;
    }
    Object* parent = plate.GetObject().Parent();
    const RectTransform* parentRect = parent ? RectOf(*parent) : nullptr;
    if (!parentRect) return;
    const Transform& from = label.GetTransform();
    const Transform& to = parent->GetTransform();
    // Goes through world space, so a scale or offset between the caption and the plate's parent is
    // accounted for.
    auto toParent = [&](Vec2 p) {
        return Vec2(to.InverseTransformPoint(from.TransformPoint(Vec3(p, 0.0f))));
    };
    const Vec2 a = toParent(bounds.min), b = toParent(bounds.Max());
    // The corners are sorted again because the transform may have swapped them.
    Vec2 min = glm::min(a, b), max = glm::max(a, b);
    // The points are in the parent's own space, whose origin need not be its middle, while
    // anchored positions here count from the middle. Hence the subtraction of the centre.
    const Vec2 centre = parentRect->GetRect().Center();
    if (help) {
        // The caption's font can change with the language, and the help takes it over here.
        if (help->GetFont() != label.GetFont()) help->SetFont(label.GetFont());
        RectTransform* helpRect = RectOf(help->GetObject());
        const float height = helpRect->SizeDelta().y;
        // Under the caption, from its first letter: centred it would reach past the row's edge.
        const float width = helpRect->SizeDelta().x;
        // A help box 520 wide and 31.2 high under a caption whose lower left corner is (-200, -20)
        // gets its middle at (60, -37.6): its left edge is again at -200 and its top lies 2 below
        // the caption.
        helpRect->SetAnchoredPosition(Vec2(min.x + width * 0.5f, min.y - height * 0.5f - 2) - centre);
        // Measured after the move, so the plate is widened to where the help stands now.
        const text::TextRect drawn = help->DrawnBounds();
        if (drawn.size.x > 0) {
            const Transform& h = help->GetTransform();
            auto helpToParent = [&](Vec2 p) {
                return Vec2(to.InverseTransformPoint(h.TransformPoint(Vec3(p, 0.0f))));
            };
            const Vec2 c = helpToParent(drawn.min), d = helpToParent(drawn.Max());
            min = glm::min(min, glm::min(c, d));
            max = glm::max(max, glm::max(c, d));
        }
    }
    // A caption from (-200, -20) to (100, 20) with the margin of 14 gives (-214, -34) to (114,
    // 34): a plate of 328 by 68 with its middle at (-50, 0).
    const Vec2 lo = min - Vec2(PlateMargin), hi = max + Vec2(PlateMargin);
    plate.SetAnchoredPosition((lo + hi) * 0.5f - centre);
    plate.SetSizeDelta(hi - lo);
}

void VRSettingsExtras::OnLateStep() {
    if (waitingForFonts && !TextSetting::IsFontChangeing) {
        waitingForFonts = false;
        RefreshTexts();
    }
    if (volumePreviewAt >= 0 && Time::RealSinceStart() >= volumePreviewAt) {
        // Cleared before playing, so one change of volume gives one sound. This part also runs
        // while no rows are built.
        volumePreviewAt = -1;
        if (SoundManager* sound = SoundManager::Instance()) {
            // Only a source still playing the preview is stopped: the pool may have given it another sound.
            if (AudioSource* last = volumePreview.Get();
                last && last->IsPlaying() && volumePreviewClip && last->clip == volumePreviewClip)
                last->Stop();
            AudioSource* played = sound->PlaySE(static_cast<SE_ID>(SizzleSoundId), 1, 0, false);
            volumePreview = played ? Ref<AudioSource>(*played) : Ref<AudioSource>();
            volumePreviewClip = played ? played->clip : nullptr;
        }
    }
    // Nothing is fitted while the panel is hidden; the plates catch up on the first late step
    // after it is shown.
    if (!isBuilt || !settingsRoot || !settingsRoot->ActiveInHierarchy()) return;
    // The feedback row is found by its caption in the current language, so this is tried again
    // until some label shows that text. An empty table text is ruled out, as it would match a
    // caption that is still blank.
    if (!freeModeHelp && !TextUtils::GetText(TextIdFreeModeText).empty()) {
        const std::string caption = TextUtils::GetText(TextIdFreeModeText);
        for (auto& [label, plate] : labelPlates)
            if (label && label->Text() == caption) {
                CreateHelp(*label);
                break;
            }
    }
    for (auto& [label, plate] : labelPlates) {
        if (!label || !plate) continue;
        // The help is handed to the plate that shares its parent; the other plates cover their
        // caption alone.
        Label* help = freeModeHelp && freeModeHelp->GetObject().Parent() == label->GetObject().Parent()
                          ? freeModeHelp.Get()
                          : nullptr;
        FitPlate(*label, *plate, help);
    }
}

}  // namespace qz::vr
