// Adds "Reset Seat Position" to the flat pause menu in a headset scene: a copy of its Continue button
// in the next slot below the column, linked for pads and keys, that recentres the seat and closes the
// menu as Continue does. The column and the menu's title move up by half a slot to stay balanced.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace qz::engine {
class Button;
}

namespace qz::vr {

class VRSceneBootstrap;

class VRRecenterMenuButton : public engine::Component {
public:
    static constexpr int TextIdRecenter = 2024;
    static constexpr float FallbackSpacing = 130;  // canvas units
    static constexpr const char* TitleObjectName = "Title_Text";
    static constexpr float SettingsWaitTimeout = 10;  // s

    engine::Ref<VRSceneBootstrap> sceneBootstrap;

    struct Layout {
        float newButtonX = 0, newButtonY = 0;  // the new button's anchored position
        float parentLift = 0;                  // how far the column and the title move up
    };

    static VRRecenterMenuButton& Attach(engine::Object& host, VRSceneBootstrap* sceneBootstrap);
    static Layout SolveLayout(const std::vector<engine::RectTransform*>& siblings);
    static void SetupNavigation(const std::vector<engine::RectTransform*>& siblings, engine::Button& added);
    // Keeps the column's backdrops in place once the column is lifted, and grows a card that held the
    // old buttons by the new slot.
    static void KeepBackdropsUnder(engine::RectTransform& parent,
                                   const std::vector<engine::RectTransform*>& siblings,
                                   const engine::RectTransform& added, const engine::RectTransform& title,
                                   const Layout& layout);
    // The button once built.
    engine::Button* Built() const { return built.Get(); }

protected:
    void OnStart() override;

private:
    engine::Task<> BuildWhenReadyAsync();
    void Build(engine::Button& continueButton);

    engine::Ref<engine::Button> built;
};

}  // namespace qz::vr
