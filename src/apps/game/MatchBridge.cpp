/*
 * Fills the match's provider slots with callbacks that look up the current SystemManager on every
 * call, so they may be installed before one exists and follow a later replacement; with no manager
 * they answer nullopt or false.
 */
#include "apps/game/MatchBridge.h"

#include "match/MatchServices.h"
#include "shell/app/SystemManager.h"

namespace qz::apps {

void InstallMatchServices() {
    MatchServices::Providers& providers = MatchServices::Install();
    providers.commonData = [](int id) -> std::optional<float> {
        SystemManager* system = SystemManager::Current();
        if (!system || !system->CommonData) return std::nullopt;
        const SD_CommonData::Data* row = system->CommonData->GetData(id);
        if (!row) return std::nullopt;
        return row->COMMON_DATA_VALUE;
    };
    providers.freeModeNoBurn = [] {
        SystemManager* system = SystemManager::Current();
        return system && system->GetEffectiveFreeModeNotBurn();
    };
}

}  // namespace qz::apps
