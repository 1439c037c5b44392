// A headless context, the game's shaders and a renderer, for tests that draw and read pixels back.
// Pictures are written under the build folder's test-images/ to be looked at.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Frame.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace qz::engine::testing {

// The baked shader folder beside the test program.
std::filesystem::path ShaderFolder();
std::filesystem::path ImageFolder();

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the bottom

    glm::u8vec4 At(int x, int y) const;
    // Saves the picture as test-images/NAME.png.
    void Save(const std::string& name) const;
};

// A unit quad in the z = 0 plane, centred, facing a camera that looks along +z.
MeshData QuadData(float size = 1.0f);
// A box of the given half extents, centred.
MeshData BoxData(const Vec3& halfExtents);

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A camera at `position` looking along `rotation`'s forward, drawing to the screen.
    View ScreenView(const Vec3& position = {0, 0, 0}, const Quat& rotation = Math::Identity,
                    float fieldOfView = 60.0f) const;
    DrawItem Item(const Mesh& mesh, const Material& material, const Mat4& world, int layer = 0) const;
    Pixels Draw(const Frame& frame);
    Pixels ReadScreen();
    std::shared_ptr<Material> Unlit(Vec4 color) const;

    IVec2 screenSize{160, 90};
    std::unique_ptr<HeadlessContext> context;
    std::unique_ptr<ShaderLibrary> shaders;
    std::unique_ptr<FrameRenderer> renderer;
};

}  // namespace qz::engine::testing
