// A bare stage for the wall displays: a stepped frame loop, the room's walls as plain boxes named as the
// interior names them, and the flat game's interface root holding labels in each body font, so that
// labels built in code find their font at once.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/text/Font.h"
#include "engine/ui/Label.h"

namespace qz::testing {

class WallTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A wall mesh: a box of `size` centred at `center`.
    engine::MeshRenderer& AddBox(const char* name, engine::Vec3 center, engine::Vec3 size);
    // The interior's four walls, inner faces at z ±2.30 and x ±3.50.
    void AddRoomWalls();
    // The flat interface's root canvas with a label in the Japanese and English body font and one in
    // the Simplified Chinese one.
    void AddFontRoot();
    // A settings record in the given language, as the application manager keeps it.
    void SetLanguage(int language);
    void Frames(int count);

    std::shared_ptr<engine::text::Font> bodyFont, chineseFont;
};

}  // namespace qz::testing
