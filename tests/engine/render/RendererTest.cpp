/*
 * Draws small scenes off-screen and checks single pixels and the renderer's counters, from
 * orientation, draw order and views to lighting, shadows, skinning and kept static pictures. A
 * typical test fills a Frame, draws it, saves the picture for a person to look at, and projects a
 * world point through the view's matrices to find the pixel to compare. Many tests change the same
 * frame and draw it again. The order of those draws matters, because the renderer keeps shadow
 * maps and static pictures between frames and its statistics describe the latest one.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Billboard.h"
#include "engine/render/LineStrip.h"
#include "engine/render/QuadMesh.h"
#include "tests/engine/render/RenderFixture.h"

namespace qz::engine::testing {
namespace {

Mat4 At(const Vec3& position, float scale = 1.0f, const Quat& rotation = Math::Identity) {
    return Math::TRS(position, rotation, Vec3(scale));
}

// Compares all four channels, so the expected alpha has to be right too. The tolerance absorbs
// rounding in blending: half of 255 may come back as 127 or 128.
bool Near(glm::u8vec4 pixel, glm::u8vec4 expected, int tolerance = 3) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(pixel[i]) - int(expected[i])) > tolerance) return false;
    }
    return true;
}

using RendererTest = RenderTest;

TEST_F(RendererTest, PlusXIsRightPlusYIsUpAndClockwiseFacesTheCamera) {
    Mesh quad(QuadData());
    auto red = Unlit({1, 0, 0, 1}), green = Unlit({0, 1, 0, 1}), blue = Unlit({0, 0, 1, 1});
    Frame frame;
    frame.views.push_back(ScreenView());
    frame.items.push_back(Item(quad, *red, At({1.5f, 0, 5})));
    frame.items.push_back(Item(quad, *green, At({0, 1.2f, 5})));
    // Turned half a turn about y, this one shows its back and is culled.
    frame.items.push_back(Item(quad, *blue, At({-1.5f, 0, 5}, 1.0f, Math::Euler(0, 180, 0))));
    Pixels image = Draw(frame);
    image.Save("handedness");

    // Rows count from the bottom, so adding to cy moves up the picture.
    const int cx = image.width / 2, cy = image.height / 2;
    EXPECT_TRUE(Near(image.At(cx + 30, cy), {255, 0, 0, 255})) << "red quad at +x is on the right";
    EXPECT_TRUE(Near(image.At(cx, cy + 24), {0, 255, 0, 255})) << "green quad at +y is at the top";
    EXPECT_TRUE(Near(image.At(cx - 30, cy), {0, 0, 0, 255})) << "a back face is not drawn";

    // A mirrored object keeps its front face toward the camera.
    frame.items = {Item(quad, *blue, Math::TRS({-1.5f, 0, 5}, Math::Identity, {-1, 1, 1}))};
    // A scale of -1 in x reverses the winding of the triangles on screen. Culling by one fixed
    // winding would drop this quad, so a blue pixel shows that the renderer allows for mirrored
    // matrices.
    image = Draw(frame);
    EXPECT_TRUE(Near(image.At(cx - 30, cy), {0, 0, 255, 255}));
}

TEST_F(RendererTest, DepthQueuesAndSortOrderDecideWhatIsOnTop) {
    Mesh quad(QuadData(2.0f));
    auto nearBlue = Unlit({0, 0, 1, 1}), farRed = Unlit({1, 0, 0, 1});
    auto glass = Unlit({1, 1, 1, 0.5f});
    glass->blend = BlendMode::Alpha;
    glass->queue = RenderQueue::Transparent;
    // Without depth writes the glass tints what lies behind it but cannot hide anything drawn
    // later.
    glass->depthWrite = false;
    auto hud = Unlit({1, 1, 0, 1});
    hud->queue = RenderQueue::Overlay;
    auto hidden = Unlit({0, 1, 1, 1});
    hidden->queue = RenderQueue::Overlay;

    Frame frame;
    frame.views.push_back(ScreenView());
    // Given far-last, the nearer quad still wins; the glass lies over both.
    frame.items.push_back(Item(quad, *nearBlue, At({-0.5f, 0, 4})));
    frame.items.push_back(Item(quad, *farRed, At({0.5f, 0, 6})));
    frame.items.push_back(Item(quad, *glass, At({0, -1, 3})));
    // Interface behind the blue quad: hidden by depth, unless its depth test says "always" (8).
    frame.items.push_back(Item(quad, *hidden, At({-0.5f, 0.9f, 5}, 0.3f)));
    frame.items.push_back(Item(quad, *hud, At({-0.5f, -0.3f, 5}, 0.3f)));
    // The item points at the material, so a setting made after the push still takes effect in the
    // draw.
    hud->SetInt("GUIZTestMode", 8);
    Pixels image = Draw(frame);
    image.Save("depth_and_sort");

    // Projects a world point to its pixel. Dividing by w gives -1 to 1 across the screen, which is
    // then mapped to 0 to 1 and to pixels: an x of 0.25 becomes 0.625 * 160 = 100. The point must
    // be in front of the camera and on the screen, as nothing here checks it. The picture is
    // captured by reference, so the lambda reads whatever image holds at the time of the call.
    auto pixelOf = [&](const Vec3& world) {
        const Vec4 clip = frame.views[0].projection * frame.views[0].view * Vec4(world, 1);
        const Vec2 ndc = Vec2(clip) / clip.w;
        return image.At(int((ndc.x * 0.5f + 0.5f) * image.width), int((ndc.y * 0.5f + 0.5f) * image.height));
    };
    // The line of sight to this point meets z = 6 at (-0.3, 0.45), inside the red quad, so both
    // quads compete for the pixel. It passes above the glass, whose top edge is at y = 0.
    EXPECT_TRUE(Near(pixelOf({-0.2f, 0.3f, 4}), {0, 0, 255, 255})) << "near blue over far red";
    EXPECT_TRUE(Near(pixelOf({1.2f, 0.6f, 6}), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(pixelOf({-0.5f, 0.9f, 4}), {0, 0, 255, 255})) << "overlay behind geometry stays hidden";
    // Seen from the camera this point also lies behind the glass, since the line of sight crosses
    // z = 3 at (-0.3, -0.18). Yellow with no white mixed in shows that the overlay queue is drawn
    // after the transparent one.
    EXPECT_TRUE(Near(pixelOf({-0.5f, -0.3f, 5}), {255, 255, 0, 255})) << "depth test always draws over";
    // Glass at half alpha over blue: (0.5, 0.5, 1).
    EXPECT_TRUE(Near(pixelOf({-0.9f, -0.7f, 3}), {128, 128, 255, 255}, 4));

    // Transparent items are blended back to front, whatever order they came in.
    auto tintRed = Unlit({1, 0, 0, 0.5f}), tintGreen = Unlit({0, 1, 0, 0.5f});
    for (auto* m : {tintRed.get(), tintGreen.get()}) {
        m->blend = BlendMode::Alpha;
        m->queue = RenderQueue::Transparent;
        m->depthWrite = false;
    }
    // The nearer green is listed first on purpose: drawing in list order would end with red on top
    // and fail the check below.
    frame.items = {Item(quad, *tintGreen, At({0, 0, 3})), Item(quad, *tintRed, At({0, 0, 5}))};
    image = Draw(frame);
    // Red over black, then green over that: (0.25, 0.5, 0).
    EXPECT_TRUE(Near(image.At(image.width / 2, image.height / 2), {64, 128, 0, 255}, 4));
    // Here the sort order agrees with the distance, red first and green last, so the colour must
    // not change.
    frame.items[1].sortOrder = -1;
    frame.items[0].sortOrder = 1;
    image = Draw(frame);
    EXPECT_TRUE(Near(image.At(image.width / 2, image.height / 2), {64, 128, 0, 255}, 4))
        << "sort order first";
    // Now the sort order contradicts the distance. Green goes over black first, giving (0, 0.5,
    // 0), and the more distant red is blended over it, giving (0.5, 0.25, 0).
    frame.items[1].sortOrder = 1;
    frame.items[0].sortOrder = -1;
    image = Draw(frame);
    EXPECT_TRUE(Near(image.At(image.width / 2, image.height / 2), {128, 64, 0, 255}, 4))
        << "sort order beats distance";
}

TEST_F(RendererTest, AnItemForOneViewIsDrawnOnlyThereWhateverTheMasks) {
    Mesh quad(QuadData(2.0f));
    auto red = Unlit({1, 0, 0, 1}), green = Unlit({0, 1, 0, 1});
    Frame frame;
    frame.views.push_back(ScreenView());
    View second = ScreenView();
    // The second view covers the same screen, so clearing it would wipe out the red quad drawn by
    // the first.
    second.clear = ClearMode::None;
    second.layerMask = 0;  // sees no layer
    frame.views.push_back(second);
    frame.items.push_back(Item(quad, *red, At({-1, 0, 5})));
    DrawItem onlySecond = Item(quad, *green, At({1, 0, 5}));
    // An index into frame.views. It brings the item into the second view even though that view's
    // mask admits no layer.
    onlySecond.onlyInView = 1;
    frame.items.push_back(onlySecond);
    Pixels image = Draw(frame);
    EXPECT_TRUE(Near(image.At(image.width / 2 - 20, image.height / 2), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(image.At(image.width / 2 + 20, image.height / 2), {0, 255, 0, 255}));
    // Both masks are now 0, so red has no view left that sees its layer, while green reaches the
    // first view by its index alone.
    frame.items[1].onlyInView = 0;
    frame.views[0].layerMask = 0;  // the first view now draws only the green one
    image = Draw(frame);
    EXPECT_TRUE(Near(image.At(image.width / 2 - 20, image.height / 2), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(image.At(image.width / 2 + 20, image.height / 2), {0, 255, 0, 255}));
}

TEST_F(RendererTest, ARenderTextureIsDrawnIntoAndThenShownAndIsLostWithItsContext) {
    auto target = std::make_shared<RenderTexture>(64, 32, 16);
    Mesh quad(QuadData());
    auto red = Unlit({1, 0, 0, 1});
    auto shown = Unlit({1, 1, 1, 1});
    shown->SetMainTexture(target);

    Frame frame;
    View offscreen = ScreenView();
    offscreen.target = RenderTarget::ToTexture(target);
    // The view spans x from -2 to 2 and y from -1 to 1, which makes 16 texture pixels a unit.
    // Column 10 is then x = -1.375, inside the red quad that covers -2 to 0, and column 50 is x =
    // 1.125, where nothing is drawn.
    offscreen.projection = View::Orthographic(1.0f, 2.0f, 0.1f, 10.0f);
    offscreen.clearColor = {0, 0, 0, 0};
    // Bit 11 matches the layer given to the red quad, while the screen view sees layer 0 alone.
    // The split keeps the quad that shows the texture from being drawn into that same texture.
    offscreen.layerMask = 1u << 11;
    View screen = ScreenView();
    screen.layerMask = 1u;
    frame.views = {offscreen, screen};
    // The red quad covers the left half of the texture, only in the texture's layer.
    frame.items.push_back(Item(quad, *red, Math::TRS({-1, 0, 5}, Math::Identity, {2, 2, 1}), 11));
    frame.items.push_back(Item(quad, *shown, Math::TRS({0, 0, 4}, Math::Identity, {4, 2, 1}), 0));
    Pixels image = Draw(frame);
    image.Save("render_texture");
    Pixels texture{64, 32, target->ReadPixels()};
    texture.Save("render_texture_target");

    EXPECT_TRUE(Near(texture.At(10, 16), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(texture.At(50, 16), {0, 0, 0, 0})) << "transparent where nothing was drawn";
    EXPECT_TRUE(Near(image.At(image.width / 2 - 20, image.height / 2), {255, 0, 0, 255}));
    // The screen itself was cleared to alpha 1. Alpha 0 here means that the quad was drawn and
    // replaced the background with the empty half of the texture.
    EXPECT_TRUE(Near(image.At(image.width / 2 + 20, image.height / 2), {0, 0, 0, 0})) << "and transparent";
    EXPECT_TRUE(target->IsCreated());

    // Released in the same order as TearDown, because the renderer refers to the shaders. The
    // target stays alive through its own pointer and outlives the context that held its texture.
    renderer.reset();
    shaders.reset();
    context.reset();
    EXPECT_FALSE(target->IsCreated());
    // Just the context comes back; renderer and shaders stay null, so nothing can be drawn from
    // here on. TearDown later closes this context as usual.
    context = std::make_unique<HeadlessContext>(screenSize);
    EXPECT_FALSE(target->IsCreated()) << "a new context has none of the old one's textures";
    target->Create();
    EXPECT_TRUE(target->IsCreated());
}

TEST_F(RendererTest, RenderScaleSoftensTheSceneButNotTheOverlay) {
    // Stripes one pixel wide: drawn at half size and stretched they blur into grey.
    std::vector<uint8_t> stripes;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 160; ++x) {
            const uint8_t v = x % 2 ? 255 : 0;
            stripes.insert(stripes.end(), {v, v, v, 255});
        }
    }
    auto picture = Texture::FromPixels(160, 90, TextureFormat::RGBA8, stripes);
    // Point sampling gives each pixel one whole stripe at full size; a smoothing filter could mix
    // neighbours and blur the comparison.
    picture->filter = FilterMode::Point;
    MeshData screenQuad;
    QuadMesh::AddRect(screenQuad, {-1, -1}, {1, 1}, {0, 0, 1, 1}, Vec4(1));
    QuadMesh::Finish(screenQuad);
    Mesh quad(screenQuad);
    auto scene = Unlit({1, 1, 1, 1});
    scene->SetMainTexture(picture);
    // Copied after the picture is set, so the overlay carries the same stripes and the two halves
    // of the screen differ in queue and depth test alone.
    auto overlay = scene->Copy();
    overlay->queue = RenderQueue::Overlay;
    overlay->depthTest = CompareFunction::Always;

    View view;
    view.followsRenderScale = true;  // identity matrices: the quads fill clip space
    Frame frame;
    frame.views = {view};
    frame.items.push_back(Item(quad, *scene, Math::TRS({0, 0, 0.5f}, Math::Identity, {1, 1, 1})));
    // Half the height, moved up by 0.5, covers clip y from 0 to 1: the upper half of the screen,
    // rows 45 to 89. Row 70 therefore probes the overlay and row 20 the scene.
    frame.items.push_back(Item(quad, *overlay, Math::TRS({0, 0.5f, 0.2f}, Math::Identity, {1, 0.5f, 1})));

    // The spread between the brightest and darkest red value in a row. Sharp stripes give nearly
    // 255 and evenly blurred ones nearly 0. Columns 40 to 119 keep clear of the screen's sides.
    auto contrast = [](const Pixels& image, int y) {
        int lowest = 255, highest = 0;
        for (int x = 40; x < 120; ++x) {
            lowest = std::min<int>(lowest, image.At(x, y).r);
            highest = std::max<int>(highest, image.At(x, y).r);
        }
        return highest - lowest;
    };
    Pixels full = Draw(frame);
    EXPECT_GT(contrast(full, 20), 250);
    renderer->SetRenderScale(0.5f);
    Pixels half = Draw(frame);
    half.Save("render_scale_half");
    EXPECT_LT(contrast(half, 20), 100) << "the 3D part is drawn at half size";
    EXPECT_GT(contrast(half, 70), 250) << "the overlay keeps every pixel";
    EXPECT_EQ(renderer->RenderScale(), 0.5f);
    // A scale below the lower limit is raised to 0.1 rather than refused.
    renderer->SetRenderScale(0.01f);
    EXPECT_EQ(renderer->RenderScale(), 0.1f);
}

TEST_F(RendererTest, EveryShaderCompilesAndPrecompilingKeepsThem) {
    // A little at a time: with no time to spare, one program a step.
    renderer->QueuePrecompile();
    // The step returns how many programs are still waiting. One was compiled by this very call, so
    // adding 1 restores the total: with 12 queued it returns 11, and the next step returns 10,
    // which is total - 2.
    const int total = renderer->PrecompileStep(0.0) + 1;
    EXPECT_EQ(shaders->CompiledCount(), 1u);
    EXPECT_EQ(renderer->PrecompileStep(0.0), total - 2);
    // Finishes what the two steps left over. The result counts the programs they compiled as well,
    // hence the full total.
    const int compiled = renderer->Precompile();
    EXPECT_EQ(compiled, total);
    EXPECT_GE(compiled, 12);
    EXPECT_EQ(static_cast<size_t>(compiled), shaders->CompiledCount());
    EXPECT_EQ(renderer->PrecompileStep(5.0), 0);
    // A broken material shader is reported once and its items are left out; the frame goes on.
    std::vector<std::string> lines;
    // The listener writes into the local vector by reference, so it must be removed before that
    // vector goes out of scope.
    int listener = Log::AddListener([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) lines.emplace_back(text);
    });
    Log::SetConsole(false);
    Mesh quad(QuadData());
    auto broken = Material::Create("no_such_shader");
    auto red = Unlit({1, 0, 0, 1});
    Frame frame;
    frame.views.push_back(ScreenView());
    // The broken item is the nearer one and covers the same pixel, so red at the centre shows that
    // it left neither colour nor depth behind.
    frame.items = {Item(quad, *broken, At({0, 0, 3})), Item(quad, *red, At({0, 0, 4}))};
    Pixels image = Draw(frame);
    // The second draw meets the same broken shader again; the count of one error line below shows
    // that it is not reported a second time.
    Draw(frame);
    // Undone ahead of the ASSERT, which leaves the test at once when it fails and would skip this
    // clean-up, so that later tests neither log into a dead vector nor stay silent.
    Log::RemoveListener(listener);
    Log::SetConsole(true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no_such_shader.vert"), std::string::npos) << lines[0];
    EXPECT_TRUE(Near(image.At(image.width / 2, image.height / 2), {255, 0, 0, 255}));
}

}  // namespace
}  // namespace qz::engine::testing

namespace qz::engine::testing {
namespace {

// A floor 10 units square at y = 0, seen from (0, 3, -3) at 45 degrees downward, so the middle of
// the picture looks at the origin. Tests rely on the floor being items[0] and the camera views[0],
// and add their own lights and boxes after them. Ambient light starts at zero, so brightness on
// the floor comes from the lights a test sets.
class LightingTest : public RenderTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, which creates the context at this size.
        screenSize = {240, 160};
        RenderTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself when there is no context.
        if (!context) return;
        floorMaterial = Material::Create("lit");
        floorMaterial->SetColor({0.8f, 0.8f, 0.8f, 1});
        floorMaterial->SetFloat("_Specular", 0.0f);
        frame.views.push_back(ScreenView({0, 3, -3}, Math::Euler(45, 0, 0), 60));
        frame.ambient = Vec3(0.0f);
        // The quad's front faces -z; a quarter turn about x points it up, toward the camera.
        // Unturned it would stand on edge instead of lying flat.
        frame.items.push_back(
            Item(floor, *floorMaterial, Math::TRS({0, 0, 0}, Math::Euler(90, 0, 0), {10, 10, 1})));
    }

    // Finds a floor point in the picture through the fixture's own camera, so the picture must
    // come from the current frame. A box standing between camera and point would be read in its
    // place.
    glm::u8vec4 Floor(const Pixels& image, const Vec3& world) const {
        const Vec4 clip = frame.views[0].projection * frame.views[0].view * Vec4(world, 1);
        const Vec2 ndc = Vec2(clip) / clip.w;
        return image.At(int((ndc.x * 0.5f + 0.5f) * image.width), int((ndc.y * 0.5f + 0.5f) * image.height));
    }

    // Both meshes are built with the fixture, before SetUp opens a context, and destroyed after
    // TearDown has closed it, so neither their construction nor their destruction may depend on a
    // live one.
    Mesh floor{QuadData()};
    Mesh box{BoxData({0.25f, 0.25f, 0.25f})};
    std::shared_ptr<Material> floorMaterial;
    Frame frame;
};

TEST_F(LightingTest, PointLightsFadeWithDistanceAndSpotLightsStopAtTheirCone) {
    LightItem point;
    point.position = {0, 0.5f, -1};
    point.range = 2.0f;
    point.color = Vec3(3.0f);
    frame.lights = {point};
    Pixels image = Draw(frame);
    image.Save("point_light");
    // The light hangs 0.5 above this point. The next probe is about 0.94 away from it, and the
    // last one about 3.57, well past the range of 2.
    EXPECT_GT(Floor(image, {0, 0, -1}).r, 150);
    EXPECT_GT(Floor(image, {0, 0, -1}).r, Floor(image, {0.8f, 0, -1}).r + 20) << "dimmer further away";
    EXPECT_LT(Floor(image, {2.5f, 0, 1.5f}).r, 3) << "nothing beyond its range";

    LightItem spot;
    spot.type = LightType::Spot;
    spot.position = {0, 2, 0};
    spot.direction = {0, -1, 0};
    // The full opening angle: 30 degrees to each side, which from a height of 2 lights a circle of
    // radius 2 * tan(30) = 1.15 on the floor. The probe at 0.3 is well inside, and the one at 2.0
    // lies 45 degrees off the axis.
    spot.spotAngle = 60.0f;
    spot.innerSpotAngle = 50.0f;
    spot.range = 6.0f;
    spot.color = Vec3(8.0f);
    frame.lights = {spot};
    image = Draw(frame);
    image.Save("spot_light");
    EXPECT_GT(Floor(image, {0.3f, 0, 0}).r, 100);
    EXPECT_LT(Floor(image, {2.0f, 0, 0}).r, 3) << "outside the cone";
}

TEST_F(LightingTest, OneShadowIsDrawnOnlyWhenSomethingMovesAndQualityOneHasNone) {
    auto boxMaterial = Material::Create("lit");
    frame.items.push_back(Item(box, *boxMaterial, Math::TRS({0, 0.6f, 0}, Math::Identity, Vec3(1))));
    LightItem sun;
    sun.type = LightType::Directional;
    // The light moves one unit to +x for each unit it falls. The box spans heights 0.35 to 0.85
    // and x from -0.25 to 0.25, so its shadow on the floor runs from x = 0.1 to 1.1. The probe at
    // 0.65 is well within it, and the one at -0.8 is on the lit side.
    sun.direction = Math::Normalized(Vec3(1, -1, 0));
    sun.color = Vec3(1.5f);
    sun.shadows = true;
    frame.lights = {sun};
    frame.ambient = Vec3(0.1f);
    Pixels image = Draw(frame);
    image.Save("shadow");
    // Read before the next render, which replaces the statistics.
    EXPECT_TRUE(renderer->Stats().shadowMapDrawn);
    const auto shaded = Floor(image, {0.65f, 0, 0}), lit = Floor(image, {-0.8f, 0, 0});
    EXPECT_LT(shaded.r + 60, lit.r) << "the box's shadow falls away from the light";

    renderer->Render(frame);
    EXPECT_FALSE(renderer->Stats().shadowMapDrawn) << "nothing moved: the map is kept";
    frame.items[1].world = Math::TRS({0.1f, 0.6f, 0}, Math::Identity, Vec3(1));
    renderer->Render(frame);
    EXPECT_TRUE(renderer->Stats().shadowMapDrawn);

    renderer->SetQualityLevel(1);
    image = Draw(frame);
    EXPECT_FALSE(renderer->Stats().shadowMapDrawn);
    // With the box moved by 0.1 its shadow would run from 0.2 to 1.2 and cover this point.
    // Brightness close to the lit value means that the shadow is gone, not merely shifted.
    EXPECT_NEAR(Floor(image, {0.75f, 0, 0}).r, lit.r, 12) << "no shadows at quality 1";
}

TEST_F(LightingTest, StaticCastersKeepTheirShadowWhileOnlyTheMovingOnesAreDrawnAgain) {
    auto boxMaterial = Material::Create("lit");
    frame.items[0].isStatic = true;  // the floor
    DrawItem still = Item(box, *boxMaterial, Math::TRS({-0.9f, 0.6f, 0}, Math::Identity, Vec3(1)));
    still.isStatic = true;
    frame.items.push_back(still);
    frame.items.push_back(Item(box, *boxMaterial, Math::TRS({0.9f, 0.6f, 0}, Math::Identity, Vec3(1))));
    LightItem spot;
    spot.type = LightType::Spot;
    spot.position = {0, 4, 0};
    spot.direction = {0, -1, 0};
    spot.spotAngle = 90.0f;
    spot.innerSpotAngle = 80.0f;
    spot.range = 10.0f;
    spot.color = Vec3(12.0f);
    spot.shadows = true;
    frame.lights = {spot};
    frame.ambient = Vec3(0.1f);
    // A box has six faces of two triangles, 12 in all, and the floor has 2. The first shadow map
    // therefore counts 2 * 12 + 2 = 26, and one with just the moving box drawn again counts 12.
    const uint64_t boxTriangles = box.Data().TriangleCount();

    Pixels image = Draw(frame);
    const RenderStats first = renderer->Stats();
    EXPECT_TRUE(first.shadowMapDrawn);
    EXPECT_EQ(first.shadowTriangles, 2 * boxTriangles + floor.Data().TriangleCount());
    // A floor point that neither box shades, used as the reference for all the comparisons below,
    // including those after the boxes have moved.
    const auto lit = Floor(image, {0, 0, -1.2f});
    EXPECT_LT(Floor(image, {-1.1f, 0, 0}).r + 40, lit.r) << "under the still box";
    EXPECT_LT(Floor(image, {1.1f, 0, 0}).r + 40, lit.r) << "under the moving box";

    // Only the moving box is drawn again, over a copy of what stands still.
    frame.items[2].world = Math::TRS({0.9f, 0.6f, 0.5f}, Math::Identity, Vec3(1));
    image = Draw(frame);
    EXPECT_TRUE(renderer->Stats().shadowMapDrawn);
    EXPECT_EQ(renderer->Stats().shadowTriangles, boxTriangles);
    EXPECT_LT(Floor(image, {-1.1f, 0, 0}).r + 40, lit.r) << "the still box's shadow stays";
    EXPECT_LT(Floor(image, {1.1f, 0, 0.5f}).r + 40, lit.r) << "the moving box's shadow follows it";
    EXPECT_GT(Floor(image, {1.1f, 0, -0.5f}).r + 40, lit.r) << "and is gone from where it was";

    // A static caster that moves after all draws the still part again.
    frame.items[1].world = Math::TRS({-0.9f, 0.6f, 0.5f}, Math::Identity, Vec3(1));
    image = Draw(frame);
    // All 26 triangles again: the kept part is rebuilt with the floor and the still box, and the
    // moving box goes on top although it has not moved since the last draw.
    EXPECT_EQ(renderer->Stats().shadowTriangles, 2 * boxTriangles + floor.Data().TriangleCount());
    EXPECT_LT(Floor(image, {-1.1f, 0, 0.5f}).r + 40, lit.r);
    EXPECT_GT(Floor(image, {-1.1f, 0, -0.5f}).r + 40, lit.r);
}

TEST_F(LightingTest, SkinnedVerticesFollowTheirBonesAndBakedLightDarkens) {
    MeshData skinned = QuadData();
    skinned.colors = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    skinned.skin.resize(4);
    skinned.skin[1].bones = {1, 0, 0, 0};  // the top two corners hang on bone 1
    skinned.skin[2].bones = {1, 0, 0, 0};
    skinned.boneNames = {"root", "tip"};
    // Identity bind poses leave the vertices where they are before the bones act, so the palette
    // matrices are the whole movement.
    skinned.inverseBindPoses = {Mat4(1), Mat4(1)};
    Mesh mesh(skinned);
    auto red = Unlit({1, 0, 0, 1});
    const std::array<Mat4, 2> palette = {Mat4(1), Math::TRS({1, 0, 0}, Math::Identity, Vec3(1))};
    Frame skin;
    skin.views.push_back(ScreenView());
    DrawItem item = Item(mesh, *red, At({0, 0, 3}));
    item.bones = palette;
    // Item took the bounds from the mesh in its resting shape. Bone 1 carries the top edge one
    // unit to the right, so the box is widened to match; otherwise culling could judge the item by
    // a space it has left.
    item.bounds.max.x += 1;
    skin.items.push_back(item);
    Pixels image = Draw(skin);
    image.Save("skinned");
    auto pixelOf = [&](const Vec3& world) {
        const Vec4 clip = skin.views[0].projection * skin.views[0].view * Vec4(world, 1);
        const Vec2 ndc = Vec2(clip) / clip.w;
        return image.At(int((ndc.x * 0.5f + 0.5f) * image.width), int((ndc.y * 0.5f + 0.5f) * image.height));
    };
    // The top edge now runs from x = 0.5 to 1.5 while the bottom one stays at -0.5 to 0.5. At y =
    // 0.4 the leaning quad covers x from 0.4 to 1.4, which takes in 1.2 and leaves out -0.4.
    EXPECT_EQ(pixelOf({1.2f, 0.4f, 3}).r, 255) << "the top edge moved right with its bone";
    EXPECT_EQ(pixelOf({-0.4f, 0.4f, 3}).r, 0) << "and left the top left corner";
    EXPECT_EQ(pixelOf({-0.4f, -0.4f, 3}).r, 255) << "the bottom stayed";

    // Baked light in the vertex alpha scales the ambient light.
    MeshData dark = QuadData();
    dark.colors.assign(4, Vec4(1, 1, 1, 0.25f));
    Mesh darkMesh(dark);
    auto lit = Material::Create("lit");
    Frame ambient;
    ambient.views.push_back(ScreenView());
    ambient.ambient = Vec3(1.0f);
    // Both quads share one material and the same ambient light. They differ in vertex alpha, 1
    // against 0.25, so the darker one must owe its shade to the baked value.
    ambient.items = {Item(mesh, *lit, At({-0.6f, 0, 3})), Item(darkMesh, *lit, At({0.6f, 0, 3}))};
    ambient.items[0].bones = palette;
    image = Draw(ambient);
    image.Save("baked_light");
    // Probed below the centre line, because the skinned quad leans to the right and its upper part
    // moves away from this column.
    const int full = image.At(image.width / 2 - 25, image.height / 2 - 10).r;
    const int baked = image.At(image.width / 2 + 25, image.height / 2 - 10).r;
    EXPECT_GT(full, baked + 60) << full << " vs " << baked;
}

}  // namespace
}  // namespace qz::engine::testing

namespace qz::engine::testing {
namespace {

TEST_F(RendererTest, AKeptStaticPictureMatchesAFreshOneAndFollowsChanges) {
    renderer->SetQualityLevel(1);  // no supersampling: the kept picture must equal a fresh one exactly
    Mesh quad(QuadData(2.0f));
    auto wall = Unlit({1, 0, 0, 1}), piece = Unlit({0, 1, 0, 1});
    Frame frame;
    frame.views.push_back(ScreenView());
    frame.views[0].cacheStatic = true;
    frame.items.push_back(Item(quad, *wall, At({0, 0, 4})));
    frame.items[0].isStatic = true;
    // Half behind the wall, half beside it: the kept depth must hide the part behind.
    frame.items.push_back(Item(quad, *piece, At({1.5f, 0.5f, 5})));

    Pixels first = Draw(frame);
    EXPECT_EQ(renderer->Stats().staticCacheDrawn, 1);
    // The unchanged frame reuses the kept picture. Comparing every byte with the first draw also
    // shows that drawing over kept colour and depth loses nothing.
    Pixels second = Draw(frame);
    EXPECT_EQ(renderer->Stats().staticCacheDrawn, 0);
    EXPECT_EQ(renderer->Stats().staticCacheUsed, 1);
    EXPECT_EQ(first.rgba, second.rgba);
    frame.views[0].cacheStatic = false;
    // With keeping switched off the whole scene is drawn afresh, which tests the kept picture
    // against an independent result and not just against itself.
    EXPECT_EQ(Draw(frame).rgba, second.rgba) << "the same as drawing everything";
    frame.views[0].cacheStatic = true;
    second.Save("static_cache");

    auto pixelOf = [&](const Pixels& image, const Vec3& world) {
        const Vec4 clip = frame.views[0].projection * frame.views[0].view * Vec4(world, 1);
        const Vec2 ndc = Vec2(clip) / clip.w;
        return image.At(int((ndc.x * 0.5f + 0.5f) * image.width), int((ndc.y * 0.5f + 0.5f) * image.height));
    };
    // At z = 5 this line of sight passes (0.625, 0.25), inside the green piece. Red here depends
    // on the wall's kept depth, as the piece is drawn after the kept picture is in place.
    EXPECT_EQ(pixelOf(second, {0.5f, 0.2f, 4}), glm::u8vec4(255, 0, 0, 255)) << "the wall hides the piece";
    EXPECT_EQ(pixelOf(second, {1.5f, 1.3f, 5}), glm::u8vec4(0, 255, 0, 255));

    // Moving what is not static draws it anew over the kept picture.
    frame.items[1].world = At({-1.5f, 0.5f, 5});
    // The item keeps its bounds separately from its matrix, so both are updated; stale bounds
    // would describe the old place.
    frame.items[1].bounds = quad.LocalBounds().Transformed(frame.items[1].world);
    Pixels moved = Draw(frame);
    EXPECT_EQ(renderer->Stats().staticCacheDrawn, 0);
    // The piece's old place is black again, so the kept picture never contained the moving item.
    EXPECT_EQ(pixelOf(moved, {1.5f, 1.3f, 5}), glm::u8vec4(0, 0, 0, 255));
    EXPECT_EQ(pixelOf(moved, {-1.5f, 1.3f, 5}), glm::u8vec4(0, 255, 0, 255));

    // A change to a static material draws the kept picture again.
    wall->SetColor({0, 0, 1, 1});
    Pixels recoloured = Draw(frame);
    EXPECT_EQ(renderer->Stats().staticCacheDrawn, 1);
    EXPECT_EQ(pixelOf(recoloured, {0.5f, 0.2f, 4}), glm::u8vec4(0, 0, 255, 255));

    // A camera that keeps moving stops keeping the picture.
    for (int i = 0; i < 4; ++i) {
        // Adding 1 to i makes even the first step differ from the camera at the origin, so all
        // four renders see a new view.
        frame.views[0].view = View::LookFrom({0.01f * (i + 1), 0, 0}, Math::Identity);
        renderer->Render(frame);
    }
    EXPECT_EQ(renderer->Stats().staticCacheUsed, 0);
}

TEST_F(RendererTest, AKeptStaticPictureIsSupersampledAboveQualityOne) {
    Mesh quad(QuadData(2.0f));
    auto wall = Unlit({1, 1, 1, 1});
    Frame frame;
    frame.views.push_back(ScreenView());
    frame.views[0].cacheStatic = true;
    // The turn of 20 degrees makes the edges cut across pixels; upright edges could line up with
    // the pixel grid and show no difference between the quality levels.
    frame.items.push_back(Item(quad, *wall, Math::TRS({0, 0, 5}, Math::Euler(0, 0, 20), Vec3(1))));
    frame.items[0].isStatic = true;
    // Counts pixels that are neither nearly black nor nearly white. In a white shape on black
    // those are the partly covered ones along its edges.
    auto greys = [](const Pixels& image) {
        int count = 0;
        for (size_t i = 0; i < image.rgba.size(); i += 4) count += image.rgba[i] > 20 && image.rgba[i] < 235;
        return count;
    };
    renderer->SetQualityLevel(1);
    const Pixels hard = Draw(frame);
    EXPECT_EQ(greys(hard), 0) << "one sample a pixel: every pixel is in or out";
    renderer->SetQualityLevel(2);
    // Drawn at once at its own size, then the larger picture a band a frame: the smooth one shows once
    // it is whole, and stays.
    for (int band = 0; band < FrameRenderer::KeptBands; ++band)
        EXPECT_EQ(Draw(frame).rgba, hard.rgba) << "band " << band;
    // The draw right after the last band is the first to show the finished larger picture.
    Pixels smooth = Draw(frame);
    smooth.Save("static_supersampled");
    EXPECT_GT(greys(smooth), 40) << "the slanted edges are smoothed";
    EXPECT_EQ(Draw(frame).rgba, smooth.rgba);
    // Moved and put back, it is drawn again to the same pixels.
    frame.items[0].world = Math::TRS({0, 0, 5.001f}, Math::Euler(0, 0, 20), Vec3(1));
    for (int i = 0; i <= FrameRenderer::KeptBands; ++i) Draw(frame);
    frame.items[0].world = Math::TRS({0, 0, 5}, Math::Euler(0, 0, 20), Vec3(1));
    for (int i = 0; i <= FrameRenderer::KeptBands; ++i) Draw(frame);
    EXPECT_EQ(Draw(frame).rgba, smooth.rgba);
}

}  // namespace
}  // namespace qz::engine::testing
