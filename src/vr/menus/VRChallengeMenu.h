// The challenge grid of the headset's title: one button for each single-player challenge, in two
// columns, and the way back. A press loads the challenge's scene as a solo game behind the fade. It also
// owns the localised names of the two throwing games.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Selectable.h"

namespace qz::vr {

class VRChallengeMenu : public engine::Component {
public:
    using LabelFunction = std::function<std::string()>;
    static constexpr int TextIdBack = 155;
    static inline const engine::Vec2 GridPositions[8] = {{-175, -260}, {175, -260},  {-175, -390},
                                                         {175, -390},  {-175, -520}, {175, -520},
                                                         {-175, -650}, {175, -650}};
    static inline const engine::Vec2 ButtonSize{330, 100};

    // Each challenge's label and the scene it loads, in the grid's order.
    static const std::vector<std::pair<LabelFunction, std::string>>& Modes();
    static int ModeCount() { return static_cast<int>(Modes().size()); }
    static int GridPositionCount() { return 8; }
    static bool HasMode(const std::string& sceneName);
    static std::string GetMeatDartsLabel();
    static std::string GetMeatPachinkoLabel();

    static VRChallengeMenu* Build(engine::Object& canvas, engine::Button* template_,
                                  std::function<void(bool)> setMainVisible);
    void Show();
    void Hide();
    void StartChallenge(const std::string& sceneName);

    engine::Button* ButtonFor(const std::string& sceneName) const;
    engine::Button* BackButton() const { return backButton.Get(); }

private:
    std::function<void(bool)> setMainVisible;
    std::vector<std::pair<std::string, engine::Ref<engine::Button>>> buttons;
    engine::Ref<engine::Button> backButton;
    bool isTransitioning = false;
};

}  // namespace qz::vr
