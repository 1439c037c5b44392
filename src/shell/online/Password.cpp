/*
 * Takes a room number from the text field and hands it to SystemManager before loading the table.
 * A change in the field passes through FilterRoomNumber and then UpdateEnterState, which sets the
 * Enter button and the prompt together. The button and the field's submit both end in
 * ConfirmPassword, which checks the text again for itself. Online sets TargetMode before showing
 * this panel; the title and the mode handed on come from it.
 */
#include "shell/online/Password.h"

#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"

namespace qz {

using namespace engine;

std::string Password::RoomNumberPrompt() {
    return TextUtils::GetTextOrFallback(TextIdRoomNumberPrompt, "ルーム番号を5桁入力してください",
                                        "Enter the 5-digit room number", "请输入5位房间号",
                                        "請輸入5位房間號");
}

// Works byte by byte, so full-width digits, which take several bytes in UTF-8, are dropped too.
// "12a3456" gives "12345": the a is skipped and the 6 finds the string full.
std::string Password::FilterRoomNumber(std::string_view typed) {
    std::string digits;
    for (char c : typed)
        if (c >= '0' && c <= '9' && digits.size() < RoomNumberDigits) digits += c;
    return digits;
}

void Password::OnCreated() {
    // Comes first so that UpdateEnterState has a label to write to.
    EnsureValidationText();
    TextField* field = uiParam.inputField.Get();
    UpdateEnterState(field ? field->Text() : std::string());
    if (field) {
        field->onValueChanged.Subscribe(this, [this](const std::string& typed) {
            // The cleaned text is put back without a notification, which would otherwise call this
            // handler again.
            std::string digits = FilterRoomNumber(typed);
            if (TextField* f = uiParam.inputField.Get(); f && digits != typed)
                f->SetTextWithoutNotify(digits);
            UpdateEnterState(digits);
        });
        field->onSubmit.Subscribe(this, [this](const std::string&) { ConfirmPassword(); });
    }
    if (Button* enter = uiParam.buttonEnter.Get()) enter->onClick.AddListener([this] { ConfirmPassword(); });
    if (Button* exit = uiParam.buttonExit.Get())
        exit->onClick.AddListener([this] {
            if (SystemManager* system = SystemManager::Current()) system->OnlinePassword.clear();
            SetValidationMessage("");
            GetObject().SetActive(false);
            if (Object* parent = uiParam.objParent.Get()) parent->SetActive(true);
        });
}

void Password::OnEnabled() {
    TextField* field = uiParam.inputField.Get();
    if (!field) return;
    // ConfirmPassword turns this button off, so a new showing turns it back on.
    if (Button* exit = uiParam.buttonExit.Get()) exit->SetInteractable(true);
    UpdateTitle();
    SetValidationMessage("");
    // Text left from an earlier showing still counts: "123" brings the prompt back and keeps Enter
    // off.
    UpdateEnterState(field->Text());
}

void Password::UpdateEnterState(const std::string& text) {
    const bool complete = text.size() == RoomNumberDigits;
    if (Button* enter = uiParam.buttonEnter.Get()) enter->SetInteractable(complete);
    SetValidationMessage(complete || text.empty() ? std::string() : RoomNumberPrompt());
}

void Password::UpdateTitle() {
    if (Label* title = uiParam.textTitle.Get())
        title->SetText(TargetMode == OnlineMode::FreeMulti_Client ? TitleFreeMulti : TitleFriendMatch);
}

void Password::SetValidationMessage(const std::string& message) {
    if (Label* label = uiParam.textValidation.Get()) label->SetText(message);
}

void Password::ConfirmPassword() {
    TextField* field = uiParam.inputField.Get();
    const std::string text = field ? field->Text() : std::string();
    // A submit can arrive while the Enter button is off. The length test stops "123"; the filter
    // test stops "12a45", which would filter to "1245".
    if (text.size() != RoomNumberDigits || FilterRoomNumber(text) != text) {
        SetValidationMessage(RoomNumberPrompt());
        Refocus();
        (void)RefocusAfterSubmitAsync();
        return;
    }
    // Leaving would clear OnlinePassword, so it is blocked once the number is confirmed.
    if (Button* exit = uiParam.buttonExit.Get()) exit->SetInteractable(false);
    if (SystemManager* system = SystemManager::Current()) {
        system->OnlinePassword = text;
        system->onlineMode = TargetMode;
    }
    SceneManager::Load("GameFree");
}

void Password::Refocus() {
    TextField* field = uiParam.inputField.Get();
    // The delayed call may find the panel closed, and then must not take the focus.
    if (!field || !GetObject().ActiveInHierarchy()) return;
    if (EventSystem* events = EventSystem::Current()) events->SetSelected(&field->GetObject());
    field->ActivateInputField();
}

Task<> Password::RefocusAfterSubmitAsync() {
    // A submit by the Enter key ends the field's editing once its handlers have run.
    co_await NextFrame(DestroyToken());
    Refocus();
}

void Password::EnsureValidationText() {
    if (uiParam.textValidation) return;
    TextField* field = uiParam.inputField.Get();
    // The message goes beside the field under the same parent, or under this object when there is
    // no field or parent.
    Object* parent = field && field->GetObject().Parent() ? field->GetObject().Parent() : &GetObject();
    Object& object = Object::Create("PasswordValidation", parent);
    AddRect(object).Place({0.5f, 0.5f}, {520, 60}, {0, -100});
    auto& label = object.AddComponent<Label>();
    label.SetFontSize(28);
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    label.color = Color(1, 0.75f, 0.55f, 1);
    label.raycastTarget = false;
    TextSetting::ApplyBodyFont(&label, &GetObject());
    object.AddComponent<TextSetting>();
    uiParam.textValidation = Ref<Label>(label);
}

}  // namespace qz
