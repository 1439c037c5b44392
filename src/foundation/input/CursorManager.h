// Menu navigation by controller: which of pointer and controller navigation is in force, the stack of
// menu panels (the top one alone can be reached in controller mode), and the cursor visual that sits on
// the selected widget. Panels register themselves while enabled; a tracker on the same object switches
// the mode by what the player used last.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "foundation/core/SingletonComponent.h"
#include "foundation/input/InputTypes.h"

namespace qz::input {

class CursorController;

// Marks an entry of a scrolling list: the cursor visits it, but a panel does not remember it as its last
// selection, since the list may reuse it for another entry.
struct IItem {
    virtual ~IItem() = default;
};

class CursorManager : public core::SingletonComponent<CursorManager> {
public:
    std::shared_ptr<engine::Template> cursorObjectTemplate;  // the cursor visual
    engine::Ref<engine::Image> submitGauge;                  // its horizontal scale shows a submit amount

    void RegisterController(CursorController* cursor, bool selectDefault);
    void ReleaseController(CursorController* cursor, bool selectDefault);
    void PushCursor(CursorController* cursor) { RegisterController(cursor, true); }
    void PopCursor();
    CursorController* PeekCursor();
    void FindControllers();
    void DisableControllers();
    void SetNavigationInputMode(NavigationInputMode mode);
    void ForceSelectDefault();
    void SetSuppressDefaultSelection(bool suppress);
    bool IsSuppressDefaultSelection() const {
        return manualSuppressDefaultSelection || currentNavigationMode != NavigationInputMode::Controller;
    }
    bool ManualSuppressDefaultSelection() const { return manualSuppressDefaultSelection; }
    void SetEnable(bool enable);
    void SetSubmitAmount(float amount);
    void DoCursorMove(engine::Object* currentObject, bool isDefault);
    void DoCursorMoveSuccess(engine::Object* go);
    void DoCursorMoveFailed(engine::MoveDirection dir);

    engine::Event<engine::Object*>& OnCursorMove() { return cursorMoveSubject; }
    engine::Event<engine::MoveDirection>& OnCursorMoveFailed() { return cursorMoveFailedSubject; }
    engine::Selectable* Current() const { return currentSelectable.Get(); }
    NavigationInputMode CurrentNavigationMode() const { return currentNavigationMode; }
    bool IsControllerNavigationMode() const {
        return currentNavigationMode == NavigationInputMode::Controller;
    }
    engine::Object* CursorObject() const { return cursorObject.Get(); }
    size_t StackSize() const { return prevCursorControllers.size(); }

protected:
    void OnCreated() override;
    void OnStep() override;

private:
    void Remove(CursorController* cursor);
    void ApplyCurrentControllerState(bool selectDefault);
    void ApplyScopeMask(CursorController& active);
    void EnsureCurrentSelectionWithinScope(CursorController& panel, bool allowDefaultSelection);
    void ClearCurrentSelection();
    void HideCursor();

    std::vector<engine::Ref<CursorController>> prevCursorControllers;  // the top is the last
    std::vector<engine::Ref<engine::Object>> controllers;
    bool isEnable = true;
    engine::Ref<engine::Selectable> currentSelectable;
    engine::Ref<engine::Object> cursorObject;
    bool manualSuppressDefaultSelection = false;
    NavigationInputMode currentNavigationMode = NavigationInputMode::Pointer;
    std::vector<engine::Ref<engine::Selectable>> maskedSelectables;
    engine::Event<engine::Object*> cursorMoveSubject;
    engine::Event<engine::MoveDirection> cursorMoveFailedSubject;
};

// A menu panel's list of widgets. While enabled it puts itself on the cursor manager's stack.
class CursorController : public engine::Component {
public:
    std::vector<engine::Ref<engine::Selectable>> selectables;  // in the panel's preferred order
    engine::Ref<CursorController> nextController;              // takes over when this one goes
    engine::Ref<engine::Selectable> lastSelect;
    engine::Ref<engine::Selectable> buttonB, buttonX, buttonY, buttonMinus, buttonA;
    bool isStartWithActive = true;
    int animeType = 0;  // the cursor visual's "iType" while this panel is on top

    void SetCurrent();
    void SelectDefault() { SelectDefault(false); }
    void SelectDefault(bool force);
    void SetEnable(bool enable) { isEnable = enable; }
    bool IsEnable() const { return isEnable; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    engine::Task<> RegisterWhenManagerKnownAsync();
    bool isEnable = false;
};

// Data only: how long a submit is held, read by nothing here.
class ButtonCursorSetting : public engine::Component {
public:
    float submitTime = -1;
};

}  // namespace qz::input
