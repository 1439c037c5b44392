// A label whose text comes from a function, asked again each time the label is shown: built menus keep
// up with a change of language the next time they open.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Label.h"

namespace qz::vr {

class VRLocalizedLabel : public engine::Component {
public:
    static void Attach(engine::Label* text, std::function<std::string()> label);
    void Refresh();

protected:
    void OnEnabled() override { Refresh(); }

private:
    engine::Ref<engine::Label> text;
    std::function<std::string()> label;
};

}  // namespace qz::vr
