// A font loaded by address. The game names its fonts, and each name is registered with the installed
// families it stands for; every load of one address shares one font, and so one glyph atlas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/text/Font.h"

namespace qz::engine::text {

class FontAsset : public Asset {
public:
    std::shared_ptr<Font> font;

    // The first load makes the font; a missing primary family fails that load, and later ones try again.
    static void Register(std::string address, std::vector<FontSource> chain, FontOptions options = {});
};

}  // namespace qz::engine::text
