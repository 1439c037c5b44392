/*
 * Keeps an edited string and a byte caret in step with the label, placeholder, caret and
 * composition images that show them. Selecting, clicking or submitting starts editing; from then
 * OnUpdateSelected takes the composition, the typed text and the editing keys, in that order. User
 * edits end in Change, and text from code goes through SetTextWithoutNotify; both redraw through
 * ShowText, which also places the caret. Deselecting, disabling, Enter on a one-line field and
 * Escape end in DeactivateInputField.
 */
#include "engine/ui/TextField.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Utf8.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace qz::engine {
namespace {

using input::Key;

// The offset of the code point before `offset`.
size_t PreviousOffset(std::string_view text, size_t offset) {
    if (offset == 0) return 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so stepping back over them lands on a lead
    // byte. In "aé" (61 C3 A9), offset 3 steps to 2, a continuation byte, then to 1, the start of
    // "é".
    size_t at = offset - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

size_t NextOffset(std::string_view text, size_t offset) {
    if (offset >= text.size()) return text.size();
    Utf8::Next(text, offset);
    return offset;
}

// The byte offset of the `characters`-th code point.
size_t OffsetOfCharacter(std::string_view text, int characters) {
    // Stops at the end of the text when it has fewer code points than asked for, so the result can
    // be used as an offset as it is.
    size_t offset = 0;
    for (int i = 0; i < characters && offset < text.size(); ++i) Utf8::Next(text, offset);
    return offset;
}

}  // namespace

// Members left out of this list take their defaults: the copy starts unfocused, with no
// composition and no listeners. A new setting has to be added here by hand or clones lose it.
TextField::TextField(const TextField& other)
    : Selectable(other),
      textLabel(other.textLabel),
      placeholder(other.placeholder),
      caret(other.caret),
      compositionMark(other.compositionMark),
      contentType(other.contentType),
      characterLimit(other.characterLimit),
      multiLine(other.multiLine),
      caretBlinkSeconds(other.caretBlinkSeconds),
      text(other.text),
      caretAt(other.caretAt) {}

void TextField::SetText(std::string_view value) {
    std::string before = text;
    SetTextWithoutNotify(value);
    // Compares what was kept, not what was passed: with a limit of 3 and "abc" in the field,
    // setting "abcd" raises nothing.
    if (text != before) onValueChanged.Raise(text);
}

void TextField::SetTextWithoutNotify(std::string_view value) {
    // What the field would not take as typing it does not take from code either.
    std::string kept;
    size_t offset = 0;
    int count = 0;
    while (offset < value.size()) {
        char32_t c = Utf8::Next(value, offset);
        if (c < 0x20 && !(multiLine && c == U'\n')) continue;
        if (c == 0x7F || (contentType == ContentType::Digits && (c < U'0' || c > U'9'))) continue;
        // Only kept code points count towards the limit. A Digits field with limit 3 given "1a234"
        // keeps "123".
        if (characterLimit > 0 && count >= characterLimit) break;
        Utf8::Append(kept, c);
        ++count;
    }
    text = std::move(kept);
    caretAt = text.size();  // text put in from code is typed on at its end
    ShowText();
}

void TextField::SetCaretPosition(size_t offset) {
    offset = std::min(offset, text.size());
    // Insert and the delete keys cut the text at caretAt, so it has to lie on a code point
    // boundary; an offset inside a character moves back to its start.
    while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        --offset;
    caretAt = offset;
    blinkStart = Time::UnscaledSinceStart();
    PlaceCaret();
}

std::string TextField::DisplayText() const {
    if (composition.empty()) return text;
    // The composition is spliced in for display only. With text "ac", caretAt 1 and composition
    // "b" the label shows "abc" while Text() is still "ac".
    return text.substr(0, caretAt) + composition + text.substr(caretAt);
}

void TextField::ActivateInputField() {
    // A second call while editing must not pass, or it would replace the text that Escape restores
    // and move the caret to the end.
    if (focused) return;
    focused = true;
    original = text;
    caretAt = text.size();
    composition.clear();
    blinkStart = Time::UnscaledSinceStart();
    TellInputArea();
    ShowText();
}

void TextField::DeactivateInputField() {
    if (!focused) return;
    // Cleared before listeners run, so an onEndEdit listener that ends editing again returns at
    // once and the event is raised once per edit. A composition not yet committed is dropped.
    focused = false;
    composition.clear();
    input::InputSystem::Main().StopTextInput();
    ShowText();
    onEndEdit.Raise(text);
}

void TextField::OnStart() {
    if (Label* label = textLabel.Get()) label->SetRichText(false);  // what is typed shows as typed
    ShowText();
}

void TextField::OnDisabled() {
    // Ends the edit first, so text input stops and onEndEdit is raised even when the field is
    // disabled midway.
    DeactivateInputField();
    Selectable::OnDisabled();
}

void TextField::OnSelect(BaseEventData& data) {
    Selectable::OnSelect(data);
    if (IsInteractable()) ActivateInputField();
}

void TextField::OnDeselect(BaseEventData& data) {
    Selectable::OnDeselect(data);
    DeactivateInputField();
}

void TextField::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerEventData::Button::Left || !IsInteractable()) return;
    data.used = true;
    if (!focused) {
        Select();
        // Does nothing if selecting has already started the edit. It puts the caret at the end, so
        // the click's own position is applied after it.
        ActivateInputField();
    }
    // The caret goes to the place nearest the click.
    Label* label = textLabel.Get();
    Vec2 local;
    if (label && PointerToLocal(label->GetRect(), data, local))
        SetCaretPosition(label->Block().OffsetAt(local));
}

