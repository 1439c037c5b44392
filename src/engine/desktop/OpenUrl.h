// Opens a web page in the player's browser through the desktop's own opener.
#pragma once

#include <string_view>

namespace qz::engine::desktop {

// Only http and https addresses are opened; anything else is refused and logged. The opener runs
// without a shell, so nothing in the address is ever read as a command. Returns whether the opener
// was started (not whether a browser showed the page).
bool OpenUrl(std::string_view url);

// Whether OpenUrl would pass this address on.
bool IsOpenableUrl(std::string_view url);

}  // namespace qz::engine::desktop
