/*
 * Opens an off-screen OpenGL context with a shader library and renderer on top, builds quad and
 * box meshes, and turns drawn frames into pixels that tests can probe or save. A test fills a
 * Frame with views from ScreenView and items from Item, then Draw renders it and reads the screen
 * back. Items hold plain pointers to their mesh and material, so both must outlive the draw. The
 * renderer refers to the shader library, which therefore has to be created before it and released
 * after it.
 */
#include "tests/engine/render/RenderFixture.h"

#include <unistd.h>

#include "engine/core/Log.h"

namespace qz::engine::testing {

std::filesystem::path ShaderFolder() {
    std::error_code error;
    // With an error code a failed lookup gives an empty path instead of throwing. A program at
    // /b/bin/tests leads to /b/assets/shaders, and ImageFolder climbs back from there to
    // /b/test-images/render.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return program.parent_path().parent_path() / "assets" / "shaders";
}

std::filesystem::path ImageFolder() {
    return ShaderFolder().parent_path().parent_path() / "test-images" / "render";
}

glm::u8vec4 Pixels::At(int x, int y) const {
    // Four bytes a pixel: (2, 1) in a picture 160 wide starts at (160 + 2) * 4 = 648. Neither
    // coordinate is checked, so both must lie inside the picture.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void Pixels::Save(const std::string& name) const {
    std::filesystem::create_directories(ImageFolder());
    PngFile::Write(ImageFolder() / (name + ".png"), width, height, rgba);
}

MeshData QuadData(float size) {
    MeshData mesh;
    mesh.name = "quad";
    const float h = size * 0.5f;
    mesh.positions = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}};
    mesh.normals.assign(4, Vec3(0, 0, -1));
    mesh.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh.indices = {0, 1, 2, 0, 2, 3};  // clockwise seen from -z
    mesh.subMeshes = {{0, 6}};
    mesh.RecalculateBounds();
    return mesh;
}

MeshData BoxData(const Vec3& e) {
    MeshData box;
    box.name = "box";
    // Each face as a quad seen from outside, turned into place.
    const Quat turns[6] = {Math::Identity,         Math::Euler(0, 180, 0), Math::Euler(0, 90, 0),
                           Math::Euler(0, -90, 0), Math::Euler(90, 0, 0),  Math::Euler(-90, 0, 0)};
    // A quarter turn about y lays the quad's width along z, and one about x lays its height along
    // z. For half extents (1, 2, 3) the faces turned about y are 6 wide and 4 high, and sit 1 from
    // the centre.
    const Vec3 scales[6] = {{e.x * 2, e.y * 2, 1}, {e.x * 2, e.y * 2, 1}, {e.z * 2, e.y * 2, 1},
                            {e.z * 2, e.y * 2, 1}, {e.x * 2, e.z * 2, 1}, {e.x * 2, e.z * 2, 1}};
    const float depth[6] = {e.z, e.z, e.x, e.x, e.y, e.y};
    for (int i = 0; i < 6; ++i) {
        // The push toward -z is turned with the face, so each quad moves outward along its own
        // front.
        const Vec3 offset = turns[i] * Vec3(0, 0, -depth[i]);
        box.Append(QuadData(), Math::TRS(offset, turns[i], scales[i]), true);
    }
    box.RecalculateNormals();
    box.RecalculateBounds();
    return box;
}

void RenderTest::SetUp() {
    try {
        context = std::make_unique<HeadlessContext>(screenSize);
    } catch (const std::exception& error) {
        // Skipping returns from here with all three pointers null. The test body does not run, but
        // TearDown still does, and resetting null pointers is harmless.
        GTEST_SKIP() << "no headless OpenGL here: " << error.what();
    }
    shaders = std::make_unique<ShaderLibrary>(ShaderFolder());
    renderer = std::make_unique<FrameRenderer>(*shaders);
}

void RenderTest::TearDown() {
    renderer.reset();
    shaders.reset();
    context.reset();
}

View RenderTest::ScreenView(const Vec3& position, const Quat& rotation, float fieldOfView) const {
    View view;
    view.name = "test";
    view.position = position;
    view.view = View::LookFrom(position, rotation);
    // The casts keep the aspect at 160 / 90 = 1.78; integer division would give 1.
    view.projection = View::Perspective(fieldOfView, float(screenSize.x) / float(screenSize.y), 0.1f, 100.0f);
    view.clearColor = {0, 0, 0, 1};
    return view;
}

DrawItem RenderTest::Item(const Mesh& mesh, const Material& material, const Mat4& world, int layer) const {
    DrawItem item;
    item.mesh = &mesh;
    item.material = &material;
    item.world = world;
    // Worked out once from the given matrix; a later change to the item's world does not reach
    // these bounds.
    item.bounds = mesh.LocalBounds().Transformed(world);
    item.layer = layer;
    return item;
}

Pixels RenderTest::Draw(const Frame& frame) {
    renderer->Render(frame);
    return ReadScreen();
}

Pixels RenderTest::ReadScreen() {
    return {context->ScreenSize().x, context->ScreenSize().y, context->Screen().ReadPixels()};
}

std::shared_ptr<Material> RenderTest::Unlit(Vec4 color) const {
    auto material = Material::Create("unlit");
    material->SetColor(color);
    return material;
}

}  // namespace qz::engine::testing
