#include "content/table/MeatCuts.h"

#include <map>

#include "content/Models.h"
#include "content/table/MeatShadow.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/replication/NetworkObject.h"
#include "engine/replication/NetworkTransform.h"
#include "engine/scene/Template.h"
#include "match/meat/Meat.h"
#include "match/meat/MeatHoldVisual.h"
#include "match/table/EatAreaCollider.h"

namespace qz::content {

using namespace engine;

const char* CutName(Cut cut) {
    switch (cut) {
        case Cut::ShortRib: return "short_rib";
        case Cut::Tongue: return "tongue";
        case Cut::Loin: return "loin";
        case Cut::Skirt: return "skirt";
        case Cut::PorkBelly: return "pork_belly";
    }
    return "loin";
}

int CutType(Cut cut) {
    return static_cast<int>(cut) + 1;
}

std::string MeatTemplateAddress(Cut cut) {
    return std::string("template/Meat_") + CutName(cut);
}

const CutLooks& LooksOf(Cut cut) {
    static std::map<Cut, CutLooks> loaded;
    auto [it, fresh] = loaded.try_emplace(cut);
    if (fresh) {
        const std::string name = CutName(cut);
        it->second.mesh = LoadMeshNow("meat/" + name + ".mesh");
        for (int level = 0; level <= 5; ++level)
            it->second.looks.push_back(
                // Raw meat is wet and the golden look glossy with fat; burnt meat is dull.
                LitMaterial({"meat/" + name + "_" + std::to_string(level) + ".png",
                             Vec4(Vec3(level == 5 ? 0.6f : 1.0f), 1.0f), level == 5 ? 0.25f : 0.62f,
                             level == 5                 ? 0.1f
                             : level == 4 || level == 0 ? 0.32f
                                                        : 0.22f}));
    }
    return it->second;
}

namespace {

MeshRenderer& AddVisual(Object& parent, const CutLooks& looks) {
    Object& visual = Object::Create("Visual", &parent);
    visual.SetLayer(TableLayers::Meat);
    auto& renderer = visual.AddComponent<MeshRenderer>();
    renderer.mesh = looks.mesh;
    // Slot 0 is side B (up), slot 1 side A (down); both start raw.
    renderer.materials = {looks.looks[0], looks.looks[0]};
    renderer.shadowSubMeshes = 1;  // the slab's upper half has the whole piece's outline
    return renderer;
}

Object& BuildMeat(Object* parent, Cut cut) {
    const CutLooks& looks = LooksOf(cut);
    Object& root = Object::Create(std::string("Meat_") + CutName(cut), parent);
    root.SetLayer(TableLayers::Meat);
    MeshRenderer& renderer = AddVisual(root, looks);
    AddMeatShadow(root, looks.mesh->LocalBounds());

    // A pick looks within 0.04 m of the table's hit, so the collider stands 0.03 m high around the piece.
    auto& collider = root.AddComponent<BoxCollider>();
    const Vec3 size = looks.mesh->LocalBounds().Size();
    collider.size = {std::max(size.x, 0.03f), 0.03f, std::max(size.z, 0.03f)};

    root.AddComponent<net::NetworkObject>();
    auto& meat = root.AddComponent<Meat>();
    meat.type = CutType(cut);
    meat.meshRenderer = Ref<MeshRenderer>(renderer);
    meat.materials = looks.looks;
    // What others see of a piece in someone's grip or face moves the mesh only, never the piece itself.
    root.AddComponent<MeatHoldVisual>();
    // At an online table the host moves every piece; the others follow its pose.
    root.AddComponent<net::NetworkTransform>(
        net::NetworkTransformSettings{net::NetworkTransformSettings::Authority::Server, 0.1f, false, true});
    return root;
}

}  // namespace

Object& AddViewMeat(Object& parent, Cut cut, Vec3 position, float yaw) {
    Object& holder = Object::Create(std::string("View_") + CutName(cut), &parent);
    holder.GetTransform().SetLocalPositionAndRotation(position, Math::AngleAxis(yaw, Math::Up));
    MeshRenderer& renderer = AddVisual(holder, LooksOf(cut));
    renderer.GetObject().SetLayer(TableLayers::Dishes);
    // It lies still on its plate with its underside never seen: the upper side alone, kept with the
    // table's still picture (taking one from the dish hides it, which draws that picture once again).
    renderer.materials[1] = nullptr;
    renderer.isStatic = true;
    return holder;
}

void RegisterMeatTemplates() {
    for (Cut cut : AllCuts)
        Template::Register(MeatTemplateAddress(cut),
                           [cut](Object* parent) -> Object& { return BuildMeat(parent, cut); });
}

}  // namespace qz::content
