// The combo challenge: five orders of cuts wait in a row; eating the cut of the first order serves it,
// and each well-done serving in a row raises the combo, which multiplies its points. 120 seconds.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "match/hud/ComboIndicator.h"
#include "match/modes/GameControllerBase.h"

namespace qz {

class GameController_Combo : public GameControllerBase {
public:
    static constexpr int MIN_COMBO_IN_LIST = 5;
    // Repeats set how often a cut comes up: in each shuffled twelve, cuts 1, 4 and 5 appear three
    // times, cut 2 twice and cut 3 once.
    static inline const std::vector<int> COMBO_TABLE{1, 1, 1, 2, 2, 3, 4, 4, 4, 5, 5, 5};
    // Indexed by cut, which starts at 1, so entry 0 only fills the place.
    static inline const std::array<const char*, 6> TEXTURE_NAMES{"", "01", "02", "03", "04", "05"};
    static inline const engine::Color WaitingOrderColor{0x5c / 255.0f, 0x5c / 255.0f, 0x5c / 255.0f, 1.0f};

    std::array<float, MIN_COMBO_IN_LIST> orders_default_x{};
    // The running slide of each place in the row, or -1. The initialiser has to list every
    // element, as those left out would be 0, which counts as a tween id.
    std::array<int, MIN_COMBO_IN_LIST> orders_tween_id{-1, -1, -1, -1, -1};
    // Orders already shuffled but not yet in the row; they leave from the front.
    std::vector<int> preloaded_combo_list;
    std::vector<int> loaded_combo_list;
    struct UIParam {
        engine::Ref<engine::Label> textScore;
        engine::Ref<engine::Image> imageTimeGauge;
        std::array<engine::Ref<engine::Image>, MIN_COMBO_IN_LIST> imageOrders;
        engine::Ref<engine::Image> imagePopMeat;
        engine::Ref<engine::Object> objCursor;
        engine::Ref<ComboIndicator> comboIndicator;
    } uiParam;
    // Both the starting time and the divisor of the gauge, so a change during play would make the
    // gauge jump.
    float TIME_MAX = 120.0f;

    float RemainingTime() const { return timer; }
    float TimeMax() const { return TIME_MAX; }
    int ComboCount() const { return combo_count; }
    // 0 means no order, as no cut in COMBO_TABLE has that number.
    int CurrentOrder() const { return loaded_combo_list.empty() ? 0 : loaded_combo_list.front(); }

    void Initialize() override;
    std::string GetLeaderBoardId() override { return "combo"; }
    void AddScore(int type, Meat::Grade grade, int add, int eat_pos_id, int input_level) override;
    void UpdateGame() override;
    // The exact comparison works because UpdateGame never lets the timer fall below 0. It is also
    // true before Initialize, when the timer is still 0.
    bool IsGameOver() override { return timer == 0; }

protected:
    void OnDestroyed() override;

private:
    void generate_combo_list();
    void RefreshOrders();
    void PopServedOrder(int type);
    void AddCombo();
    void BreakCombo();

    float timer = 0;
    int combo_count = 0;
    int tweenId_Scale = -1, tweenId_Alpha = -1, tweenId_Pointer = -1;
};

}  // namespace qz
