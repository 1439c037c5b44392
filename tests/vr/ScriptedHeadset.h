// The scripted headset as the headset tests and players use it: installed as the game's headset with the
// head somewhere in the player's room, and its hands posed by where their tools' tips should be in the
// world. The controllers' tracking-space poses follow the rig, so that a tip stays where it was put
// whatever the rig did.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "match/meat/Meat.h"
#include "vr/hands/interaction/VRHandRig.h"

namespace qz::testing {

inline engine::xr::ScriptedDriver& InstallScriptedHeadset(engine::Vec3 headPosition,
                                                          engine::Quat headRotation) {
    auto scripted = std::make_unique<engine::xr::ScriptedDriver>(engine::IVec2{64, 64});
    scripted->renderEyes = false;
    scripted->head.position = headPosition;
    scripted->head.rotation = headRotation;
    engine::xr::ScriptedDriver& driver = *scripted;
    engine::xr::XrSystem::SetDriver(std::move(scripted));
    return driver;
}

class PlacedTips {
public:
    using Hand = engine::xr::Hand;
    struct Placed {
        engine::Vec3 tip{0.0f};
        engine::Quat rotation = engine::Math::Identity;
        engine::Vec3 velocity{0.0f};  // world, while a hand flicks
    };

    Placed& operator[](Hand hand) { return placed[static_cast<size_t>(hand)]; }
    const Placed& operator[](Hand hand) const { return placed[static_cast<size_t>(hand)]; }

    // Writes the hands' tracking-space poses for the rig as it stands; before there is a rig, for a
    // tracking space at `origin`.
    void Repose(engine::xr::ScriptedDriver& driver, engine::Vec3 origin = engine::Vec3(0.0f)) const {
        const engine::xr::XrRig* rig = engine::World::FindFirst<engine::xr::XrRig>(true);
        const engine::Quat turn = rig ? rig->GetTransform().Rotation() : engine::Math::Identity;
        for (Hand hand : {Hand::Left, Hand::Right}) {
            const Placed& p = (*this)[hand];
            auto& input = driver.hands[static_cast<size_t>(hand)];
            const engine::Vec3 grip = p.tip - p.rotation * vr::VRHandRig::ToolTip;
            input.pose.rotation = engine::Math::Inverse(turn) * p.rotation;
            input.pose.position = rig ? rig->GetTransform().InverseTransformPoint(grip) : grip - origin;
            input.velocity = engine::Math::Inverse(turn) * p.velocity;
        }
    }

private:
    std::array<Placed, 2> placed{};
};

// The pieces of meat in play, and where a table item stands.
inline std::vector<Meat*> LivePieces() {
    std::vector<Meat*> live;
    for (Meat* meat : engine::World::FindAll<Meat>())
        if (!meat->GetObject().IsBeingDestroyed()) live.push_back(meat);
    return live;
}

inline engine::Vec3 TableItemAt(const char* name) {
    engine::Object* item = engine::World::Find(std::string("Table/") + name);
    return item ? item->GetTransform().Position() : engine::Vec3(NAN);
}

}  // namespace qz::testing
