// The pool of floating score labels that the modes show for every eaten piece. A label goes to the
// first free one of the pool; with all of them busy it is dropped. The headset layer may take over every
// label through the hook and show it in the room instead.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/core/SingletonComponent.h"
#include "match/hud/ScoreLabel.h"

namespace qz {

class ScoreLabelManager : public core::SingletonComponent<ScoreLabelManager> {
public:
    std::vector<engine::Ref<ScoreLabel>> labels;

    // When set and it answers true, the label is shown elsewhere and the pool stays as it is.
    static inline std::function<bool(const std::string&, ScorePos, ScoreType)> ShowOverride;

    // Shows through the scene's manager; nothing when the scene has none.
    static void Show(const std::string& text, ScorePos pos, ScoreType type);
    void ShowInPool(const std::string& text, ScorePos pos, ScoreType type);
};

}  // namespace qz
