/*
 * Supplies the guide and rules posters with their content: localised texts paired with icons, and
 * the place of each icon in the sheet. BuildGestures and BuildRules put together finished lists in
 * display order, and BuildRulesForScene chooses the rules by the boards it finds. All of it is
 * stateless, so a list keeps the language it was built in and has to be built again after a
 * change.
 */
#include "vr/scene/wall/VRGuideContent.h"

#include "engine/scene/Scene.h"
#include "shell/text/TextUtils.h"
#include "vr/minigames/VRDartBoard.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/scene/hud/VRMiniGameTexts.h"

namespace qz::vr {

namespace {

// The four literals must come in the order Japanese, English, Simplified Chinese, Traditional
// Chinese.
std::string Text(int id, std::string_view ja, std::string_view en, std::string_view chs,
                 std::string_view cht) {
    return TextUtils::GetTextOrFallback(id, ja, en, chs, cht);
}

}  // namespace

std::vector<VRGuideContent::Gesture> VRGuideContent::BuildGestures() {
    return {{Icon::Eat, VRMiniGameTexts::PosterEat(), VRMiniGameTexts::PosterEatBody()},
            {Icon::Flip, GetFlipTitle(), GetFlipBody()},
            {Icon::Throw, GetThrowTitle(), GetThrowBody()}};
}

// Each game opens with its name beside the Target icon, followed by rule lines without an icon.
// Darts comes first with two lines, pachinko follows with four, so both together give six and
// neither gives an empty list.
std::vector<VRGuideContent::Line> VRGuideContent::BuildRules(bool darts, bool pachinko) {
    std::vector<Line> lines;
    if (darts) {
        lines.push_back({Icon::Target, MeatDartsLabel()});
        // The throw counts, 11 here and 15 for pachinko, are written in this method and not read
        // from the boards.
        lines.push_back({Icon::None, VRMiniGameTexts::DartsRuleGoal(11)});
    }
    if (pachinko) {
        lines.push_back({Icon::Target, MeatPachinkoLabel()});
        lines.push_back({Icon::None, VRMiniGameTexts::RuleThrows(15)});
        lines.push_back({Icon::None, VRMiniGameTexts::PachinkoRule()});
        lines.push_back({Icon::None, VRMiniGameTexts::PachinkoRuleHoles()});
    }
    return lines;
}

std::vector<VRGuideContent::Line> VRGuideContent::BuildRulesForScene() {
    // A dart board waiting in the ceiling counts; pachinko counts only while its board stands.
    const bool darts = engine::World::FindFirst<VRDartBoard>(true) != nullptr;
    return BuildRules(darts, !VRPachinkoBoard::Boards().empty());
}

std::string VRGuideContent::GetFlipTitle() {
    return Text(2095, "うらがえす", "Flip", "翻面", "翻面");
}

std::string VRGuideContent::GetFlipBody() {
    return Text(2096, "手首をひねる", "Twist your wrist", "转动手腕", "轉動手腕");
}

std::string VRGuideContent::GetThrowTitle() {
    return Text(2097, "なげる", "Throw", "扔出", "丟出");
}

std::string VRGuideContent::GetThrowBody() {
    return Text(2098, "振って離す", "Swing and let go", "挥动后松手", "揮動後放手");
}

std::string VRGuideContent::MeatDartsLabel() {
    return Text(2037, "肉ダーツ", "MEAT DARTS", "Brasolin飞镖", "Brasolin飛鏢");
}

std::string VRGuideContent::MeatPachinkoLabel() {
    return Text(2040, "肉パチンコ", "MEAT PACHINKO", "Brasolin弹珠", "Brasolin彈珠");
}

// Cells are counted along a row of eight, then on to the next row. TableDepth (9) is column 1, row
// 1, which gives x = 128 / 1024 = 0.125 and y = 128 / 2048 = 0.0625. The fixed width and height
// are one cell over the sheet's size and must follow if those constants change. None (-1) has no
// cell and would give a negative x.
engine::Rect VRGuideContent::IconUV(Icon icon) {
    const int i = static_cast<int>(icon);
    return {static_cast<float>(i % AtlasColumns * CellPixels) / TextureWidth,
            static_cast<float>(i / AtlasColumns * CellPixels) / TextureHeight, 0.125f, 0.0625f};
}

const char* VRGuideContent::IconName(Icon icon) {
    switch (icon) {
        case Icon::Grab: return "Grab";
        case Icon::Flip: return "Flip";
        case Icon::Eat: return "Eat";
        case Icon::Throw: return "Throw";
        case Icon::Menu: return "Menu";
        case Icon::TableHeight: return "TableHeight";
        case Icon::Target: return "Target";
        case Icon::Doneness: return "Doneness";
        case Icon::Recenter: return "Recenter";
        case Icon::TableDepth: return "TableDepth";
        // With no default label, a compiler can warn about an icon added to the enum but not here.
        case Icon::None: break;
    }
    return "None";
}

}  // namespace qz::vr
