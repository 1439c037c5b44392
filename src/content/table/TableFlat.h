// The flat screen's part of a grilling table: the interface canvas with the heat dial and the root the
// chopsticks live under, and the chopstick cursor's template.
#pragma once

#include "content/table/TableBase.h"

namespace qz::content {

inline constexpr const char* CursorTemplateAddress = "template/Cursor";

void BuildTableFlat(TableBase& base);
void RegisterCursorTemplate();

}  // namespace qz::content