void TextField::OnSubmit(BaseEventData& data) {
    // Submit (Enter, the pad's button) on a field that is not being edited starts editing.
    if (!IsInteractable()) return;
    data.used = true;
    ActivateInputField();
}

void TextField::Insert(std::string_view typed) {
    std::string accepted;
    size_t offset = 0;
    // The limit covers the text already there: with limit 5 and "abc" in the field, typing "wxyz"
    // inserts "wx".
    int count = static_cast<int>(Utf8::CodePointCount(text));
    while (offset < typed.size()) {
        char32_t c = Utf8::Next(typed, offset);
        if (c == U'\r') c = U'\n';
        if ((c < 0x20 && !(multiLine && c == U'\n')) || c == 0x7F) continue;
        if (contentType == ContentType::Digits && (c < U'0' || c > U'9')) continue;
        if (characterLimit > 0 && count >= characterLimit) break;
        Utf8::Append(accepted, c);
        ++count;
    }
    if (accepted.empty()) return;
    Change(text.substr(0, caretAt) + accepted + text.substr(caretAt), caretAt + accepted.size());
}

void TextField::Change(std::string value, size_t newCaret) {
    // Compared before the value is moved in. Caret and label are updated before the event, so
    // listeners see the finished edit.
    bool changed = value != text;
    text = std::move(value);
    caretAt = std::min(newCaret, text.size());
    blinkStart = Time::UnscaledSinceStart();
    ShowText();
    if (changed) onValueChanged.Raise(text);
}

void TextField::OnUpdateSelected(BaseEventData& data) {
    if (!focused || !IsActiveAndEnabled()) return;
    data.used = true;  // the keys are the field's while it is being edited
    const input::InputSystem& in = input::InputSystem::Main();
    const input::Keyboard& keys = in.GetKeyboard();
    auto pressed = [&](Key key) { return keys.Get(key).WasPressedThisFrame(); };

    const input::Composition& composing = in.CurrentComposition();
    composition = composing.text;
    compositionCursor = composing.cursor;
    // Typed text goes in before the keys are read, so a Backspace in the same frame acts on the
    // text including it.
    if (!in.TextThisFrame().empty()) Insert(in.TextThisFrame());
    // While something is being composed, the keys belong to the input method.
    if (composition.empty()) {
        if (pressed(Key::Backspace) && caretAt > 0) {
            size_t from = PreviousOffset(text, caretAt);
            Change(text.substr(0, from) + text.substr(caretAt), from);
        }
        if (pressed(Key::Delete) && caretAt < text.size())
            Change(text.substr(0, caretAt) + text.substr(NextOffset(text, caretAt)), caretAt);
        if (pressed(Key::LeftArrow)) SetCaretPosition(PreviousOffset(text, caretAt));
        if (pressed(Key::RightArrow)) SetCaretPosition(NextOffset(text, caretAt));
        if (pressed(Key::Home)) SetCaretPosition(0);
        if (pressed(Key::End)) SetCaretPosition(text.size());
        if (pressed(Key::Enter) || pressed(Key::NumpadEnter)) {
            if (multiLine) {
                Insert("\n");
            } else {
                // A submit listener may destroy this field, so the reference is tested before any
                // member is used again.
                Ref<TextField> self(*this);
                onSubmit.Raise(text);
                if (self) DeactivateInputField();
                return;
            }
        }
        if (pressed(Key::Escape)) {
            // Raises onValueChanged if the text differs from the original, and onEndEdit then
            // carries the restored text.
            Change(original, original.size());
            DeactivateInputField();
            return;
        }
    }
    // Runs even without an edit, because the composition can change while the text does not, and
    // the field may have moved on screen.
    ShowText();
    TellInputArea();
}

