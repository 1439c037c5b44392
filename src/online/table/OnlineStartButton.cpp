/*
 * Drives the host's start button: Setup shows the waiting text, attaches the click action and
 * makes the button visible, and UpdateMemberNum writes a count such as "2/4" and switches to the
 * ready text from two players on.
 */
#include "online/table/OnlineStartButton.h"

#include "engine/scene/Object.h"
#include "shell/text/TextUtils.h"

namespace qz {

using namespace engine;

void OnlineStartButton::Setup(std::function<void()> onClick) {
    if (Label* message = uiParam.textMessage.Get()) message->SetText(TextUtils::GetText(TextIdWaiting));
    if (Button* button = uiParam.button.Get()) button->onClick.AddListener(std::move(onClick));
    GetObject().SetActive(true);
}

void OnlineStartButton::UpdateMemberNum(int num) {
    if (Label* count = uiParam.textMemberNum.Get()) count->SetText(std::to_string(num) + "/4");
    if (num > 1)
        if (Label* message = uiParam.textMessage.Get()) message->SetText(TextUtils::GetText(TextIdReady));
}

}  // namespace qz
