// The guest's room-number entry: five digits typed into one field, anything else dropped as it is typed.
// Enter is offered only at five digits; a confirmed number is kept in the application manager for the
// table to search by, and the table loads. Leaving forgets the number and returns to the online menu.
#pragma once

#include <string>

#include "engine/core/Task.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextField.h"
#include "shell/app/SystemManager.h"

namespace qz {

class Password : public engine::Component {
public:
    static constexpr const char* TitleFriendMatch = "F RIEND  MATCH";
    static constexpr const char* TitleFreeMulti = "B RASOLIN  PARTY";
    static constexpr int TextIdRoomNumberPrompt = 2014;
    static constexpr size_t RoomNumberDigits = 5;

    struct UIParam {
        engine::Ref<engine::TextField> inputField;
        engine::Ref<engine::Button> buttonEnter, buttonExit;
        engine::Ref<engine::Object> objParent;      // the online menu to return to
        engine::Ref<engine::Label> textValidation;  // made when missing
        engine::Ref<engine::Label> textTitle;
    };

    UIParam uiParam;
    OnlineMode TargetMode = OnlineMode::Friend_Client;

    static std::string RoomNumberPrompt();
    // Digits only, at most five of them: what the field keeps of whatever was typed or pasted.
    static std::string FilterRoomNumber(std::string_view typed);

    void UpdateEnterState(const std::string& text);
    void UpdateTitle();
    void SetValidationMessage(const std::string& message);
    void ConfirmPassword();
    void EnsureValidationText();

protected:
    void OnCreated() override;
    void OnEnabled() override;

private:
    void Refocus();
    engine::Task<> RefocusAfterSubmitAsync();
};

}  // namespace qz
