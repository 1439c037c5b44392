// Tests that build their objects by hand start from an empty scene on a fresh frame loop and clock.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

namespace qz::engine::testing {

// Loads a scene with nothing in it, called `name`, and runs its first frame.
inline void OpenEmptyScene(const char* name = "Empty") {
    FrameLoop::Shutdown();
    SceneManager::Reset();
    Time::Reset();
    SceneManager::Register(name, [](Scene&) {});
    SceneManager::Load(name);
    FrameLoop::RunFrame(1.0 / 60);
}

// Ends the frame loop and forgets every scene.
inline void CloseScenes() {
    FrameLoop::Shutdown();
    SceneManager::Reset();
}

// A fixture whose every test starts in an empty scene; a test that needs more set up overrides
// SetUp and calls this one's.
class EmptySceneTest : public ::testing::Test {
protected:
    void SetUp() override { OpenEmptyScene(sceneName); }
    void TearDown() override { CloseScenes(); }

    const char* sceneName = "Empty";
};

}  // namespace qz::engine::testing
