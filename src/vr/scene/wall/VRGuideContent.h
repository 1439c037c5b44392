// What the guide posters say: the gesture cards of the controls poster, the rule lines of the rules
// poster, and where each icon lies in the posters' icon sheet. The controller drawing's callouts are the
// diagram's own.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace qz::vr {

class VRGuideContent {
public:
    static constexpr const char* IconMaterialPath = "VR/GuidePosterIcon";
    static constexpr int AtlasColumns = 8, CellPixels = 128;
    static constexpr int TextureWidth = 1024, TextureHeight = 2048;

    enum class Icon {
        None = -1,
        Grab = 0,
        Flip = 1,
        Eat = 2,
        Throw = 3,
        Menu = 4,
        TableHeight = 5,
        Target = 6,
        Doneness = 7,
        Recenter = 8,
        TableDepth = 9
    };

    struct Gesture {
        Icon icon;
        std::string Title, Description;
    };
    struct Line {
        Icon icon;
        std::string Text;
    };

    static std::vector<Gesture> BuildGestures();
    static std::vector<Line> BuildRules(bool darts, bool pachinko);
    // The rules of the throwing boards found in the loaded scenes.
    static std::vector<Line> BuildRulesForScene();

    static std::string GetFlipTitle();
    static std::string GetFlipBody();
    static std::string GetThrowTitle();
    static std::string GetThrowBody();
    // The localised names of the two throwing games.
    static std::string MeatDartsLabel();
    static std::string MeatPachinkoLabel();

    // The icon's 128-pixel cell in the sheet, in texture coordinates, row 0 at the bottom.
    static engine::Rect IconUV(Icon icon);
    static const char* IconName(Icon icon);
};

}  // namespace qz::vr