void TextField::ShowText() {
    // The label gets its text first, since PlaceCaret measures positions from the label's laid-out
    // block.
    if (Label* label = textLabel.Get()) label->SetText(DisplayText());
    if (Graphic* hint = placeholder.Get()) hint->SetEnabled(text.empty() && composition.empty());
    PlaceCaret();
}

void TextField::PlaceCaret() {
    Label* label = textLabel.Get();
    if (!label) return;
    if (Graphic* line = compositionMark.Get()) {
        // Under the composed text, as an input method's text is shown everywhere else.
        line->SetEnabled(focused && !composition.empty());
        if (line->Enabled()) {
            text::TextCaret from = label->Block().CaretAt(caretAt);
            // Both ends are offsets into the displayed text, where the composition starts at
            // caretAt.
            text::TextCaret to = label->Block().CaretAt(caretAt + composition.size());
            RectTransform& rect = line->GetRect();
            Rect r = label->GetRect().GetRect();
            float thickness = std::max(2.0f, label->CurrentFontSize() * 0.05f);
            rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            rect.SetPivot({0, 1});
            // If the composed text ends left of where it starts, as after a line wrap, the width
            // falls back to the thickness instead of going negative.
            rect.SetSizeDelta({std::max(to.position.x - from.position.x, thickness), thickness});
            rect.SetAnchoredPosition(Vec2(from.position.x, from.position.y - from.descent * 0.5f) -
                                     r.Center());
        }
    }
    Graphic* mark = caret.Get();
    if (!mark) return;
    if (!focused) {
        mark->SetEnabled(false);
        return;
    }
    // Inside a composition the caret stands where the input method says.
    size_t at = caretAt;
    // The composition's cursor counts code points, while the label wants bytes: cursor 1 in "éa"
    // adds 2.
    if (!composition.empty()) at += OffsetOfCharacter(composition, compositionCursor);
    text::TextCaret place = label->Block().CaretAt(at);
    RectTransform& rect = mark->GetRect();
    float height = place.ascent + place.descent;
    // A place with no line height of its own still gets a visible caret, as tall as the font size.
    if (height <= 0) height = label->CurrentFontSize();
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0});
    rect.SetSizeDelta({std::max(2.0f, label->CurrentFontSize() * 0.06f), height});
    // The caret is a child of the label: the label's units are its parent's.
    Rect r = label->GetRect().GetRect();
    rect.SetAnchoredPosition(Vec2(place.position.x, place.position.y - place.descent) - r.Center());
}

void TextField::OnLateStep() {
    Graphic* mark = caret.Get();
    if (!mark) return;
    if (!focused) {
        if (mark->Enabled()) mark->SetEnabled(false);
        return;
    }
    // Shown, then hidden, each for a blink phase, starting shown after every edit.
    double phase = (Time::UnscaledSinceStart() - blinkStart) / std::max(caretBlinkSeconds, 0.05f);
    // With 0.5 second phases, 0.7 seconds after an edit gives phase 1.4, floor 1, hidden; 1.1
    // seconds gives 2.2, floor 2, shown.
    bool visible = static_cast<long long>(std::floor(phase)) % 2 == 0;
    if (mark->Enabled() != visible) mark->SetEnabled(visible);
}

void TextField::TellInputArea() {
    // A value listener may have ended the edit earlier in the same update; text input must not
    // start again then.
    if (!focused) return;
    // The field's box on the screen; for fields in the world, where the main camera sees it is the
    // platform's business, so the box is left at the screen's corner.
    input::TextInputArea area;
    Canvas* canvas = Canvas::Of(GetObject());
    if (canvas && canvas->mode == CanvasMode::Overlay) {
        auto corners = AddRect(GetObject()).WorldCorners();
        // Grown over the corners into an upright box, so a rotated field is still enclosed.
        Vec2 low{corners[0]}, high{corners[0]};
        for (const Vec3& c : corners) {
            low = glm::min(low, Vec2(c));
            high = glm::max(high, Vec2(c));
        }
        area = {low, high - low};
    }
    input::InputSystem::Main().StartTextInput(area);
}

}  // namespace qz::engine
