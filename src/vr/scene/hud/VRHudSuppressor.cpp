/*
 * Each late step folds the pause menu and both result screens into one bit mask and acts only when
 * the mask changes. The canvases go off when the first reason appears and come back when the last
 * one goes, while the wall boards follow the result bit alone. Targets are gathered afresh for
 * each change from the scene, the registered objects and the current score label slots.
 */
#include "vr/scene/hud/VRHudSuppressor.h"

#include "engine/scene/Scene.h"
#include "vr/scene/hud/VRHudLock.h"
#include "vr/scene/hud/VRLazyHud.h"
#include "vr/scene/hud/VRScoreLabelPresenter.h"

namespace qz::vr {

using namespace engine;

namespace {

// One list serves every suppressor; the references do not keep the objects alive, so dead entries
// are tested for on use and swept out on the next registration.
std::vector<Ref<Object>>& Hideables() {
    static std::vector<Ref<Object>> objects;
    return objects;
}

}  // namespace

VRHudSuppressor* VRHudSuppressor::Attach(Object* host, MenuPause* menuPause, qz::Result* result,
                                         Component* resultNet) {
    if (!host) return nullptr;
    auto& suppressor = host->GetOrAddComponent<VRHudSuppressor>();
    suppressor.menuPause = Ref<MenuPause>(menuPause);
    suppressor.result = Ref<qz::Result>(result);
    suppressor.resultNet = Ref<Component>(resultNet);
    return &suppressor;
}

void VRHudSuppressor::AddHideable(Object& object) {
    auto& list = Hideables();
    std::erase_if(list, [](const Ref<Object>& o) { return !o; });
    list.emplace_back(object);
}

void VRHudSuppressor::SetHudVisible(bool visible) {
    // Collected now, so that canvases made since the last change are included.
    std::vector<Canvas*> targets;
    // An object without a canvas of its own is passed over, so registering a parent of the canvas
    // hides nothing.
    auto add = [&](Object& o) {
        if (auto* canvas = o.GetComponent<Canvas>()) targets.push_back(canvas);
    };
    for (VRLazyHud* hud : World::FindAll<VRLazyHud>(true)) add(hud->GetObject());
    if (VRHudLock* lock = World::FindFirst<VRHudLock>(true)) add(lock->GetObject());
    for (const Ref<Object>& o : Hideables())
        if (Object* object = o.Get()) add(*object);
    if (VRScoreLabelPresenter* presenter = VRScoreLabelPresenter::Current())
        for (const Ref<Transform>& slot : presenter->Slots())
            if (Transform* t = slot.Get()) add(t->GetObject());
    // Drawing and ray hits both stop with the canvas.
    for (Canvas* canvas : targets) canvas->SetEnabled(visible);
}

void VRHudSuppressor::OnLateStep() {
    int reasons = None;
    if (MenuPause* pause = menuPause.Get(); pause && pause->IsActive()) reasons |= Pause;
    qz::Result* r = result.Get();
    Component* net = resultNet.Get();
    if ((r && r->IsActive()) || (net && net->GetObject().ActiveSelf())) reasons |= Result;
    if (reasons == active) return;
    const int old = active;
    active = reasons;
    // Going from Pause (1) to Pause and Result (3) leaves the canvases as they are, but old ^
    // reasons is 2, so the boards dim.
    if ((old == None) != (reasons == None)) SetHudVisible(reasons == None);
    if (((old ^ reasons) & Result) && WallBoardsDimmer) WallBoardsDimmer((reasons & Result) != 0);
}

// Undoes whatever is in force. Clearing the mask also makes the next late step after a re-enable
// see a still open menu as a change and hide the HUD again.
void VRHudSuppressor::OnDisabled() {
    if (active == None) return;
    const bool wasResult = (active & Result) != 0;
    active = None;
    SetHudVisible(true);
    if (wasResult && WallBoardsDimmer) WallBoardsDimmer(false);
}

}  // namespace qz::vr
