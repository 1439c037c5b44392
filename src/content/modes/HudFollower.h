// Keeps a decoration of the interface with the piece it dresses: a card behind an order that slides,
// or a gauge's gloss over a fill that shrinks. Each frame it takes the source's place and fill.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace qz::content::hud {

class HudFollower final : public engine::Cloneable<HudFollower> {
public:
    engine::Ref<engine::Image> source;
    bool followPlace = false;  // the anchored position, moved by `offset`
    bool followFill = false;   // the fill amount
    engine::Vec2 offset{0.0f};

    void RemapReferences(const engine::CloneMap& map) override { map.Remap(source); }

protected:
    void OnLateStep() override;
};

// A panel's drop shadow: drawn only while its panel is drawn and still beside it. When the panel is
// hidden, faded out or moved to another parent (as the headset's interface does with some of them), the
// shadow is hidden too rather than left on its own at the panel's old place.
class HudShadow final : public engine::Cloneable<HudShadow> {
public:
    engine::Ref<engine::Object> panel;

    void RemapReferences(const engine::CloneMap& map) override { map.Remap(panel); }
    // Whether the shadow should be seen now.
    bool PanelShown() const;

protected:
    void OnLateStep() override;
};

}  // namespace qz::content::hud
