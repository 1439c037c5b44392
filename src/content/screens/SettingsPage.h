// The settings page as the title and the pause menu show it: "Bg", "Title_Text" and "Menu_Root", whose
// direct children are the rows, 100 apart, each named for its kind ("OnOff", "Gauge", "Select"); the
// close button's name holds "Close". The title's page also has the name field and the deletion of all
// data.
#pragma once

#include "engine/scene/Object.h"
#include "engine/ui/Selectable.h"

namespace qz {
class Settings;
}

namespace qz::content::screens {

struct SettingsPage {
    engine::Object* page = nullptr;
    Settings* settings = nullptr;
    engine::Button* close = nullptr;
    engine::Object* deleteMenu = nullptr;  // the title's only
};

SettingsPage AddSettingsPage(engine::Object& canvas, bool onTitle);

}  // namespace qz::content::screens
