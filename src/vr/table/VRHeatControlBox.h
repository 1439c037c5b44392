// The grill's heat in a headset: a small box with a minus and a plus push button and five level lamps,
// standing on the table at the player's edge in front of the grill. A tool that touches a button (or
// grabs it) presses it, stepping the heat dial exactly as a click on its on-screen button would; the
// flat dial keeps running unseen.
#pragma once

#include <array>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

namespace qz {
class HeatController;
}

namespace qz::vr {

class VRMeatInteractor;

class VRHeatControlBox : public engine::Component {
public:
    static constexpr int LampCount = 5;
    static constexpr float HalfDepth = 0.05f;
    static constexpr float EdgeMargin = 0.03f;
    static constexpr float LateralOffset = 0.0f;
    static constexpr float SlopeDegrees = 15.6f;
    static constexpr float HoverRadius = 0.05f;
    static constexpr float TouchRadius = 0.022f;
    static constexpr float ReleaseRadius = 0.05f;
    static constexpr float ToolBack = 0.08f;
    static constexpr float ToolFront = 0.03f;
    static constexpr float PressDepth = 0.006f;
    static constexpr float PressDuration = 0.15f;
    static constexpr float HapticAmplitude = 0.35f;
    static constexpr float HapticDuration = 0.05f;
    static constexpr const char* TemplatePath = "VR/HeatControl";
    static constexpr const char* LampColorProperty = "_Color";
    static constexpr const char* LampGlowProperty = "_EmissionColor";

    static inline const engine::Vec4 LampOff{0.16f, 0.05f, 0.03f, 1.0f};
    static inline const std::array<engine::Vec4, LampCount> LampOn{
        engine::Vec4{1.0f, 0.85f, 0.2f, 1.0f}, engine::Vec4{1.0f, 0.7f, 0.12f, 1.0f},
        engine::Vec4{1.0f, 0.52f, 0.08f, 1.0f}, engine::Vec4{1.0f, 0.34f, 0.06f, 1.0f},
        engine::Vec4{1.0f, 0.16f, 0.04f, 1.0f}};

    class PressButton : public engine::Component {
    public:
        engine::Ref<VRHeatControlBox> Box;
        int Direction = 0;  // -1 minus, +1 plus
        std::vector<engine::Ref<engine::Transform>> Parts;
        std::vector<engine::Vec3> RestLocalPositions;
        engine::Ref<engine::Transform> Top;
        bool Armed = true;
        double PressedAt = -10;  // unscaled seconds

        void Press(VRMeatInteractor* hand);
        int DirectionValue() const { return Direction; }
    };

    engine::Ref<HeatController> heat;
    std::vector<engine::Ref<PressButton>> buttons;
    std::array<engine::Ref<engine::MeshRenderer>, LampCount> lamps;
    int shownLevel = -1;
    bool placed = false;

    static bool TryCreate(HeatController* heat);
    static PressButton* FindHoverButton(const engine::Transform* attachPoint);
    static float ToolDistance(const engine::Transform& attachPoint, engine::Vec3 point);
    static float SegmentDistance(engine::Vec3 a, engine::Vec3 b, engine::Vec3 p);
    static engine::Vec3 PressAxisLocal();
    // Where the box stands: the pan's centre, the table's bounds and the seat's forward.
    static void SolvePlacement(engine::Vec3 panCenter, const engine::Bounds& table, engine::Vec3 seatForward,
                               engine::Vec3& position, engine::Quat& rotation);
    static const std::vector<VRHeatControlBox*>& Active() { return active; }

    PressButton* ButtonFor(int direction) const;
    int ShownLevel() const { return shownLevel; }
    bool IsPlaced() const { return placed; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateStep() override;

private:
    static void Press(PressButton& button, VRMeatInteractor* hand, bool byGrab);
    void Build(engine::Object& model);
    bool TryPlace();
    void UpdateLamps();
    void UpdateButtons();

    static inline std::vector<VRHeatControlBox*> active;
};

// The seat's forward (from the seat toward the table) in the headset scene, none before the rig exists.
bool ResolveSeatForward(engine::Vec3& forward);

}  // namespace qz::vr
