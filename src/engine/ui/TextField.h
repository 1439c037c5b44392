// A one-line (or multi-line) text field. Selecting it starts text entry: typed and pasted text goes in
// at the caret, an input method's composition shows in place until it is committed, and the caret
// blinks where the next character goes. Backspace, Delete, the arrows, Home and End edit as anywhere;
// Enter submits (a multi-line field takes it as a line break), Escape gives up and restores the text it
// had. While it takes the keys the selection does not move away.
#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace qz::engine {

class TextField final : public Selectable,
                        public PointerClickHandler,
                        public SubmitHandler,
                        public UpdateSelectedHandler {
public:
    enum class ContentType { Standard, Digits };

    TextField() = default;
    // A copy keeps the settings and the text, not the listeners or the editing.
    TextField(const TextField& other);
    std::shared_ptr<Component> Clone() const override { return std::make_shared<TextField>(*this); }

    Ref<Label> textLabel;          // shows the text, with its rich text off
    Ref<Label> placeholder;        // shown while the field is empty
    Ref<Graphic> caret;            // a thin image under the text label, moved to the caret
    Ref<Graphic> compositionMark;  // an image under the text label, drawn as a line under what is composed
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // in characters; 0 for none
    bool multiLine = false;
    float caretBlinkSeconds = 0.5f;  // each phase of the blink

    const std::string& Text() const { return text; }
    void SetText(std::string_view value);
    void SetTextWithoutNotify(std::string_view value);
    void SetCaretPosition(size_t offset);
    bool IsFocused() const { return focused; }
    // Starts or ends editing (selecting it starts, deselecting ends).
    void ActivateInputField();
    void DeactivateInputField();
    // What the label shows now: the text with any composition in it.
    std::string DisplayText() const;

    Event<std::string> onValueChanged;
    Event<std::string> onSubmit;   // Enter on a one-line field
    Event<std::string> onEndEdit;  // editing ended, however

    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(BaseEventData& data) override;
    void OnUpdateSelected(BaseEventData& data) override;

    void RemapReferences(const CloneMap& map) override {
        Selectable::RemapReferences(map);
        map.Remap(textLabel);
        map.Remap(placeholder);
        map.Remap(caret);
        map.Remap(compositionMark);
    }

protected:
    void OnStart() override;
    void OnDisabled() override;
    void OnLateStep() override;

private:
    // Inserts typed text at the caret, keeping only what the field accepts.
    void Insert(std::string_view typed);
    void Change(std::string value, size_t caret);
    void ShowText();
    void PlaceCaret();
    // Where the field is on screen, for the input method's candidate window.
    void TellInputArea();

    std::string text;
    std::string original;  // the text when editing began, for Escape
    std::string composition;
    int compositionCursor = 0;
    size_t caretAt = 0;
    bool focused = false;
    double blinkStart = 0;
};

}  // namespace qz::engine
