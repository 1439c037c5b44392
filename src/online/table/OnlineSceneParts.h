// What a grilling scene offers the online flows: its status line, the host's start button, the online
// result board and the networked templates of the cursor and the player avatar. Scene data, set by the
// scene's builder on the game manager's object; a part that is missing is skipped by every user.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Label.h"

namespace qz {

class OnlineStartButton;
class Result_Net;

class OnlineSceneParts final : public engine::Component {
public:
    engine::Ref<engine::Label> textNetStats;
    engine::Ref<OnlineStartButton> buttonOnlineStart;
    engine::Ref<Result_Net> result_Net;
    std::string cursorTemplate;        // the networked template address of a player's cursor
    std::string playerAvatarTemplate;  // and of a player's avatar
};

}  // namespace qz
