/*
 * Fills the engine's registries: templates first, then scenes, each scene stored under its name
 * with the function that builds it. The builder of the free table is here too; it makes one table
 * base and passes it to the steps that hang the add-ons, screens and online parts on it.
 */
#include "content/Scenes.h"

#include "content/avatars/AvatarContent.h"
#include "content/modes/ModeScenes.h"
#include "content/online/OnlineScenes.h"
#include "content/screens/MatchScreens.h"
#include "content/screens/TitleScenes.h"
#include "content/table/CollectionModels.h"
#include "content/table/MeatCuts.h"
#include "content/table/TableBase.h"
#include "content/table/TableFlat.h"
#include "content/vr/minigames/DartsContent.h"
#include "content/vr/pachinko/PachinkoContent.h"
#include "content/vrtable/VRTableModels.h"
#include "engine/scene/Scene.h"
#include "foundation/ui/UiAnimationProperties.h"

namespace qz::content {

using namespace engine;

namespace {

// The free table: the solo table, the battle lobby and the shared table of up to four.
void BuildGameFree(Scene&) {
    TableBase base = BuildTableBase();
    // Set before the steps below, since AddOnlineAvatars takes its seat count from this field:
    // with 4 it lays out four seat anchors, two on each long side.
    base.manager->playerNum = 4;
    BuildTableAddOn(base);
    AddOnlineAvatars(base.manager->playerNum);
    AddFreeTable(base);
    screens::AddMatchScreens(base);
    AddOnlineTableParts(base);
    AddFreeMiniGames();
}

}  // namespace

void RegisterScenes() {
    core::RegisterUiAnimationProperties();  // the screens' animations fade and tint their pictures
    RegisterMeatTemplates();
    RegisterCursorTemplate();
    RegisterCollectionModels();
    RegisterAvatarTemplates();
    RegisterVRTableTemplates();
    RegisterDartsTemplates();
    RegisterPachinkoTemplates();
    SceneManager::Register("Logo", screens::BuildLogo);
    SceneManager::Register("Title", screens::BuildTitle);
    SceneManager::Register("GameFree", BuildGameFree);
    RegisterModeScenes();
    RegisterDartsScene();
    RegisterNetworkTemplates();
    RegisterOnlineScenes();
    RegisterPachinkoScene();
}

}  // namespace qz::content
