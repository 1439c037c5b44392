// Scrolls an image's texture across its shape at a steady speed, on real time, wrapping at the edges.
#pragma once

#include "engine/ui/Graphic.h"

namespace qz::core {

class ImageUVScroll : public engine::Component {
public:
    engine::Ref<engine::Image> image;
    engine::Vec2 speed{0, 0};  // texture widths a second
    engine::Vec2 offset{0, 0};

protected:
    void OnStep() override;
};

}  // namespace qz::core
