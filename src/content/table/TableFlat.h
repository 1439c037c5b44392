// The flat screen's part of a grilling table: the interface canvas with the heat dial and the root the
// chopsticks live under, and the chopstick cursor's template.
#pragma once

#include <functional>

#include "content/table/TableBase.h"

namespace qz::content {

inline constexpr const char* CursorTemplateAddress = "template/Cursor";

void BuildTableFlat(TableBase& base);

// The presentation every grilling table of a run is dressed in: the flat add-on, unless the application
// installs another at start-up (none restores the flat one).
void SetTableAddOn(std::function<void(TableBase&)> addOn);
void BuildTableAddOn(TableBase& base);
void RegisterCursorTemplate();

}  // namespace qz::content
