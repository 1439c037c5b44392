// The pieces of the in-match interface that the modes show on the 1920 x 1080 canvas: the score panel,
// the timer gauge, the pool of floating score labels, the countdown, the combo's orders and number and
// the guests' order cups, in the interface's paper, lacquer, vermilion and gold.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "engine/text/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "match/GameManager.h"

namespace qz::content::hud {

inline constexpr const char* GameTimerTemplateAddress = "template/GameTimer";

// The rounded heavy face of the interface.
std::shared_ptr<engine::text::Font> Font();
// The game's canvas, built by the flat add-on.
engine::Object& CanvasOf();

engine::Image& AddPanel(engine::Object& parent, const char* name, engine::Vec2 size, engine::Vec2 position,
                        engine::Color color, float radius = 24);
engine::Label& AddLabel(engine::Object& parent, const char* name, engine::Vec2 size, engine::Vec2 position,
                        float fontSize, const std::string& text, engine::Color color = engine::Colors::White);

// A score panel with a caption and its value, which starts as "0"; the value label is returned.
engine::Label& AddScorePanel(engine::Object& parent, const char* name, const std::string& caption,
                             engine::Vec2 position, engine::Vec2 size = {460, 150});
// A soft dark shadow under `panel`, beside it in its parent and drawn before it. It is shown only while
// the panel is shown and still beside it.
engine::Image& AddDropShadow(engine::Image& panel, float radius);
// A paper order card; the current one is brighter and edged in vermilion.
engine::Image& AddCard(engine::Object& parent, const char* name, engine::Vec2 size, engine::Vec2 position,
                       bool current);
// A horizontal gauge on a dark bed, with a gloss and quarter notches; the fill image is returned.
engine::Image& AddGauge(engine::Object& parent, const char* name, engine::Vec2 size, engine::Vec2 position,
                        engine::Color fill);

// The labels, the countdown and the common sprites every mode scene needs; the countdown and the label
// pool are handed to the manager.
void AddMatchHud(GameManager& manager, engine::Object& canvas);
// The timer that the score attack makes at the start.
void RegisterGameTimerTemplate();
// The sprites of the orders ("01" to "05", "N-D") in the shared atlas.
void EnsureCommonSprites();

}  // namespace qz::content::hud
