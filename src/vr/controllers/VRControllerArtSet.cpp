#include "vr/controllers/VRControllerArtSet.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"
#include "engine/xr/XrSystem.h"

namespace qz::vr {

using namespace engine;

VRHeadsetFamily VRControllerArtSet::DetectCurrentFamily() {
    if (FamilyResolverOverride)
        if (std::optional<VRHeadsetFamily> family = FamilyResolverOverride()) return *family;
    return DetectFamily(xr::XrSystem::DeviceName());
}

VRHeadsetFamily VRControllerArtSet::DetectFamily(std::string_view deviceModel) {
    std::string name;
    for (char c : deviceModel)
        if (c != ' ' && c != '_' && c != '-')
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.empty()) return VRHeadsetFamily::TouchPlus;
    auto endsWith = [&](std::string_view tail) { return name.size() >= tail.size() && name.ends_with(tail); };
    if (name.find("questpro") != std::string::npos) return VRHeadsetFamily::TouchPro;
    if (name.find("quest2") != std::string::npos || endsWith("oculusquest")) return VRHeadsetFamily::Quest2;
    if (endsWith("metaquest")) return VRHeadsetFamily::Quest2;
    return VRHeadsetFamily::TouchPlus;
}

const VRControllerArtSet::Entry* VRControllerArtSet::Find(VRHeadsetFamily family) const {
    for (const Entry& entry : entries)
        if (entry.family == family && entry.HasIllustration()) return &entry;
    return nullptr;
}

const VRControllerArtSet::Entry* VRControllerArtSet::Resolve(VRHeadsetFamily family) const {
    if (const Entry* found = Find(family)) return found;
    if (const Entry* found = Find(VRHeadsetFamily::TouchPlus)) return found;
    return entries.empty() ? nullptr : &entries.front();
}

std::vector<VRControllerArtSet::Marker> VRControllerArtSet::DefaultMarkers() {
    // Both drawings show the left controller on the left and the right one on the right, from above:
    // the table distance on the left stick, the pause on the left menu button, the table height on the
    // right stick, the recentre on the right system button (held), and grabbing with the right grip
    // or trigger.
    return {
        {VRControlAction::TableDepth, {0.2414f, 0.6143f}, 0.0429f},
        {VRControlAction::Menu, {0.2729f, 0.5224f}, 0.0214f},
        {VRControlAction::TableHeight, {0.7586f, 0.6143f}, 0.0429f},
        {VRControlAction::Recenter, {0.7271f, 0.5224f}, 0.0214f},
        {VRControlAction::Grab, {0.6429f, 0.3673f}, 0.0557f},
        {VRControlAction::Trigger, {0.7214f, 0.7449f}, 0.0471f},
    };
}

std::shared_ptr<VRControllerArtSet> VRControllerArtSet::Default() {
    static std::shared_ptr<VRControllerArtSet> set;
    if (set) return set;
    set = std::make_shared<VRControllerArtSet>();
    const std::pair<VRHeadsetFamily, const char*> files[] = {
        {VRHeadsetFamily::TouchPlus, "vr/controllers/touch_plus.png"},
        {VRHeadsetFamily::Quest2, "vr/controllers/touch_ring.png"},
        {VRHeadsetFamily::TouchPro, "vr/controllers/touch_pro.png"},
    };
    for (const auto& [family, file] : files) {
        Entry entry;
        entry.family = family;
        entry.markers = DefaultMarkers();
        try {
            std::shared_ptr<Texture> texture = LoadTextureNow(file);
            entry.illustration.texture = texture;
            entry.illustration.textureSize = {static_cast<float>(texture->Width()),
                                              static_cast<float>(texture->Height())};
        } catch (const std::exception& error) {
            // Without its drawing the entry is never chosen, and the posters leave the diagram out.
            Log::Warning("[VRControllerArtSet] {}", error.what());
        }
        set->entries.push_back(std::move(entry));
    }
    return set;
}

}  // namespace qz::vr
