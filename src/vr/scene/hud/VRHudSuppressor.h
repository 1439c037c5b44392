// Hides the heads-up canvases, the score labels and the guests' order bubbles while the pause menu or a
// result screen is open, and dims the wall boards during results. Only drawing and ray hits stop: the
// canvases keep following the head, so the HUD comes back in place.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Canvas.h"
#include "shell/menus/MenuPause.h"
#include "shell/menus/Result.h"

namespace qz::vr {

class VRHudSuppressor : public engine::Component {
public:
    enum Reason : int { None = 0, Pause = 1, Result = 2 };

    // `resultNet` is the online result screen: open while its object is active.
    static VRHudSuppressor* Attach(engine::Object* host, MenuPause* menuPause, qz::Result* result,
                                   engine::Component* resultNet);
    int Active() const { return active; }

    // Pieces of other layers that hide with the HUD (the guests' order bubbles) register their canvas
    // objects while they live.
    static void AddHideable(engine::Object& object);
    // Dims or undims every wall board; set by whoever builds them.
    static inline std::function<void(bool)> WallBoardsDimmer;

    // Shows or hides every heads-up canvas of the loaded scenes now.
    static void SetHudVisible(bool visible);

protected:
    void OnLateStep() override;
    void OnDisabled() override;

private:
    std::vector<engine::Ref<engine::Canvas>> canvases;
    engine::Ref<MenuPause> menuPause;
    engine::Ref<qz::Result> result;
    engine::Ref<engine::Component> resultNet;
    int active = None;
};

}  // namespace qz::vr
