/*
 * Runs small scenes through the frame loop and checks the pixels, bounds and collected items that
 * result. Each test creates objects with components, advances a frame through the fixture and
 * reads the screen or a texture back. The frame loop, clock, installed renderer and render
 * settings are global, so the fixture resets the first three around each test, and a test that
 * alters a render setting has to put it back itself.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/RenderFixture.h"

namespace qz::engine::testing {
namespace {

class SceneRenderTest : public RenderTest {
protected:
    // Old scene state and time are cleared before the base fixture starts, so that no test depends
    // on the one before it.
    void SetUp() override {
        FrameLoop::Shutdown();
        Time::Reset();
        RenderTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so this one
        // must check for itself before it touches the renderer or creates a mesh.
        if (!context) return;
        RenderSystem::Install(renderer.get());
        quad = Mesh::Create(QuadData());
    }
    // The render system was given a bare pointer to the fixture's renderer, so it lets go of it
    // before the base fixture is torn down. GoogleTest also calls this when SetUp has skipped or
    // failed.
    void TearDown() override {
        RenderSystem::Install(nullptr);
        FrameLoop::Shutdown();
        RenderTest::TearDown();
    }

    Camera& MainCamera(const Vec3& position = {0, 0, 0}) {
        Object& object = Object::Create("Main Camera");
        object.SetTag("MainCamera");
        object.GetTransform().SetPosition(position);
        Camera& camera = object.AddComponent<Camera>();
        // Opaque black, so a pixel that nothing covers reads (0, 0, 0, 255), which the tests
        // compare against.
        camera.backgroundColor = {0, 0, 0, 1};
        camera.fieldOfView = 60;
        return camera;
    }
    // All quads share the fixture's one mesh, a unit square around its origin. The position is in
    // world space even when a parent is given. Inside this method `renderer` is the new component
    // and hides the fixture's frame renderer of the same name.
    MeshRenderer& Quad(const std::string& name, const Vec3& position, std::shared_ptr<Material> material,
                       Object* parent = nullptr) {
        Object& object = Object::Create(name, parent);
        object.GetTransform().SetPosition(position);
        auto& renderer = object.AddComponent<MeshRenderer>();
        renderer.mesh = quad;
        renderer.materials = {std::move(material)};
        return renderer;
    }
    // Advances the game by one step of 1/60 second and reads back what is then on the screen, so a
    // call also moves time on for whatever is animated.
    Pixels Frame() {
        FrameLoop::RunFrame(1.0 / 60);
        return ReadScreen();
    }

    std::shared_ptr<Mesh> quad;
};

TEST_F(SceneRenderTest, TheSceneIsDrawnThroughItsMainCameraWithPlusXOnTheRight) {
    Camera& camera = MainCamera();
    Quad("Red", {1.5f, 0, 5}, Unlit({1, 0, 0, 1}));
    MeshRenderer& hidden = Quad("Green", {-1.5f, 0, 5}, Unlit({0, 1, 0, 1}));
    // The green quad would cover the left sample point; black there shows both that it was skipped
    // and that the red one was not mirrored.
    hidden.forceRenderingOff = true;
    Pixels image = Frame();
    image.Save("scene_handedness");
    EXPECT_EQ(image.At(image.width / 2 + 30, image.height / 2), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(image.At(image.width / 2 - 30, image.height / 2), glm::u8vec4(0, 0, 0, 255)) << "forced off";

    // Turning the camera right (positive yaw) moves the red quad toward the centre of the picture.
    camera.GetTransform().SetRotation(Math::Euler(0, 16.7f, 0));
    // The red quad's middle lies at atan(1.5 / 5), about 16.7 degrees to the right, so this yaw
    // points the camera straight at it.
    image = Frame();
    EXPECT_EQ(image.At(image.width / 2, image.height / 2), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(Camera::Main(), &camera);

    // What no camera sees is not even collected.
    Quad("Elsewhere", {0, 0, 5}, Unlit({1, 1, 1, 1})).GetObject().SetLayer(5);
    // Mask 1 admits layer 0 alone. That leaves the red quad as the single item, since the white
    // one is on layer 5 and the green one is still forced off; the full mask below adds only the
    // white one.
    camera.cullingMask = 1u;
    Frame();
    EXPECT_EQ(RenderSystem::LastFrame().items.size(), 1u);
    camera.cullingMask = ~0u;
    Frame();
    EXPECT_EQ(RenderSystem::LastFrame().items.size(), 2u);
}

TEST_F(SceneRenderTest, RendererBoundsHoldFromCreationAndWhileInactive) {
    Object& parent = Object::Create("Parent");
    parent.SetActive(false);
    MeshRenderer& renderer = Quad("Quad", {2, 0, 0}, Unlit({1, 1, 1, 1}), &parent);
    renderer.GetTransform().SetLocalScale({2, 2, 2});
    // The quad reaches 0.5 to each side, doubled to 1 by the scale, so x runs from 2 - 1 to 2 + 1.
    // These values are exact in floating point, which permits comparing with EXPECT_EQ.
    const Bounds bounds = renderer.WorldBounds();
    EXPECT_EQ(bounds.min, Vec3(1, -1, 0));
    EXPECT_EQ(bounds.max, Vec3(3, 1, 0));
    // Live() lists renderers only while they are active in the hierarchy: switching the parent on
    // adds this one at the end, switching it off removes it.
    EXPECT_TRUE(std::find(Renderer::Live().begin(), Renderer::Live().end(), &renderer) ==
                Renderer::Live().end());
    parent.SetActive(true);
    EXPECT_EQ(Renderer::Live().back(), &renderer);
    parent.SetActive(false);
    EXPECT_TRUE(Renderer::Live().empty());

    // A renderer's own material copy leaves the shared one alone; overrides beat both.
    auto shared = Unlit({1, 1, 1, 1});
    MeshRenderer& a = Quad("A", {-1, 0, 4}, shared);
    MeshRenderer& b = Quad("B", {1, 0, 4}, shared);
    // The first call copies the shared material into slot 0 and later calls return that copy, so a
    // turns red while b still uses the white one.
    a.OwnMaterial()->SetColor({1, 0, 0, 1});
    EXPECT_NE(a.materials[0], shared);
    EXPECT_EQ(a.OwnMaterial(), a.materials[0].get()) << "made once";
    EXPECT_EQ(shared->Color(), Vec4(1));
    // The override belongs to renderer b, which comes out blue although its material is white.
    b.SetColorOverride("_Color", {0, 0, 1, 1});
    MainCamera();
    Pixels image = Frame();
    image.Save("scene_materials");
    EXPECT_EQ(image.At(image.width / 2 - 20, image.height / 2), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(image.At(image.width / 2 + 20, image.height / 2), glm::u8vec4(0, 0, 255, 255));
}

TEST_F(SceneRenderTest, ScreenPointsAndRaysAgreeWithWhatIsDrawn) {
    Camera& camera = MainCamera({0.3f, 1.0f, -2.0f});
    // The target lies about 9 degrees down and 6 right of the camera's position, but the camera is
    // turned by 20 and 10. The marker is therefore off centre both ways, and a flipped axis would
    // miss a quad only 0.1 wide.
    camera.GetTransform().SetRotation(Math::Euler(20, 10, 0));
    const Vec3 target{0.8f, 0.2f, 3.0f};
    Quad("Marker", target, Unlit({1, 1, 0, 1})).GetTransform().SetLocalScale(Vec3(0.1f));
    Pixels image = Frame();
    const Vec3 pixel = camera.WorldToScreenPoint(target);
    EXPECT_EQ(image.At(int(pixel.x), int(pixel.y)), glm::u8vec4(255, 255, 0, 255));
    // A positive z means in front of the camera. It also carries the depth that ScreenToWorldPoint
    // needs to find the way back to the target.
    EXPECT_GT(pixel.z, 0);
    const Vec3 back = camera.ScreenToWorldPoint(pixel);
    EXPECT_NEAR(glm::length(back - target), 0.0f, 1e-3f);
    const Ray ray = camera.ScreenPointToRay(Vec2(pixel));
    const Vec3 toTarget = Math::Normalized(target - camera.GetTransform().Position());
    // Both directions have unit length, so the dot product is the cosine of the angle between
    // them; a tolerance of 1e-5 allows roughly a quarter of a degree.
    EXPECT_NEAR(glm::dot(ray.direction, toTarget), 1.0f, 1e-5f);
    // The centre of the screen looks straight ahead.
    const Ray centre = camera.ScreenPointToRay(Vec2(screenSize) * 0.5f);
    EXPECT_NEAR(glm::dot(centre.direction, camera.GetTransform().Forward()), 1.0f, 1e-5f);
}

TEST_F(SceneRenderTest, ADisabledCameraDrawsIntoItsTextureOnlyWhenAskedAndLightsKeepToTheirLayers) {
    auto target = std::make_shared<RenderTexture>(64, 64, 16);
    Object& stage = Object::Create("Stage");
    // Far below the main camera, so the preview stays out of its picture even though that camera's
    // mask is left alone.
    stage.GetTransform().SetPosition({0, -1000, 0});
    Object& cameraObject = Object::Create("PreviewCamera", &stage);
    cameraObject.SetLayer(11);
    Camera& preview = cameraObject.AddComponent<Camera>();
    preview.targetTexture = target;
    preview.cullingMask = 1u << 11;
    preview.backgroundColor = {0, 0, 0, 0};
    preview.SetEnabled(false);
    auto lit = Material::Create("lit");
    // Without a specular part and with the ambient light at zero below, the stage light alone
    // decides how bright the avatar is.
    lit->SetFloat("_Specular", 0.0f);
    MeshRenderer& avatar = Quad("Avatar", {0, -1000, 2}, lit, &stage);
    avatar.GetObject().SetLayer(11);
    Object& lightObject = Object::Create("PreviewLight", &stage);
    Light& light = lightObject.AddComponent<Light>();
    light.type = LightType::Directional;
    light.cullingMask = 1u << 11;
    light.intensity = 2.0f;
    RenderSettings::ambientLight = Vec3(0.0f);

    MainCamera();
    Frame();
    Pixels texture{64, 64, target->ReadPixels()};
    // The avatar would cover the centre if the camera had drawn; alpha 0 shows that the ordinary
    // frame left the texture alone.
    EXPECT_EQ(texture.At(32, 32).a, 0) << "not drawn while disabled";
    preview.Render();
    texture = {64, 64, target->ReadPixels()};
    texture.Save("preview_texture");
    EXPECT_GT(texture.At(32, 32).r, 200) << "lit by the layer's own light";

    light.cullingMask = 1u;  // now it lights other layers only
    preview.Render();
    texture = {64, 64, target->ReadPixels()};
    // The avatar is still drawn, but no light reaches layer 11 and the ambient light is zero, so
    // its colour is exactly black.
    EXPECT_EQ(texture.At(32, 32).r, 0);
    // The ambient light is shared with later tests. Only EXPECT checks come before this line; a
    // failing ASSERT would return early and leave it at zero.
    RenderSettings::ambientLight = Vec3(0.25f, 0.22f, 0.2f);
}

TEST_F(SceneRenderTest, SkinnedRenderersFollowTheirBonesAndClonesFollowTheirOwn) {
    MeshData data = QuadData();
    data.skin.resize(4);
    // Vertices 1 and 2 form the top edge and follow bone 1, the head; the other two stay with bone
    // 0, the hips.
    data.skin[1].bones = {1, 0, 0, 0};
    data.skin[2].bones = {1, 0, 0, 0};
    data.boneNames = {"Hips", "Head"};
    // Identity bind poses mean that a bone's world matrix applies to the mesh's vertices directly.
    data.inverseBindPoses = {Mat4(1), Mat4(1)};
    Object& avatar = Object::Create("Avatar");
    Object& hips = Object::Create("Hips", &avatar);
    Object& head = Object::Create("Head", &hips);
    auto& skinned = avatar.AddComponent<SkinnedMeshRenderer>();
    skinned.mesh = Mesh::Create(data);
    skinned.materials = {Unlit({1, 0, 0, 1})};
    // Bones are matched by the names stored in the mesh, so the mesh has to be set and the child
    // objects have to exist by now.
    skinned.BindBones(avatar);
    ASSERT_EQ(skinned.bones.size(), 2u);
    EXPECT_EQ(skinned.bones[1].Get(), &head.GetTransform());
    avatar.GetTransform().SetPosition({0, 0, 3});
    head.GetTransform().SetLocalPosition({1, 0, 0});
    EXPECT_GE(skinned.WorldBounds().max.x, 1.0f) << "bounds take in the moved bone";

    Camera& camera = MainCamera();
    Pixels image = Frame();
    image.Save("scene_skinned");
    auto at = [&](const Vec3& world) {
        const Vec3 pixel = camera.WorldToScreenPoint(world);
        return image.At(int(pixel.x), int(pixel.y));
    };
    // Moving the head by 1 shears the quad. At height 0.3 the shift is 0.8, so it spans x from 0.3
    // to 1.3 and covers 1.1; unmoved it would end at 0.5.
    EXPECT_EQ(at({1.1f, 0.3f, 3}).r, 255) << "the top edge went with the head";
    EXPECT_EQ(at({-0.4f, 0.4f, 3}).r, 0);
    EXPECT_EQ(at({-0.4f, -0.4f, 3}).r, 255) << "the bottom stayed with the hips";

    Object& copy = Object::Clone(avatar);
    auto* cloned = copy.GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(cloned, nullptr);
    // Had the clone kept the old references, it would move with the original's skeleton.
    EXPECT_EQ(cloned->bones[1].Get(), &copy.Find("Hips/Head")->GetTransform())
        << "bones remapped into the clone";
}

TEST_F(SceneRenderTest, ParticlesEmitAgeAndDieAndFaceTheCamera) {
    Object& smoke = Object::Create("Smoke");
    smoke.GetTransform().SetPosition({0, 0, 3});
    auto& particles = smoke.AddComponent<ParticleSystem>();
    particles.rate = 50;
    particles.lifetime = 1.0f;
    // Without speed or acceleration the particles stay at the emitter, in the middle of the
    // picture, and equal start and end colours make their age irrelevant to the pixel check.
    particles.speed = 0.0f;
    particles.size = 0.4f;
    particles.acceleration = Vec3(0.0f);
    particles.startColor = {1, 0.5f, 0, 1};
    particles.endColor = {1, 0.5f, 0, 1};
    particles.endSize = 1.0f;
    particles.Seed(7);
    EXPECT_TRUE(particles.WorldBounds().Contains({0, 0, 3})) << "bounds before anything was emitted";
    MainCamera();
    for (int i = 0; i < 30; ++i) FrameLoop::RunFrame(1.0 / 60);
    // None has reached its lifetime of one second yet, so the count equals the number emitted; the
    // tolerance allows for rounding at a frame's edge.
    EXPECT_NEAR(particles.ParticleCount(), 25, 1);  // half a second at 50 a second
    Pixels image = ReadScreen();
    image.Save("particles");
    EXPECT_GT(image.At(image.width / 2, image.height / 2).r, 200);

    // Stop ends the emission but leaves living particles in place; the simulated second then ages
    // them past their lifetime.
    particles.Stop();
    particles.Simulate(1.0f);
    EXPECT_EQ(particles.ParticleCount(), 0) << "all have lived their second";
    EXPECT_FALSE(particles.IsAlive());
    particles.maxParticles = 5;
    // Emit works on a stopped system too, and maxParticles cuts the 20 down to 5.
    particles.Emit(20);
    EXPECT_EQ(particles.ParticleCount(), 5);
}

TEST_F(SceneRenderTest, SpritesAreColouredBlocksInSortingOrder) {
    auto block = [&](const char* name, Vec4 color, int order, float z) {
        Object& object = Object::Create(name);
        object.GetTransform().SetPosition({0, 0, z});
        auto& sprite = object.AddComponent<SpriteRenderer>();
        sprite.color = color;
        sprite.size = {1.0f, 0.6f};
        sprite.sortingOrder = order;
        // The pointer lets a caller adjust the sprite afterwards, as the smaller text block does.
        return &sprite;
    };
    // The text plane lies in front; the block behind it sorts first, as a board's background does.
    block("Text", {0, 1, 0, 1}, 0, 3.0f)->size = {0.4f, 0.2f};
    SpriteRenderer* back = block("Block", {0, 0, 1, 1}, -10, 3.05f);
    Camera& camera = MainCamera();
    Pixels image = Frame();
    image.Save("sprites");
    EXPECT_EQ(image.At(image.width / 2, image.height / 2), glm::u8vec4(0, 255, 0, 255));
    // Ten pixels to the side is past the text's half width of 0.2 but still within the block's
    // 0.5.
    EXPECT_EQ(image.At(image.width / 2 + 10, image.height / 2), glm::u8vec4(0, 0, 255, 255));
    const Bounds bounds = back->WorldBounds();
    EXPECT_NEAR(bounds.max.x - bounds.min.x, 1.0f, 1e-5f);
    // Seen from behind it is still there.
    camera.GetTransform().SetPosition({0, 0, 6});
    camera.GetTransform().SetRotation(Math::Euler(0, 180, 0));
    image = Frame();
    // The block is now the nearer of the two, and the sample lies beside the text, so this checks
    // only that a sprite's back is drawn.
    EXPECT_EQ(image.At(image.width / 2 + 10, image.height / 2), glm::u8vec4(0, 0, 255, 255));
}

TEST_F(SceneRenderTest, ALineIsSeenEdgeOnFromAnySide) {
    Object& ray = Object::Create("Ray");
    auto& line = ray.AddComponent<LineRenderer>();
    line.SetPositions({{-1, 0, 4}, {1, 0, 4}});
    line.startWidth = line.endWidth = 0.1f;
    line.startColor = line.endColor = {0, 1, 1, 1};
    Camera& camera = MainCamera();
    Pixels image = Frame();
    image.Save("line_front");
    EXPECT_GT(image.At(image.width / 2, image.height / 2).g, 200);
    // From above, looking down on it, it is still a ribbon and not a sliver.
    camera.GetTransform().SetPosition({0, 3, 4});
    // A pitch of 90 degrees looks straight down. A ribbon fixed in the XY plane would be edge-on
    // from here, so it has to turn about its own axis toward the camera.
    camera.GetTransform().SetRotation(Math::Euler(90, 0, 0));
    image = Frame();
    image.Save("line_above");
    EXPECT_GT(image.At(image.width / 2, image.height / 2).g, 200);
    // Both end points have y = 0, so 0.04 is inside only if the bounds include the half width of
    // 0.05.
    EXPECT_TRUE(line.WorldBounds().Contains({0, 0.04f, 4}));
}

TEST_F(SceneRenderTest, TheWindowsStartCompilesTheShadersAndDrawsEachFrame) {
    // Takes out the fixture's renderer so that Start has to set up its own. The failed start that
    // follows must not get in the way of the good one.
    RenderSystem::Install(nullptr);
    EXPECT_THROW(RenderSystem::Start(ShaderFolder() / "nowhere"), std::runtime_error);
    FrameRenderer& started = RenderSystem::Start(ShaderFolder());
    EXPECT_EQ(RenderSystem::Current(), &started);
    MainCamera();
    Quad("Red", {0, 0, 3}, Unlit({1, 0, 0, 1}));
    Pixels image = Frame();
    EXPECT_EQ(image.At(image.width / 2, image.height / 2), glm::u8vec4(255, 0, 0, 255));
    RenderSystem::SetPaused(true);
    // The blue quad is nearer and would hide the red one; while paused, the screen keeps the last
    // picture drawn.
    Quad("Blue", {0, 0, 2}, Unlit({0, 0, 1, 1}));
    image = Frame();
    EXPECT_EQ(image.At(image.width / 2, image.height / 2), glm::u8vec4(255, 0, 0, 255))
        << "nothing drawn while paused";
    RenderSystem::SetPaused(false);
    image = Frame();
    EXPECT_EQ(image.At(image.width / 2, image.height / 2), glm::u8vec4(0, 0, 255, 255));
    RenderSystem::Stop();
    EXPECT_EQ(RenderSystem::Current(), nullptr);
}

}  // namespace
}  // namespace qz::engine::testing
