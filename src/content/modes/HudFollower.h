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

}  // namespace qz::content::hud
