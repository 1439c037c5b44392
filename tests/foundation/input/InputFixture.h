// Tests of the logical input: device reports go into the engine's input, and each Step() runs one
// frame of the stepped loop, which begins the input frame before anything reads it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "foundation/input/InputController_Devices.h"
#include "foundation/input/InputManager.h"

namespace qz::testing {

class InputFixture : public ::testing::Test {
protected:
    static constexpr int PadId = 3;

    void SetUp() override {
        engine::FrameLoop::Shutdown();
        engine::Time::Reset();
        ReleaseDevices();
        engine::Log::SetConsole(false);
    }
    void TearDown() override {
        input::InputManager::ClearInstance();
        engine::FrameLoop::Shutdown();
        ReleaseDevices();
        engine::Log::SetConsole(true);
    }

    engine::input::InputSystem& In() { return engine::input::InputSystem::Main(); }

    // The process has one input system: what one test held down or plugged in must not reach the next.
    void ReleaseDevices() {
        using namespace engine::input;
        InputSystem& in = In();
        for (int b = 0; b < MouseButtonCount; ++b) in.MouseButtonChanged(static_cast<MouseButton>(b), false);
        for (int k = 0; k < KeyCount; ++k) in.KeyChanged(static_cast<Key>(k), false);
        std::vector<int> pads;
        for (const Gamepad* pad : in.Gamepads()) pads.push_back(pad->id);
        for (int id : pads) in.GamepadDisconnected(id);
        in.MouseMoved({0, 0}, {0, 0});
        for (Device device : {Device::Mouse, Device::Keyboard, Device::TouchScreen})
            in.DeviceConnected(device, false);
        in.BeginFrame();
        in.BeginFrame();
    }
    void Step(int frames = 1) { engine::FrameLoop::RunFrames(frames, 1.0 / 60); }

    // A tagged manager object, initialised with the desktop controller unless asked otherwise.
    input::InputManager& MakeManager(bool initialise = true) {
        engine::Object& o = engine::Object::Create("Input");
        o.SetTag("GameController");
        auto& manager = o.AddComponent<input::InputManager>();
        // As the start-up does it: through the instance, which makes it known.
        if (initialise)
            input::InputManager::Instance()->Initialize(std::make_shared<input::InputController_Devices>());
        return manager;
    }
    void ConnectMouseAndKeyboard() {
        In().DeviceConnected(engine::input::Device::Mouse, true);
        In().DeviceConnected(engine::input::Device::Keyboard, true);
    }
    void ConnectPad(int id = PadId,
                    engine::input::GamepadFamily family = engine::input::GamepadFamily::Xbox) {
        In().GamepadConnected(id, "pad", family);
    }
    void Pad(engine::input::GamepadButton button, bool down, int id = PadId) {
        In().GamepadButtonChanged(id, button, down);
    }
};

}  // namespace qz::testing
