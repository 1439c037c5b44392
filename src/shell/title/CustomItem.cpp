/*
 * Turns a press on a menu entry into the chopstick skin stored in the player's settings, then
 * updates each virtual mouse found.
 */
#include "shell/title/CustomItem.h"

#include "engine/scene/Scene.h"
#include "foundation/input/VirtualMouse.h"
#include "shell/app/SystemManager.h"

namespace qz {

using namespace engine;

void CustomItem::Initialize(int newId) {
    id = newId;
    Button* button = uiParam.button.Get();
    if (!button) return;
    // Each call adds another listener, so call this once per item. The handler reads id at the
    // press.
    button->onClick.AddListener([this] {
        if (Object* cover = uiParam.objDisable.Get(); cover && cover->ActiveSelf()) return;
        SystemManager* system = SystemManager::Current();
        if (!system || !system->SaveData || !system->SaveData->settings) return;
        system->PlayDecideSE();
        system->SaveData->settings->chopStickId = id;
        for (qz::input::VirtualMouse* mouse : World::FindAll<qz::input::VirtualMouse>())
            mouse->UpdateCursor(false);
    });
}

// Needs the id from Initialize; an item with id 0 keeps its cover as it was.
void CustomItem::UpdateUI() {
    if (type == Type::ChopStick && id > 0)
        if (Object* cover = uiParam.objDisable.Get()) cover->SetActive(false);
}

}  // namespace qz
