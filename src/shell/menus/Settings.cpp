/*
 * Connects the settings rows to the save data and to whatever each value acts on. Setup, run from
 * OnStart, shows the present value in every row the scene has and gives the row a callback that
 * stores or applies a new one. Callbacks that need the settings fetch them anew instead of keeping
 * the pointer Setup saw. Row changes stay in memory until a save such as the one in OnDisabled,
 * while an edited name is saved at once. DeleteAsync stands apart: it replaces the whole save
 * after the server has answered.
 */
#include "shell/menus/Settings.h"

#include "backend/PlayfabManager.h"
#include "backend/PlayfabManagerEx.h"
#include "engine/core/Log.h"
#include "foundation/core/DisplayNameFilter.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/input/VirtualMouse.h"
#include "shell/IMatch.h"
#include "shell/app/SystemManager.h"
#include "shell/sound/SoundManager.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"

namespace qz {

using namespace engine;

namespace {

void Decide() {
    if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
}

}  // namespace

// Has to stay the mirror of IndexToTargetFramerate. A rate outside the table falls to index 0,
// which reads back as -1: 144 gives 0, then -1, not 144.
int Settings::TargetFramerateToIndex(int rate) {
    switch (rate) {
        case 60: return 1;
        case 120: return 2;
        case 240: return 3;
        default: return 0;
    }
}

int Settings::IndexToTargetFramerate(int index) {
    switch (index) {
        case 1: return 60;
        case 2: return 120;
        case 3: return 240;
        default: return -1;
    }
}

// The inverse of IndexToLanguage for its four values. Any other language lands on index 1, so a
// stored 14 is shown as the entry for 10, and the stored number changes only when the row is used.
int Settings::LanguageToIndex(int language) {
    switch (language) {
        case 22: return 0;
        case 40: return 2;
        case 41: return 3;
        default: return 1;
    }
}

int Settings::IndexToLanguage(int index) {
    switch (index) {
        case 0: return 22;
        case 1: return 10;
        case 2: return 40;
        case 3: return 41;
        default: return 10;
    }
}

// The applied rate is static, so it outlives the page: a settings page in the next scene starts
// from the last choice.
int Settings::CurrentTargetFrameRate() {
    return appliedFrameRate.value_or(SystemManager::TargetFrameRate());
}

void Settings::OnStart() {
    Setup();
}

// Without settings no row is filled or hooked up.
void Settings::Setup() {
    save::SettingsSaveData* settings = SystemManager::CurrentSettings();
    if (!settings) return;
    UIParam& ui = uiParam;
    if (TextField* name = ui.inputFieldName.Get()) {
        // Filling the field must not count as an edit, hence the call without notification.
        name->SetTextWithoutNotify(settings->playerName.value_or(""));
        name->onEndEdit.Subscribe(this, [this](const std::string& text) {
            save::SettingsSaveData* s = SystemManager::CurrentSettings();
            if (!s) return;
            // A blank name would reach no one (the backend refuses it): the stored one comes back.
            if (network::TrimWhiteSpace(text).empty()) {
                if (TextField* field = uiParam.inputFieldName.Get())
                    field->SetTextWithoutNotify(s->playerName.value_or(""));
                return;
            }
            // Stored as typed; the trimming above serves only the test for a blank name.
            s->playerName = text;
            if (onNameChanged) onNameChanged();
            if (SystemManager* system = SystemManager::Current()) (void)system->SaveAsync();
            if (PlayfabManager* playfab = PlayfabManager::Instance()) (void)playfab->UpdateDisplayName(text);
        });
    }
    // The order inside the callback matters: the language is stored first, then listeners are
    // told, and the row's own text is fetched last, so that it is looked up under the new
    // language. The range 0 to 3 matches the cases of the two language tables.
    if (!ui.language.IsEmpty())
        ui.language.Setup(LanguageToIndex(settings->language), 0, 3, true, [this](int index) {
            if (save::SettingsSaveData* s = SystemManager::CurrentSettings())
                s->language = IndexToLanguage(index);
            if (SystemManager* system = SystemManager::Current()) system->InvokeLanguageChanged();
            (void)FontChangeAsync();
            return TextUtils::GetText(TextIdLanguage);
        });
    if (!ui.soundVolume.IsEmpty())
        ui.soundVolume.Setup(
            settings->soundVolumeCoef,
            [](float value) {
                if (save::SettingsSaveData* s = SystemManager::CurrentSettings()) s->soundVolumeCoef = value;
                if (SoundManager* sound = SoundManager::Instance()) sound->ChangeVolume(value);
                SoundVolumeChanged.Raise(value);
            },
            [](RectTransform& rect) {
                // Where the on-screen pointer is across the gauge: 0 at its left edge, 1 at its right.
                // With a pad that pointer is not where the system's mouse was left.
                qz::input::VirtualMouse* pointer =
                    SystemManager::Instance() ? SystemManager::Instance()->GetVirsualMouse() : nullptr;
                Vec3 mouse = pointer ? pointer->Position() : qz::input::InputDeviceState::MousePosition();
                Vec3 local = rect.GetTransform().InverseTransformPoint(mouse);
                Rect r = rect.GetRect();
                // The rect's x is its left edge in local space. With x -100, width 200 and the
                // pointer at local 50, the result is 150 / 200 = 0.75. A rect without width gives
                // 0 instead of a division by zero.
                return r.width > 0 ? (local.x - r.x) / r.width : 0.0f;
            },
            0.1f, 0.0f, 1.0f);
    // This state belongs to the window, not to the save data, so the row asks the hook for it and
    // shows off when no hook is set.
    if (!ui.fullscreen.IsEmpty()) {
        ui.fullscreen.UpdateUI(isFullScreen && isFullScreen());
        ui.fullscreen.SetupButtons([this] {
            bool next = !(isFullScreen && isFullScreen());
            if (setFullScreen) setFullScreen(next);
            uiParam.fullscreen.UpdateUI(next);
        });
    }
    // One handler serves the plain on/off rows; pointers to members name the widget and the saved
    // flag. These rows only flip the flag in the settings and redraw, and apply nothing
    // themselves.
    auto toggle = [this](core::OptionUtils::OnOff UIParam::* row, bool save::SettingsSaveData::* field) {
        core::OptionUtils::OnOff& widget = uiParam.*row;
        if (widget.IsEmpty()) return;
        if (save::SettingsSaveData* s = SystemManager::CurrentSettings()) widget.UpdateUI(s->*field);
        widget.SetupButtons([this, row, field] {
            save::SettingsSaveData* s = SystemManager::CurrentSettings();
            if (!s) return;
            s->*field = !(s->*field);
            (uiParam.*row).UpdateUI(s->*field);
        });
    };
    toggle(&UIParam::eatSound, &save::SettingsSaveData::isEnableEatSound);
    toggle(&UIParam::freeModeText, &save::SettingsSaveData::isEnableFreeModeText);
    toggle(&UIParam::freeModeNotBurn, &save::SettingsSaveData::isEnableFreeModeNotBurn);
    // Index 2 stores and applies 120 and shows "120"; index 0 stores and applies -1 and shows
    // "---". The rate is also remembered in appliedFrameRate, which CurrentTargetFrameRate prefers
    // over the start-up value.
    if (!ui.targetFramerate.IsEmpty())
        ui.targetFramerate.Setup(TargetFramerateToIndex(CurrentTargetFrameRate()), -1, 3, true,
                                 [](int index) {
                                     int rate = IndexToTargetFramerate(index);
                                     if (save::SettingsSaveData* s = SystemManager::CurrentSettings())
                                         s->targetFramerate = rate;
                                     appliedFrameRate = rate;
                                     if (const auto& apply = SystemManager::Environment().setTargetFrameRate)
                                         apply(rate);
                                     return rate == -1 ? std::string("---") : std::to_string(rate);
                                 });
    // The save holds the negative, so it is inverted on its way to the row and to the environment.
    // Stored false shows on; a press stores true, applies setVSync(false) and shows off.
    if (!ui.vSync.IsEmpty()) {
        ui.vSync.UpdateUI(!settings->isVSyncOff);
        ui.vSync.SetupButtons([this] {
            save::SettingsSaveData* s = SystemManager::CurrentSettings();
            if (!s) return;
            s->isVSyncOff = !s->isVSyncOff;
            if (const auto& apply = SystemManager::Environment().setVSync) apply(!s->isVSyncOff);
            uiParam.vSync.UpdateUI(!s->isVSyncOff);
        });
    }
    // Hiding the page also brings on the save in OnDisabled. The button itself is handed to
    // PopMenu, as the match identifies the menu entry by it.
    if (Button* exit = ui.buttonExit.Get())
        exit->onClick.AddListener([this] {
            Decide();
            GetObject().SetActive(false);
            if (IMatch* match = IMatch::Current())
                if (Button* self = uiParam.buttonExit.Get()) match->PopMenu(*self);
        });
    // A scene without the delete button ends here, and its open and close buttons get no listeners
    // either. Rows that every scene may have belong above this line.
    if (!ui.buttonSaveDelete) return;
    if (Button* open = ui.buttonSaveDeleteOpen.Get())
        open->onClick.AddListener([this] {
            if (Button* exit = uiParam.buttonSaveDeleteExit.Get(); exit && pushTitleMenu)
                pushTitleMenu(*exit);
            // Hides the outcome of an earlier deletion, so the menu does not open with an old
            // message.
            if (Object* result = uiParam.objSaveDeleteSuccess.Get()) result->SetActive(false);
            GetObject().SetActive(false);
            if (Object* menu = uiParam.objSaveDeleteMenu.Get()) menu->SetActive(true);
        });
    // Undoes the opening step by step: the same exit button is popped that was pushed, and the
    // page comes back as the menu goes.
    if (Button* close = ui.buttonSaveDeleteExit.Get())
        close->onClick.AddListener([this] {
            if (Button* exit = uiParam.buttonSaveDeleteExit.Get(); exit && popTitleMenu) popTitleMenu(*exit);
            GetObject().SetActive(true);
            if (Object* menu = uiParam.objSaveDeleteMenu.Get()) menu->SetActive(false);
        });
    ui.buttonSaveDelete->onClick.AddListener([this] {
        Decide();
        (void)DeleteAsync();
    });
}

// Locks the language row while the fonts are exchanged, so that a second change cannot start from
// it in between. One frame passes before the flag is first read, which gives the exchange time to
// raise it.
Task<> Settings::FontChangeAsync() {
    CancellationToken token = DestroyToken();
    SetInteractiveLanguage(false);
    co_await NextFrame(token);
    co_await WaitWhile([] { return TextSetting::IsFontChangeing; }, token);
    SetInteractiveLanguage(true);
}

Task<> Settings::DeleteAsync() {
    // The token follows the component's destruction, not its visibility: the page is hidden while
    // the delete menu is open, and the deletion still has to run on.
    CancellationToken token = DestroyToken();
    SystemManager* system = SystemManager::Current();
    if (!system) co_return;
    if (Button* confirm = uiParam.buttonSaveDelete.Get()) confirm->SetInteractable(false);
    system->SetEnableLoadingIcon(true);
    // The server's copy goes first: only when it is gone are the local data replaced, so that a failed
    // call leaves everything as it was.
    bool deleted = true;
    try {
        co_await PlayfabManagerEx::DeletePlayerAsync(PlayfabManager::Instance(), token);
    } catch (const OperationCancelled&) {
        // Cancellation is not a failed deletion: it leaves the coroutine here, before the local
        // data is touched or a result shown.
        throw;
    } catch (const std::exception& error) {
        Log::Warning("[Settings] the player's data could not be deleted: {}", error.what());
        deleted = false;
    }
    if (deleted) {
        // The system is fetched again because the wait for the server lies between this use and
        // the first one.
        if (SystemManager* now = SystemManager::Current()) {
            // Formatting comes before the save, so that the emptied data is what gets written; the
            // resync then starts from it.
            now->SaveData->Format();
            (void)now->SaveAsync();
            co_await now->ResyncAfterFailureAsync(token);
        }
    }
    if (SystemManager* now = SystemManager::Current()) now->SetEnableLoadingIcon(false);
    if (Button* confirm = uiParam.buttonSaveDelete.Get()) confirm->SetInteractable(true);
    // Success and failure share this label and the object below, which is shown in both cases
    // despite its name; only the text tells them apart.
    if (Label* text = uiParam.textSaveDeleteResult.Get())
        text->SetText(TextUtils::GetText(deleted ? TextIdDeleted : TextIdConnectionFailed));
    if (Object* result = uiParam.objSaveDeleteSuccess.Get()) result->SetActive(true);
}

void Settings::OnDisabled() {
    if (SystemManager* system = SystemManager::Current()) (void)system->SaveAsync();
}

}  // namespace qz
