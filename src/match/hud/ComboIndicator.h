// The combo number of the combo mode: it pops up with each raised combo and goes after 1.2 s. Only the
// latest number's wait hides it, so a quick run of combos keeps the newest on show.
#pragma once

#include <string>

#include "engine/core/Task.h"
#include "engine/scene/Component.h"
#include "engine/ui/Label.h"

namespace qz {

class ComboIndicator : public engine::Component {
public:
    struct UIParam {
        engine::Ref<engine::Label> text;
    } uiParam;

    static constexpr float ShowSeconds = 1.2f;

    void Show(const std::string& text);
    int Generation() const { return generation; }

protected:
    void OnDestroyed() override;

private:
    engine::Task<> HideLaterAsync(int showing);

    int tweenId = -1;
    int generation = 0;
};

}  // namespace qz
