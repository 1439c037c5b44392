// The five cuts of meat as the table shows them: each cut's mesh and its six looks, loaded once and
// shared by the templates and by the pieces lying on the dishes, and the template of each cut.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Object.h"

namespace qz::content {

enum class Cut { ShortRib, Tongue, Loin, Skirt, PorkBelly };
inline constexpr std::array<Cut, 5> AllCuts{Cut::ShortRib, Cut::Tongue, Cut::Loin, Cut::Skirt,
                                            Cut::PorkBelly};

struct CutLooks {
    std::shared_ptr<engine::Mesh> mesh;
    std::vector<std::shared_ptr<engine::Material>> looks;  // level 0 to 4, then burnt
};

// The baked name ("short_rib") and the meat type the scoring knows (1 to 5).
const char* CutName(Cut cut);
int CutType(Cut cut);
const CutLooks& LooksOf(Cut cut);
// The address of a cut's template.
std::string MeatTemplateAddress(Cut cut);

// A raw piece for a dish's plate, drawn as the templates draw it.
engine::Object& AddViewMeat(engine::Object& parent, Cut cut, engine::Vec3 position, float yaw);

void RegisterMeatTemplates();

}  // namespace qz::content
