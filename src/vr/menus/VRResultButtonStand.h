// The small stand with two big buttons, Replay and Title, that the player who may choose finds at the
// end of a headset match. Over a charcoal grill it is the grill's lid and falls onto the grate; at any
// other table it rises out of the table's near edge. A button is pressed by poking it with the held
// tool, or by reaching to it and gripping. `Pressed` tells which; `Landed` tells that it has arrived.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/ui/Label.h"

namespace qz::vr {

class VRMeatInteractor;

class VRResultButtonStand : public engine::Component {
public:
    enum class Kind { Replay = 0, Title = 1 };

    static constexpr const char* TemplatePath = "VR/ResultButtons";
    static constexpr float TotalHeight = 0.145f, StandBase = 0.023f, DropHeight = 0.3f;
    static constexpr float PlaceDuration = 0.75f, RiseDuration = 0.6f, ArmDelay = 0.6f;
    static constexpr float HiddenOffset = 0.165f;
    static constexpr float TurnToSeat = 0.35f, SlopeDegrees = 15.95f, SignTiltDegrees = 28;
    static constexpr float HoverRadius = 0.06f, ReleaseRadius = 0.06f, TouchRadius = 0.025f;
    static constexpr float ToolBack = 0.08f, ToolFront = 0.03f, PressDepth = 0.008f, PressDuration = 0.15f;
    static constexpr float FrontOffset = 0.1f;  // m from the table's near edge toward its middle
    static constexpr std::array<float, 5> LateralCandidates{0, 0.3f, -0.3f, 0.45f, -0.45f};
    static constexpr std::array<const char*, 3> LidParts{"Lid", "Lid_Band", "Lid_Ears"};
    static inline const engine::Vec2 LabelSize{0.118f, 0.036f};
    static inline const engine::Vec3 PressAxisLocal{0, 0.9615019f, 0.2747984f};

    struct Button {
        Kind kind = Kind::Replay;
        engine::Ref<engine::MeshRenderer> Body;
        std::vector<engine::Ref<engine::Transform>> Parts;
        std::vector<engine::Vec3> RestLocalPositions;
        engine::Ref<engine::Transform> Top;
        engine::Vec4 BaseColor{1.0f};
        bool Hovered = false;
        double PressedAt = -10;
    };

    // Null, with a warning, when the scene has neither a grill with a pan nor a table, no seat, or the
    // model is missing.
    static VRResultButtonStand* Create(const std::string& replayLabel, const std::string& titleLabel);

    engine::Event<Kind> Pressed;
    engine::Event<> Landed;

    void Rise();
    void Lock();
    void ShowPressed(Kind kind);
    engine::Vec3 ButtonTop(Kind kind) const;

    bool IsOnGrill() const { return onGrill; }
    bool HasLanded() const { return landed; }
    bool IsLocked() const { return locked; }
    float AppearDuration() const { return onGrill ? PlaceDuration : RiseDuration; }
    bool Armed() const;
    std::optional<Kind> HoveredButton() const;
    engine::Object* Model() const { return model.Get(); }
    // The distance from `point` to the tool held at `attach`: a short stretch along its forward axis.
    static float ToolDistance(const engine::Transform& attach, engine::Vec3 point);

protected:
    void OnLateStep() override;
    void OnDestroyed() override;

private:
    void PlaceOnGrill(engine::Vec3 grateCenter, engine::Vec3 seat, engine::Vec3 seatForward);
    void Place(const engine::Collider& table, engine::Vec3 seat, engine::Vec3 seatForward);
    bool IsFree(engine::Vec3 position, engine::Vec3 toPlayer, const engine::Collider* table) const;
    void Build(const std::string& replayLabel, const std::string& titleLabel);
    void AddButton(const std::string& name, Kind kind);
    engine::WorldLabel* AddLabel(const std::string& name, const std::string& text, engine::Vec2 size,
                                 engine::Color color);
    void UpdateHands();
    void Press(Button& button, VRMeatInteractor* hand);
    void SetHover(Button* button);
    Button* Find(Kind kind);
    const Button* Find(Kind kind) const;

    std::vector<Button> buttons;
    std::vector<engine::Ref<VRMeatInteractor>> hands;
    std::map<const VRMeatInteractor*, bool> wasGrabbing;
    std::map<std::string, engine::Ref<engine::MeshRenderer>> renderers;
    engine::Ref<engine::WorldLabel> replayText, titleText;
    engine::Ref<engine::Object> model;
    double riseStartedAt = -1;
    engine::Vec3 restLocal{0.0f};
    float hiddenOffset = 0;
    bool onGrill = false, landed = false, pokeArmed = false, locked = false;
};

}  // namespace qz::vr
