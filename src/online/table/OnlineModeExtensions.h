// The questions every online flow asks of the chosen online mode: is it a battle or a free table, does
// this player host, join by quick match or by room number, and the room mode peers must agree on.
#pragma once

#include "shell/app/SystemManager.h"

namespace qz {

struct OnlineModeExtensions {
    static bool IsOnline(OnlineMode m) { return m != OnlineMode::None; }
    static bool IsBattle(OnlineMode m) {
        return m == OnlineMode::Quick || m == OnlineMode::Friend_Host || m == OnlineMode::Friend_Client;
    }
    static bool IsFreeMulti(OnlineMode m) {
        return m == OnlineMode::FreeMulti_Quick || m == OnlineMode::FreeMulti_Host ||
               m == OnlineMode::FreeMulti_Client;
    }
    static bool IsHostRole(OnlineMode m) {
        return m == OnlineMode::Friend_Host || m == OnlineMode::FreeMulti_Host;
    }
    static bool IsClientRole(OnlineMode m) { return IsOnline(m) && !IsHostRole(m); }
    static bool IsQuickRole(OnlineMode m) {
        return m == OnlineMode::Quick || m == OnlineMode::FreeMulti_Quick;
    }
    static bool IsPasswordJoinRole(OnlineMode m) {
        return m == OnlineMode::Friend_Client || m == OnlineMode::FreeMulti_Client;
    }
    // 1 for a free table, 0 for a battle.
    static int ToRoomModeValue(OnlineMode m) { return IsFreeMulti(m) ? 1 : 0; }
};

}  // namespace qz
