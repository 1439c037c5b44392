// The title's online panels: the menu with its six ways into a table, the guest's room-number entry, and
// the avatar choice with its turning preview.
#pragma once

namespace qz {
class Title;
}
namespace qz::engine {
class Object;
}

namespace qz::content::screens {

void AddOnlineScreens(engine::Object& canvas, Title& title);

namespace OnlineTextId {
inline constexpr int Online = 104, QuickMatch = 156, CreateRoom = 157, JoinRoom = 158, Versus = 2103,
                     ChooseAvatar = 905, AvatarSettings = 2104, RoomPrompt = 2014, GrillTogether = 660,
                     VersusHint = 661, GrillTogetherHint = 662, AskTheHost = 663, QuickJoin = 664;
}

}  // namespace qz::content::screens
