// The flat settings page, on the title and in the pause menu: the player's name, language, volume, full
// screen, eating sounds, the two free-play options, frame rate and vertical sync, and the deletion of all
// data. A scene without a row's widgets has no such row. The save file is written whenever the page is
// hidden.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/ui/TextField.h"
#include "foundation/ui/OptionUtils.h"

namespace qz {

class Settings : public engine::Component {
public:
    struct UIParam {
        core::OptionUtils::Select language;
        core::OptionUtils::Gauge soundVolume;
        core::OptionUtils::OnOff fullscreen, eatSound, freeModeText, freeModeNotBurn;
        core::OptionUtils::Select targetFramerate;
        core::OptionUtils::OnOff vSync;
        engine::Ref<engine::Button> buttonExit, buttonSaveDeleteOpen, buttonSaveDeleteExit;
        engine::Ref<engine::Object> objSaveDeleteMenu, objSaveDeleteSuccess;
        engine::Ref<engine::Button> buttonSaveDelete;
        engine::Ref<engine::TextField> inputFieldName;
        // What the deletion reports: done, or the connection failure that kept everything.
        engine::Ref<engine::Label> textSaveDeleteResult;
    };
    static constexpr int TextIdLanguage = 1, TextIdDeleted = 614, TextIdConnectionFailed = 2101;

    UIParam uiParam;
    static inline engine::Event<float> SoundVolumeChanged;
    static void ResetEvents() { SoundVolumeChanged.Clear(); }

    // The window's side, which the program sets: whether it fills the screen, and switching it.
    static inline std::function<bool()> isFullScreen;
    static inline std::function<void(bool)> setFullScreen;
    // The frame rate this page set last; the start-up's until then.
    static int CurrentTargetFrameRate();

    engine::Button* ButtonExit() const { return uiParam.buttonExit.Get(); }

    static int TargetFramerateToIndex(int rate);
    static int IndexToTargetFramerate(int index);
    static int LanguageToIndex(int language);
    static int IndexToLanguage(int index);

    void SetInteractiveLanguage(bool interactive) { uiParam.language.SetInteractive(interactive); }
    engine::Task<> FontChangeAsync();
    engine::Task<> DeleteAsync();

    // Where the title hooks its back stack and its supporters' wall.
    static inline std::function<void(engine::Button&)> pushTitleMenu, popTitleMenu;
    static inline std::function<void()> onNameChanged;

protected:
    void OnStart() override;
    void OnDisabled() override;

private:
    void Setup();
    static inline std::optional<int> appliedFrameRate;
};

}  // namespace qz
