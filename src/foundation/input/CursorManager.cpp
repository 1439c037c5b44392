/*
 * Keeps a stack of panels and rebuilds the navigation state whenever the stack or the mode
 * changes. A rebuild gives masked widgets back, disables the panels, then either enables the
 * topmost active panel and brings the selection into it, or clears the selection and hides the
 * cursor. Panels push themselves when enabled and release themselves when disabled. Between
 * rebuilds OnStep checks every frame that the selection still belongs to the top panel. A single
 * cursor object is moved from widget to widget by changing its parent.
 */
#include "foundation/input/CursorManager.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/ui/EventSystem.h"
#include "foundation/input/NavigationInputModeTracker.h"

namespace qz::input {

using engine::EventSystem;
using engine::Object;
using engine::Ref;
using engine::Selectable;

void CursorManager::OnCreated() {
    currentNavigationMode = NavigationInputMode::Pointer;
    if (!GetObject().GetComponent<NavigationInputModeTracker>())
        GetObject().AddComponent<NavigationInputModeTracker>();
}

// Also drops entries whose panel is gone. Calling it before a push keeps each panel on the stack
// at most once, so registering again moves the panel to the top.
void CursorManager::Remove(CursorController* cursor) {
    std::erase_if(prevCursorControllers,
                  [cursor](const Ref<CursorController>& c) { return !c || c.Get() == cursor; });
}

void CursorManager::RegisterController(CursorController* cursor, bool selectDefault) {
    if (!cursor) return;
    Remove(cursor);
    prevCursorControllers.emplace_back(cursor);
    ApplyCurrentControllerState(selectDefault);
}

void CursorManager::ReleaseController(CursorController* cursor, bool selectDefault) {
    if (!cursor) return;
    Remove(cursor);
    ApplyCurrentControllerState(selectDefault);
}

void CursorManager::PopCursor() {
    if (CursorController* top = PeekCursor()) ReleaseController(top, true);
}

CursorController* CursorManager::PeekCursor() {
    // Walks down from the top; erasing entry i shifts only entries already visited. Inactive
    // panels are passed over but keep their place, so one that becomes active again can be the top
    // once more.
    for (size_t i = prevCursorControllers.size(); i-- > 0;) {
        CursorController* c = prevCursorControllers[i].Get();
        if (!c) {
            prevCursorControllers.erase(prevCursorControllers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (c->GetObject().ActiveInHierarchy()) return c;
    }
    return nullptr;
}

void CursorManager::FindControllers() {
    controllers.clear();
    for (CursorController* c : engine::World::FindAll<CursorController>())
        controllers.emplace_back(c->GetObject());
}

void CursorManager::DisableControllers() {
    // The list is searched anew each time, so panels that are not on the stack are disabled too.
    FindControllers();
    for (auto& object : controllers)
        if (object)
            if (auto* c = object->GetComponent<CursorController>()) c->SetEnable(false);
}

void CursorManager::ApplyCurrentControllerState(bool selectDefault) {
    // Masked widgets must be given back before the new mask is made: ApplyScopeMask skips widgets
    // that are not interactable, so one still masked would drop out of the list and stay off.
    for (auto& s : maskedSelectables)
        if (s) s->SetInteractable(true);
    maskedSelectables.clear();
    DisableControllers();
    CursorController* top = PeekCursor();
    if (currentNavigationMode == NavigationInputMode::Controller && top) {
        top->SetEnable(true);
        ApplyScopeMask(*top);
        EnsureCurrentSelectionWithinScope(*top, selectDefault && !manualSuppressDefaultSelection &&
                                                    currentNavigationMode == NavigationInputMode::Controller);
        return;
    }
    ClearCurrentSelection();
    HideCursor();
}

// Makes the widgets of the other stacked panels non-interactable, so navigation cannot leave the
// active one. With widgets 1, 2, 3 in a lower panel and 3, 4 in the active one, 1 and 2 are masked
// and 3 stays usable because it is shared.
void CursorManager::ApplyScopeMask(CursorController& active) {
    std::vector<const Selectable*> inScope;
    for (auto& s : active.selectables)
        if (s) inScope.push_back(s.Get());
    std::vector<CursorController*> seen{&active};
    for (auto& entry : prevCursorControllers) {
        CursorController* other = entry.Get();
        if (!other || std::ranges::find(seen, other) != seen.end()) continue;
        seen.push_back(other);
        for (auto& s : other->selectables) {
            Selectable* selectable = s.Get();
            if (!selectable || std::ranges::find(inScope, selectable) != inScope.end()) continue;
            // A widget that was already off is not recorded, so lifting the mask does not switch
            // it on.
            if (!selectable->interactable()) continue;
            selectable->SetInteractable(false);
            maskedSelectables.emplace_back(selectable);
        }
    }
}

// Keeps a selection that is an interactable widget of the panel and puts the cursor on it. Any
// other selection is dropped, and the panel's default takes its place if allowed.
void CursorManager::EnsureCurrentSelectionWithinScope(CursorController& panel, bool allowDefaultSelection) {
    EventSystem* events = EventSystem::Current();
    Object* selected = events ? events->Selected() : nullptr;
    if (selected)
        for (auto& s : panel.selectables)
            if (s && &s->GetObject() == selected && s->interactable()) {
                DoCursorMove(selected, false);
                return;
            }
    // Cleared before the gauge is reset, since SetSubmitAmount does nothing while the current
    // widget is not interactable, as a freshly masked one would be.
    currentSelectable = nullptr;
    SetSubmitAmount(0);
    if (selected) events->SetSelected(nullptr);
    // Forced, because the callers have already checked the mode and the suppress flag.
    if (allowDefaultSelection) panel.SelectDefault(true);
}

void CursorManager::ClearCurrentSelection() {
    currentSelectable = nullptr;
    SetSubmitAmount(0);
    if (EventSystem* events = EventSystem::Current()) events->SetSelected(nullptr);
}

void CursorManager::HideCursor() {
    SetSubmitAmount(0);
    if (Object* cursor = cursorObject.Get()) {
        // The cursor goes back under the manager's own object instead of staying attached to a
        // widget. DoCursorMove then sees a different parent and shows it again on the next move.
        cursor->SetParent(&GetObject(), false);
        cursor->SetActive(false);
    }
}

void CursorManager::SetNavigationInputMode(NavigationInputMode mode) {
    if (mode != currentNavigationMode) {
        currentNavigationMode = mode;
        ApplyCurrentControllerState(true);
        return;
    }
    // A repeated vote for the controller changes nothing. A repeated vote for the pointer still
    // clears a selection that has appeared since the switch.
    if (mode == NavigationInputMode::Controller) return;
    EventSystem* events = EventSystem::Current();
    if ((events && events->Selected()) || currentSelectable) ApplyCurrentControllerState(false);
}

// Ignores the suppress flag, unlike the default selection made during a rebuild.
void CursorManager::ForceSelectDefault() {
    if (currentNavigationMode != NavigationInputMode::Controller) return;
    if (CursorController* top = PeekCursor()) top->SelectDefault(true);
}

void CursorManager::SetSuppressDefaultSelection(bool suppress) {
    manualSuppressDefaultSelection = suppress;
    // Lifting the suppression rebuilds at once, so a default can be chosen; setting it leaves the
    // present selection alone.
    if (!suppress && currentNavigationMode == NavigationInputMode::Controller)
        ApplyCurrentControllerState(true);
}

void CursorManager::SetEnable(bool enable) {
    isEnable = enable;
    // Enabling shows nothing by itself: the next OnStep in controller mode brings the cursor back
    // to the selected widget.
    if (!enable) HideCursor();
}

void CursorManager::SetSubmitAmount(float amount) {
    engine::Image* gauge = submitGauge.Get();
    if (!gauge) return;
    if (Selectable* current = currentSelectable.Get(); current && !current->interactable()) return;
    engine::Transform& t = gauge->GetTransform();
    engine::Vec3 scale = t.LocalScale();
    t.SetLocalScale({amount, scale.y, scale.z});
}

// Puts the cursor on a widget, creating it from the template on first use or when the old one is
// gone. The cursor's parent tells where it is, so the calls made every frame for an unchanged
// selection skip the move; isDefault shows it again even then.
void CursorManager::DoCursorMove(Object* currentObject, bool isDefault) {
    if (!isEnable || currentNavigationMode != NavigationInputMode::Controller || !currentObject) return;
    Object* cursor = cursorObject.Get();
    if (!cursor || cursor->Parent() != currentObject) {
        if (cursor) {
            cursor->SetActive(true);
            cursor->SetParent(currentObject, false);
        } else if (cursorObjectTemplate) {
            cursor = &cursorObjectTemplate->Instantiate(currentObject);
            cursorObject = Ref<Object>(cursor);
            if (Object* main = cursor->Find("Base/Main"))
                if (auto* image = main->GetComponent<engine::Image>())
                    submitGauge = Ref<engine::Image>(image);
        }
        if (auto* selectable = currentObject->GetComponent<Selectable>()) {
            currentSelectable = Ref<Selectable>(selectable);
            if (!currentObject->GetComponent<IItem>())
                if (CursorController* top = PeekCursor()) top->lastSelect = Ref<Selectable>(selectable);
        }
    } else if (isDefault) {
        cursor->SetActive(true);
        cursor->SetParent(currentObject, false);
    }
    // Done even when the cursor has not moved, so a new top panel's animation type takes effect on
    // the same widget.
    if (cursor)
        if (auto* animator = cursor->GetComponent<engine::Animator>())
            if (CursorController* top = PeekCursor()) animator->SetInteger("iType", top->animeType);
}

void CursorManager::DoCursorMoveSuccess(Object* go) {
    if (isEnable) cursorMoveSubject.Raise(go);
}

void CursorManager::DoCursorMoveFailed(engine::MoveDirection dir) {
    if (isEnable) cursorMoveFailedSubject.Raise(dir);
}

void CursorManager::OnStep() {
    EventSystem* events = EventSystem::Current();
    if (!isEnable || currentNavigationMode != NavigationInputMode::Controller || !events) return;
    CursorController* top = PeekCursor();
    if (!top) {
        ClearCurrentSelection();
        HideCursor();
        return;
    }
    EnsureCurrentSelectionWithinScope(*top, !manualSuppressDefaultSelection);
    // Read again here, because the scope check may have cleared or replaced the selection.
    if (Object* selected = events->Selected()) DoCursorMove(selected, false);
}

// ---- CursorController ----

void CursorController::SetCurrent() {
    if (CursorManager* manager = CursorManager::Instance()) manager->RegisterController(this, true);
}

// Selects the last remembered widget if it is still interactable, else the first interactable one
// in list order; with neither, nothing changes. Force skips the suppress and mode checks, but a
// disabled panel still refuses.
void CursorController::SelectDefault(bool force) {
    if (!isEnable) return;
    if (!force && !CursorManager::IsEmpty()) {
        CursorManager* manager = CursorManager::Instance();
        if (manager->ManualSuppressDefaultSelection() || !manager->IsControllerNavigationMode()) return;
    }
    auto select = [](Selectable& s) {
        s.Select();
        if (!CursorManager::IsEmpty()) CursorManager::Instance()->DoCursorMove(&s.GetObject(), true);
    };
    if (Selectable* last = lastSelect.Get(); last && last->interactable()) {
        select(*last);
        return;
    }
    for (auto& s : selectables)
        if (s && s->interactable()) {
            select(*s);
            return;
        }
}

void CursorController::OnEnabled() {
    if (isStartWithActive) RegisterWhenManagerKnownAsync().Forget();
}

engine::Task<> CursorController::RegisterWhenManagerKnownAsync() {
    co_await engine::WaitUntil([] { return !CursorManager::IsEmpty(); }, DestroyToken());
    // The panel may have been disabled during the wait, and registering it then would put a hidden
    // panel on the stack.
    if (!IsActiveAndEnabled()) co_return;
    CursorManager::Instance()->FindControllers();
    SetCurrent();
}

void CursorController::OnDisabled() {
    if (CursorManager::IsEmpty()) return;
    CursorManager* manager = CursorManager::Instance();
    // Released before the next panel registers, so that the next panel ends up on top, above
    // whichever panel the release uncovered.
    manager->ReleaseController(this, true);
    if (CursorController* next = nextController.Get(); next && next->IsActiveAndEnabled()) next->SetCurrent();
}

}  // namespace qz::input
