// What every display on the restaurant's walls stands on: finding the wall in front of a viewer and the
// way it faces, and building flat world-space panels out of canvases, rectangles, solid images and
// labels measured in canvas units of one millimetre.
#pragma once

#include <string>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace qz::vr {

class VRWorldPanel {
public:
    static constexpr float MetersPerUnit = 0.001f;
    static inline const engine::Color ColorFrame{0.85f, 0.55f, 0.2f, 1.0f};
    static inline const engine::Color ColorBackground{0.08f, 0.05f, 0.04f, 0.9f};
    // Walls are the room's meshes whose object names begin with this.
    static constexpr const char* WallPrefix = "Wall_";

    // The nearest wall that the ray from `origin` along `direction` enters farther than `minDistance`.
    // On failure `distance` is the largest float and `inwardNormal` the negated direction.
    static bool TryFindWall(engine::Vec3 origin, engine::Vec3 direction, float minDistance, float& distance,
                            engine::Vec3& inwardNormal);
    static bool TryFindWall(engine::Vec3 origin, engine::Vec3 direction, float minDistance, float& distance);
    // The unit axis across a wall box's thinnest side, pointing back against `direction`.
    static engine::Vec3 WallInwardNormal(const engine::Bounds& wall, engine::Vec3 direction);

    // A world canvas under `parent`, turned to read from the side the parent faces, one unit a
    // millimetre whatever the parent's scale.
    static engine::RectTransform& CreateCanvas(engine::Object* parent, std::string name, engine::Vec2 size);
    // A centred rectangle under `parent`, `position` from the parent's centre, y up.
    static engine::RectTransform& CreateRect(std::string name, engine::Object& parent, engine::Vec2 size,
                                             engine::Vec2 position);
    static engine::Image& AddImage(engine::RectTransform& rect, engine::Color color);
    // One line, cut with an ellipsis, auto-sized between half `fontSize` and `fontSize`, in the body font
    // of the player's language.
    static engine::Label& AddLabel(engine::Object& parent, std::string name, engine::Vec2 size,
                                   engine::Vec2 position, float fontSize, engine::Color color,
                                   engine::text::HorizontalAlign horizontal,
                                   engine::text::VerticalAlign vertical, std::string_view content);
    // A frame of `ColorFrame` 8 units wide around a `ColorBackground` inside.
    static void AddBackground(engine::RectTransform& canvas);
    // The root canvas of the flat game's interface, where labels find the body font in use.
    static engine::Object* FontSearchRoot();
};

}  // namespace qz::vr
