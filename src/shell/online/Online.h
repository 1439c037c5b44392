// The title's way into online play: six buttons, a quick match, a friend match as host or as guest, and
// the same three at a free table. A start first makes sure the online service is logged in, then records
// the chosen mode in the application manager and either loads the table at once or, for the two guest
// modes, opens the room-number entry. Everything after the table has loaded is the table's business.
#pragma once

#include "engine/core/Task.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "shell/app/SystemManager.h"

namespace qz {

class Password;

class Online : public engine::Component {
public:
    static constexpr int TextIdNetworkUnavailable = 2013;
    static constexpr float NetworkMessageSeconds = 3.0f;  // unscaled; a newer message restarts it
    static constexpr const char* TableScene = "GameFree";

    struct UIParam {
        // The three free-table buttons may be missing: the panel then offers the battles only.
        engine::Ref<engine::Button> buttonQuickMatch, buttonFriendMatch_Host, buttonFriendMatch_Client,
            buttonFreeMulti_Quick, buttonFreeMulti_Host, buttonFreeMulti_Client;
        engine::Ref<engine::Object> objPassword;
        engine::Ref<Password> password;
    };

    UIParam uiParam;
    engine::Ref<engine::Label> networkUnavailableText;  // made on first need
    int networkMessageGeneration = 0;

    void SetButtonEnable(bool isEnable);
    engine::Task<> StartOnlineAsync(OnlineMode mode);
    engine::Task<> ShowNetworkUnavailableMessageAsync();
    engine::Task<> EnsureNetworkUnavailableTextAsync();
    static std::string NetworkUnavailableText();

protected:
    void OnCreated() override;
    void OnEnabled() override;

private:
    bool starting = false;
};

}  // namespace qz
