// Drawings of the player's controllers, one for each family of headset, with where each control the
// guides point at sits on the picture. The guide posters take the entry for the headset in use.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace qz::vr {

enum class VRHeadsetFamily { TouchPlus = 0, Quest2 = 1, TouchPro = 2 };

enum class VRControlAction {
    Grab = 0,
    Menu = 1,
    Recenter = 2,
    TableHeight = 3,
    TableDepth = 4,
    Trigger = 5,
    FaceDarts = 6
};

class VRControllerArtSet {
public:
    struct Marker {
        VRControlAction action = VRControlAction::Grab;
        engine::Vec2 normalizedPosition{0.0f};  // 0..1 across and up the picture
        float normalizedRadius = 0.05f;         // a share of the picture's width
        VRControlAction Action() const { return action; }
        engine::Vec2 NormalizedPosition() const { return normalizedPosition; }
        float NormalizedRadius() const { return normalizedRadius; }
    };
    struct Entry {
        VRHeadsetFamily family = VRHeadsetFamily::TouchPlus;
        engine::Sprite illustration;  // no texture: no picture
        std::vector<Marker> markers;
        VRHeadsetFamily Family() const { return family; }
        const engine::Sprite& Illustration() const { return illustration; }
        bool HasIllustration() const { return illustration.texture != nullptr; }
        const std::vector<Marker>& Markers() const { return markers; }
    };

    std::vector<Entry> entries;
    // Tests and the tour may say which family is in use.
    static inline std::function<std::optional<VRHeadsetFamily>()> FamilyResolverOverride;

    const std::vector<Entry>& Entries() const { return entries; }
    const Entry* ResolveForCurrentDevice() const { return Resolve(DetectCurrentFamily()); }
    static VRHeadsetFamily DetectCurrentFamily();
    static VRHeadsetFamily DetectFamily(std::string_view deviceModel);
    // The family's entry, else the ring-less one, else the first; null for an empty set.
    const Entry* Resolve(VRHeadsetFamily family) const;
    // The first entry of the family that has a picture.
    const Entry* Find(VRHeadsetFamily family) const;

    // The game's own drawings of the three families, loaded once.
    static std::shared_ptr<VRControllerArtSet> Default();
    // The markers of the drawings: where the controls sit on all three pictures.
    static std::vector<Marker> DefaultMarkers();
};

}  // namespace qz::vr
