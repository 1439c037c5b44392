// The pieces every flat screen is built from, in one family: lacquered charcoal panels with a gold rim,
// paper cards, rows, plates and tabs, vermilion buttons with outlined text that glow under the pointer
// and sink when pressed. The shapes are drawn by the interface shader at any size; their surfaces
// (lacquer grain, paper fibre, a face lit from above) are pictures under ui/ that the colours tint.
// Sizes are in units of the 1920 x 1080 canvas.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace qz::content::screens {

namespace Palette {
inline const engine::Color Charcoal = engine::Colors::Hex(0x1E1512), Lacquer = engine::Colors::Hex(0x2A1A14),
                           Vermilion = engine::Colors::Hex(0xC8372A), Gold = engine::Colors::Hex(0xE2B04A),
                           Paper = engine::Colors::Hex(0xF3E6CC), Ink = engine::Colors::Hex(0x2B1D17),
                           Shade = engine::Colors::Hex(0x000000, 0.55f),
                           Muted = engine::Colors::Hex(0x8A6E5A);
}

// A full-window canvas with its event system, in a fresh scene.
engine::Object& AddCanvas(const char* name = "Canvas", int sortingOrder = 0);
engine::Object& AddCamera();

// An empty rectangle at a point of its parent.
engine::Object& AddRoot(engine::Object& parent, const char* name, engine::Vec2 size,
                        engine::Vec2 position = {0, 0}, engine::Vec2 anchor = {0.5f, 0.5f});
engine::Image& AddPanel(engine::Object& parent, const char* name, engine::Vec2 size,
                        engine::Vec2 position = {0, 0}, engine::Vec2 anchor = {0.5f, 0.5f});
engine::Image& AddPaper(engine::Object& parent, const char* name, engine::Vec2 size,
                        engine::Vec2 position = {0, 0});
// A dimming sheet over the whole parent that catches clicks behind a dialog.
engine::Image& AddShade(engine::Object& parent, const char* name = "Bg");
// The same sheet behind a panel that a click beside it closes, as the back key does.
engine::Image& AddBackShade(engine::Object& parent, const char* name = "Bg");

// A label that fills its rectangle, shrinking its text to fit; `textId` above 0 shows that common text in
// the player's language.
engine::Label& AddLabel(engine::Object& parent, const char* name, engine::Vec2 size, engine::Vec2 position,
                        float fontSize, int textId = 0, const std::string& text = "",
                        engine::Color color = engine::Colors::White);
// Tags a menu button so that the pad's on-screen pointer glides onto it when it comes near.
void MarkPadTarget(engine::Button& button);
enum class ButtonStyle { Vermilion, Lacquer, Paper, Gold };
// Menu buttons made here are pad targets (MarkPadTarget).
engine::Button& AddButton(engine::Object& parent, const char* name, engine::Vec2 size, engine::Vec2 position,
                          int textId, const std::string& text = "",
                          ButtonStyle style = ButtonStyle::Vermilion, float fontSize = 44);
// The label on a button made by AddButton.
engine::Label* ButtonLabel(engine::Button& button);

// A strip across a list (a settings row, a ranking entry), lighter than the panel it lies on.
engine::Image& AddRow(engine::Object& parent, const char* name, engine::Vec2 size,
                      engine::Vec2 position = {0, 0});
// A small raised plate for a value or a picture: a slot, a name tag, a score.
engine::Image& AddPlate(engine::Object& parent, const char* name, engine::Vec2 size,
                        engine::Vec2 position = {0, 0});
// One of a row of tabs: a vermilion button whose chosen state (made not interactable) glows gold.
engine::Button& AddTab(engine::Object& parent, const char* name, engine::Vec2 size, engine::Vec2 position,
                       int textId, const std::string& text = "", float fontSize = 30);
// The game's mark (its name over a grill, with the restaurant's ribbon), `width` wide.
engine::Image& AddLogo(engine::Object& parent, const char* name, float width, engine::Vec2 position = {0, 0},
                       engine::Vec2 anchor = {0.5f, 0.5f});
// A picture under the baked assets as a sprite of its whole size; empty when it cannot be loaded.
engine::Sprite UiSprite(const std::string& file);

}  // namespace qz::content::screens
