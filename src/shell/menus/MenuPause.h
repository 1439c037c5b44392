// The pause menu of a grilling scene: Continue, Retry, Settings and Exit to title, with two banners while
// it is open. Leaving for the title first adds the meat points earned so far to the player's balance on
// the server; a failed addition is only logged and the way to the title stays open.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "engine/core/Task.h"
#include "engine/ui/Selectable.h"

namespace qz {

class MenuPause : public engine::Component {
public:
    struct UIParam {
        engine::Ref<engine::Button> buttonContinue, buttonRetry, buttonGameSettings, buttonExitToTitle,
            buttonExitGameSettings;
        engine::Ref<engine::Object> objGameSettings, objGameSettings_PC;
    };
    using Sync = std::function<engine::Task<std::pair<int32_t, int32_t>>(engine::CancellationToken)>;

    UIParam uiParam;
    std::function<void(bool isPause, bool withControllEffect)> onPause;
    bool isExit = false;

    void Initialize(std::function<void(bool, bool)> pause) { onPause = std::move(pause); }
    void SetPause(bool isPause, bool withControllEffect);
    bool IsActive() const;
    engine::Object* SettingsObject() const { return uiParam.objGameSettings.Get(); }
    engine::Object* SettingsObjectPc() const { return uiParam.objGameSettings_PC.Get(); }
    void SetButtonEnable(bool isEnable);
    engine::Task<> ExitToTitleAsync();
    engine::Task<> ExitToTitleAsync(int32_t meatPoint, Sync sync, std::function<void(int32_t)> applyBalance,
                                    std::function<void()> requestTitle, engine::CancellationToken token);
    engine::Task<> WaitSettingsCloseAsync();

protected:
    void OnStart() override;
};

}  // namespace qz
