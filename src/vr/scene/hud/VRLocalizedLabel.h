// A label whose text comes from a function, asked again each time the label is shown: built menus keep
// up with a change of language the next time they open.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Label.h"

namespace qz::vr {

class VRLocalizedLabel : public engine::Cloneable<VRLocalizedLabel> {
public:
    static void Attach(engine::Label* text, std::function<std::string()> label);
    void Refresh();
    // A copy asks the same function for the copied label.
    void RemapReferences(const engine::CloneMap& map) override { map.Remap(text); }

protected:
    void OnEnabled() override { Refresh(); }

private:
    engine::Ref<engine::Label> text;
    std::function<std::string()> label;
};

}  // namespace qz::vr
