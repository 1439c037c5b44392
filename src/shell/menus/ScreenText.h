// Puts a common text into a label that may follow the language: a label bound to a text id takes the new
// id (so a later change of language or a new showing keeps it), any other label the text itself.
#pragma once

#include "engine/ui/Label.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"

namespace qz {

inline void SetTextId(engine::Label* label, int id) {
    if (!label) return;
    if (UICommonText* bound = label->GetObject().GetComponent<UICommonText>())
        bound->SetId(id);
    else
        label->SetText(TextUtils::GetText(id));
}

}  // namespace qz
