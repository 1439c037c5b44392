/*
 * Takes over the pause menu's exit button when the component is created. The visible button stays
 * where it is and gains a listener for Run, while the pause menu's own reference is pointed at an
 * inactive child button. Run then acts once, closing the pause before it starts the return to
 * title.
 */
#include "vr/menus/VRExitToTitleOverride.h"

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/MenuPause.h"
#include "vr/scene/VRSceneLoader.h"

namespace qz::vr {

using namespace engine;

void VRExitToTitleOverride::OnCreated() {
    MenuPause* menu = World::FindFirst<MenuPause>(true);
    if (!menu) {
        Log::Warning("[VRExitToTitleOverride] MenuPause が見つかりません");
        return;
    }
    Button* exit = menu->uiParam.buttonExitToTitle.Get();
    if (!exit) {
        // Leaving early here or above changes nothing in the pause menu, and rerouted stays false.
        Log::Warning("[VRExitToTitleOverride] buttonExitToTitle を取得できません");
        return;
    }
    pause = Ref<MenuPause>(*menu);
    // The pause menu binds its own handler on its first frame, after this: onto the hidden stand-in.
    Object& dummy = Object::Create(DummyName, &exit->GetObject());
    dummy.SetActive(false);
    menu->uiParam.buttonExitToTitle = Ref<Button>(dummy.AddComponent<Button>());
    exit->onClick.AddListener([self = Ref<VRExitToTitleOverride>(*this)] {
        if (VRExitToTitleOverride* o = self.Get()) o->Run();
    });
    rerouted = true;
}

void VRExitToTitleOverride::Run() {
    // A second press while the return is under way is ignored.
    if (executed) return;
    executed = true;
    if (SystemManager::IsInitialized())
        if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
    if (MenuPause* menu = pause.Get()) menu->SetPause(false, false);
    VRReturnToTitle::Run();
}

}  // namespace qz::vr
