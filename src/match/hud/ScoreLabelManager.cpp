/*
 * Offers a label to the override hook first and then to the scene's pool, where an inactive object
 * marks a free label.
 */
#include "match/hud/ScoreLabelManager.h"

#include "engine/scene/Object.h"

namespace qz {

void ScoreLabelManager::Show(const std::string& text, ScorePos pos, ScoreType type) {
    if (ShowOverride && ShowOverride(text, pos, type)) return;
    if (ScoreLabelManager* manager = Instance()) manager->ShowInPool(text, pos, type);
}

void ScoreLabelManager::ShowInPool(const std::string& text, ScorePos pos, ScoreType type) {
    // Empty references are skipped.
    for (const auto& label : labels)
        if (label && !label->GetObject().ActiveSelf()) {
            label->Show(text, pos, type);
            return;
        }
}

}  // namespace qz
