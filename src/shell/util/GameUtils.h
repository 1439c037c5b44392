// Helpers shared by the match and the menus: single play with networked objects, the time text of timed
// modes, the chopstick cursor's sprite names, the time left until the daily and monthly boards reset,
// whether the back key may press a button, and the result screens' bonus for a rewarded poster.
#pragma once

#include <string>
#include <utility>

#include "engine/core/Cancellation.h"
#include "engine/core/Task.h"
#include "engine/scene/Object.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"

namespace qz {

class GameUtils {
public:
    // Every networked object under `root`, inactive ones too, runs as a plain local object.
    static void MakeStandalone(engine::Object* root);

    // 9.500, 1:23.500 or 1:02:03.250, after rounding to whole milliseconds.
    static std::string TimeToString(float seconds);

    // The sprite names of the chopstick cursor of item `id`, and the sprites themselves from the common
    // atlas, open and closed; none while there is no atlas manager.
    static std::string SpriteNeutralName(int id);
    static std::string SpriteClickName(int id);
    static const engine::Sprite* GetSpriteNeutral(int id);
    static const engine::Sprite* GetSpriteClick(int id);

    // The time left until the next 00:00 UTC ("hh:mm:ss") and until the first of next month at 00:00
    // UTC ("D日hh:mm:ss"), at the engine's UTC time.
    static std::pair<std::string, std::string> GetResetRemainTimes();
    static void CalcReaminTimes(engine::Label* textDaily, engine::Label* textMonthly);

    // Whether a press at the button's centre would reach the button and not something drawn over it.
    static bool CanPushButton(const engine::Button& button);

    // The result screens' bonus button: shown only when a rewarded poster is ready and the waiting time
    // since the last bonus has passed.
    static void SetupResultRewardButton(engine::Button& button);
    static void RefreshResultRewardButton(engine::Button& button);
    static bool CanReceiveResultReward();
    // Grants one bonus (the meat points of tuning value 1002) on the application manager's lifetime.
    static engine::Task<> ReceiveRewardAsync(engine::CancellationToken token);
};

}  // namespace qz
