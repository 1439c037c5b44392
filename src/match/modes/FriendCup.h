// A guest's cup in the best-friend mode: it shows one order at a time (a cut and how done the guest
// wants it) with a 30-second gauge, and finishes after the guest's ninth order.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace qz {

class FriendCup : public engine::Component {
public:
    using Order = std::pair<int, int>;  // meat type, wanted doneness (1 to 3)

    static constexpr float ORDER_TIME = 30.0f;
    static constexpr float COOLDOWN_TIME = 1.0f;
    static inline const std::vector<Order> ORDER_LIST_TABLE{{1, 1}, {1, 3}, {2, 2}, {2, 3}, {3, 1},
                                                            {4, 2}, {4, 3}, {5, 1}, {5, 2}};

    struct UIParam {
        engine::Ref<engine::Image> imageGauge;
        engine::Ref<engine::Image> imageIcon;
        engine::Ref<engine::Object> objRoot;
    } uiParam;
    int eat_area_id = 0;

    // The doneness a guest reads from the sum of a piece's two levels, or none (too raw, overdone).
    static std::optional<int> DonenessOf(int inputLevel);

    void ready(std::function<void(int)> onFinish);
    void process();
    bool HasRemain() const { return !order_list.empty() || current_order.has_value(); }
    bool IsFinished() const { return !GetObject().ActiveSelf(); }
    bool IsReady() const { return isReady; }
    std::optional<Order> GetCurrentOrder() const { return current_order; }
    float timeleft() const { return order_timer; }
    size_t OrdersToCome() const { return order_list.size(); }
    void clear_current_order();
    void RedirectUI(engine::Object* objRoot, engine::Image* imageIcon, engine::Image* imageGauge);

protected:
    void OnDestroyed() override;

private:
    void activate_new_order();
    void PopIn();
    void PopOut();
    void CancelPops();

    std::vector<Order> order_list;
    std::optional<Order> current_order;
    float order_timer = 0;
    float cooldown_timer = 0;
    std::function<void(int)> onFinish;
    bool isReady = false;
    int tweenId_PopIn = -1, tweenId_PopOut = -1;
};

}  // namespace qz
