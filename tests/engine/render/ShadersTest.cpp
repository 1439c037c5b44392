/*
 * Checks what the text, LED, interface and bloom shaders paint, along with culling counts, GPU
 * timing, drawing into a texture owned elsewhere, and PNG loading. For the shader tests, Picture
 * stretches one material over a texture of known size and reads it back, so each probe position
 * can be worked out from the shader's settings. Rows count from the bottom throughout. The PNG
 * test uses no fixture and so runs without an OpenGL context of its own.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/QuadMesh.h"
#include "tests/engine/render/RenderFixture.h"

namespace qz::engine::testing {
namespace {

// Draws one material over the whole of a square texture and reads it back.
class ShaderPictureTest : public RenderTest {
protected:
    // Draws one quad from -1 to 1 under identity matrices, so it covers the whole target whatever
    // its size. Target, mesh and frame are new in each call, so one picture leaves nothing in the
    // next, while the material is the caller's and may be changed between calls. Bloom and time
    // reach the shaders through the view and the frame.
    Pixels Picture(const Material& material, IVec2 size = {128, 128}, bool bloom = false, float time = 0) {
        auto target = std::make_shared<RenderTexture>(size.x, size.y, 16);
        MeshData data;
        QuadMesh::AddRect(data, {-1, -1}, {1, 1}, {0, 0, 1, 1}, Vec4(1));
        QuadMesh::Finish(data);
        Mesh mesh(data);
        Frame frame;
        View view;  // identity matrices: the quad fills the view
        view.target = RenderTarget::ToTexture(target);
        view.clearColor = {0, 0, 0, 1};
        view.bloom = bloom;
        frame.views = {view};
        frame.time = time;
        frame.items = {Item(mesh, material, Math::TRS({0, 0, 0.5f}, Math::Identity, Vec3(1)))};
        renderer->Render(frame);
        return {size.x, size.y, target->ReadPixels()};
    }
};

// A round glyph's distance field: 0.5 on a circle of 16 texels, falling by 0.5 over 16 texels.
std::shared_ptr<Texture> RoundGlyph() {
    std::vector<uint8_t> field(64 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Measured from the centre of each texel to the middle of the field. At a distance of
            // 16 the value is 0.5, stored as 127; at 24 it is 0.25, stored as 63. In the corners
            // it would fall below 0, so it is clamped before the cast, which is undefined for
            // negative floats that do not fit.
            const float d = glm::length(Vec2(x + 0.5f, y + 0.5f) - Vec2(32));
            field[y * 64 + x] = uint8_t(std::clamp(0.5f + (16.0f - d) / 32.0f, 0.0f, 1.0f) * 255.0f);
        }
    }
    return Texture::FromPixels(64, 64, TextureFormat::R8, field);
}

TEST_F(ShaderPictureTest, DistanceFieldTextHasAFaceAnOutlineAndAShiftedUnderlay) {
    auto text = Material::Create("text_sdf");
    auto glyph = RoundGlyph();
    // Samples shifted past the border, as for the underlay, repeat the edge instead of wrapping
    // round to the far side of the glyph.
    glyph->wrap = WrapMode::Clamp;
    text->SetMainTexture(glyph);
    text->blend = BlendMode::Alpha;
    text->SetColor("_FaceColor", {1, 1, 1, 1});
    text->SetColor("_OutlineColor", {1, 0, 0, 1});
    text->SetFloat("_OutlineWidth", 0.5f);  // out to 0.25: 8 texels past the face
    text->SetColor("_UnderlayColor", {0, 0, 1, 1});
    text->SetVector("_UnderlayOffset", {0.2f, 0, 0, 0});
    Pixels image = Picture(*text);
    image.Save("text_sdf");
    // 2 pixels a texel: the face ends at 32 pixels from the centre, the outline at 48.
    EXPECT_EQ(image.At(64, 64), glm::u8vec4(255, 255, 255, 255));
    // 40 pixels is between the face's edge at 32 and the outline's at 48. The probes at 56 lie
    // past both, so any colour there comes from the underlay.
    EXPECT_EQ(image.At(64 + 40, 64), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(image.At(64 - 40, 64), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(image.At(64 - 56, 64).b, 0) << "the underlay lies to the right only";
    EXPECT_GT(image.At(64 + 56, 64).b, 200);
    EXPECT_EQ(image.At(64, 64 + 56).r, 0);

    // Bold grows the face; the depth test is the interface's setting.
    text->SetFloat("_FaceDilate", 1.0f);
    // Made fully transparent, so that the second picture shows the face and outline alone.
    text->SetColor("_UnderlayColor", {0, 0, 0, 0});
    image = Picture(*text);
    EXPECT_EQ(image.At(64 + 40, 64), glm::u8vec4(255, 255, 255, 255));
}

TEST_F(ShaderPictureTest, LedBoardsShowTheirContentAsDotsAndScroll) {
    // Four dots by two: the second dot of the top row is lit red.
    std::vector<uint8_t> content(8 * 4 * 4, 0);
    for (int y = 2; y < 4; ++y) {  // rows from the bottom: 2 and 3 are the top dot row
        for (int x = 2; x < 4; ++x) {
            // Each dot is 2 by 2 texels, four bytes a texel. Columns 2 and 3 are the second dot;
            // every other texel stays zero.
            uint8_t* p = &content[(y * 8 + x) * 4];
            p[0] = 255;
            p[3] = 255;
        }
    }
    auto texture = Texture::FromPixels(8, 4, TextureFormat::RGBA8, content);
    texture->filter = FilterMode::Point;
    auto led = Material::Create("led");
    led->SetMainTexture(texture);
    led->SetVector("_Grid", {4, 2, 4, 2});
    Pixels image = Picture(*led, {128, 64});
    image.Save("led");
    // At 128 by 64 a dot is 32 pixels wide, so the second dot of the top row has its centre at
    // (48, 48). Row 33, probed below, is at the dot's lower rim.
    EXPECT_GT(image.At(48, 48).r, 250) << "dot (1, 0) lit";
    EXPECT_LT(image.At(16, 48).r, 40) << "dot (0, 0) dark";
    EXPECT_LT(image.At(48, 48 - 15).r, 10) << "between the dots";

    led->SetVector("_Scroll", {1, 4, 0, 0});  // a dot a second
    // The time of 1 second does the moving; at time 0 the scroll would have no visible effect yet.
    image = Picture(*led, {128, 64}, false, 1.0f);
    EXPECT_GT(image.At(16, 48).r, 250) << "moved one dot to the left after a second";
    EXPECT_LT(image.At(48, 48).r, 40);
}

TEST_F(ShaderPictureTest, InterfacePanelsRoundTheirCornersDrawAnOutlineAndClip) {
    auto panel = Material::Create("ui");
    panel->blend = BlendMode::Alpha;
    panel->SetColor({1, 1, 1, 1});
    // Half sizes: at 64 pixels a unit the panel reaches 51.2 pixels sideways and 38.4 up and down
    // from the centre.
    panel->SetVector("_Rect", {0, 0, 0.8f, 0.6f});  // the quad spans -1..1; the panel is smaller
    // A corner radius of 0.3 is 19.2 pixels and an outline of 0.1 is 6.4. On the right side the
    // outline thus fills 44.8 to 51.2 pixels from the centre, which takes in the probe at 48.
    panel->SetVector("_Corner", {0.3f, 0.1f, 0, 0});
    panel->SetColor("_OutlineColor", {1, 0, 0, 1});
    Pixels image = Picture(*panel);
    image.Save("ui_rounded");
    // Clip space -1..1 over 128 pixels: 64 pixels a unit.
    EXPECT_EQ(image.At(64, 64), glm::u8vec4(255, 255, 255, 255));
    EXPECT_EQ(image.At(64 + 48, 64), glm::u8vec4(255, 0, 0, 255)) << "the outline inside the edge";
    EXPECT_EQ(image.At(64 + 60, 64), glm::u8vec4(0, 0, 0, 255)) << "outside the panel";
    // The corner's arc is centred at (32, 19.2) from the middle. This probe is 24.6 pixels from
    // there, beyond the radius of 19.2. The next one is 14.7 away, inside the outline's band from
    // 12.8 to 19.2.
    EXPECT_EQ(image.At(64 + 50, 64 + 36), glm::u8vec4(0, 0, 0, 255)) << "the corner is cut round";
    EXPECT_EQ(image.At(64 + 42, 64 + 30), glm::u8vec4(255, 0, 0, 255)) << "but its outline bends round it";

    // Keeps x from -1 to 0, so the probe 20 pixels right of the centre falls outside and the one
    // 20 pixels left stays.
    panel->SetVector("_ClipRect", {-1, -1, 0, 1});
    image = Picture(*panel);
    EXPECT_EQ(image.At(64 + 20, 64), glm::u8vec4(0, 0, 0, 255)) << "clipped to the left half";
    EXPECT_EQ(image.At(64 - 20, 64), glm::u8vec4(255, 255, 255, 255));
}

TEST_F(ShaderPictureTest, BloomSpreadsLightOnlyWhenAViewAsksForIt) {
    std::vector<uint8_t> spot(32 * 32 * 4, 0);
    for (int y = 14; y < 18; ++y) {
        // Four texels square at 4 pixels a texel: the bright square covers pixels 56 to 71, and
        // the probe at row 74 is just above it.
        for (int x = 14; x < 18; ++x) std::fill_n(&spot[(y * 32 + x) * 4], 4, uint8_t(255));
    }
    auto picture = Texture::FromPixels(32, 32, TextureFormat::RGBA8, spot);
    picture->filter = FilterMode::Point;
    auto glow = Material::Create("unlit");
    glow->SetMainTexture(picture);
    Pixels plain = Picture(*glow);
    Pixels bloomed = Picture(*glow, {128, 128}, true);
    bloomed.Save("bloom");
    EXPECT_EQ(plain.At(64, 64 + 10).r, 0);
    EXPECT_GT(bloomed.At(64, 64 + 10).r, 20) << "light bleeds past the bright square";
    EXPECT_EQ(bloomed.At(64, 64).r, 255);
}

TEST_F(ShaderPictureTest, CullingTimingAndExternalTargets) {
    Mesh quad(QuadData());
    auto red = Unlit({1, 0, 0, 1});
    Frame frame;
    frame.views.push_back(ScreenView());
    frame.items = {Item(quad, *red, Math::TRS({0, 0, 3}, Math::Identity, Vec3(1))),
                   Item(quad, *red, Math::TRS({0, 0, -3}, Math::Identity, Vec3(1)))};
    // Several frames are rendered and then waited for, so that GPU timings, which arrive later
    // than the frames they measure, have a result to report.
    for (int i = 0; i < 8; ++i) renderer->Render(frame);
    ReadScreen();  // waits for the frames to finish
    renderer->Render(frame);
    // The statistics cover the last render alone: one quad culled, one drawn with its two
    // triangles.
    EXPECT_EQ(renderer->Stats().culled, 1) << "the quad behind the camera";
    EXPECT_EQ(renderer->Stats().drawCalls, 1);
    EXPECT_EQ(renderer->Stats().triangles, 2u);
    // Timing is optional on the platform, so its absence is not a failure.
    if (renderer->GpuTimingAvailable()) {
        EXPECT_TRUE(renderer->GpuFrameMilliseconds().has_value());
        RecordProperty("gpu_ms", std::to_string(renderer->GpuFrameMilliseconds().value_or(-1)));
    }

    // A texture that someone else owns, such as a swapchain image, as a target.
    auto image = std::make_shared<RenderTexture>(32, 32, 0);
    // The target receives just the texture's GL name and size, so image has to stay alive until
    // its pixels have been read.
    frame.views[0].target = RenderTarget::External(image->GlName(), {32, 32});
    renderer->Render(frame);
    Pixels eye{32, 32, image->ReadPixels()};
    EXPECT_EQ(eye.At(16, 16), glm::u8vec4(255, 0, 0, 255));
}

TEST(TextureTest, PicturesLoadTheRightWayUpAndBadOnesSayWhy) {
    // Rows from the bottom: red below, green above.
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255};
    const auto path = ImageFolder() / "two_rows.png";
    std::filesystem::create_directories(ImageFolder());
    ASSERT_TRUE(PngFile::Write(path, 1, 2, pixels));
    auto loaded = Texture::LoadPng(path);
    EXPECT_EQ(std::vector<uint8_t>(loaded->Pixels().begin(), loaded->Pixels().end()), pixels);
    EXPECT_EQ(loaded->name, "two_rows");

    std::string error;
    const std::vector<uint8_t> junk = {1, 2, 3, 4, 5};
    // Decoding from memory reports failure with a null result and a message, while loading from a
    // file throws, as the next check shows.
    EXPECT_EQ(Texture::DecodePng(junk, &error), nullptr);
    EXPECT_FALSE(error.empty());
    try {
        Texture::LoadPng(ImageFolder() / "missing.png");
        ADD_FAILURE() << "a missing picture must throw";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("missing.png"), std::string::npos);
    }
    // A 2 by 2 RGBA picture needs 16 bytes and gets 8, which must be refused instead of read past
    // the end.
    EXPECT_THROW(Texture::FromPixels(2, 2, TextureFormat::RGBA8, pixels), std::invalid_argument);
}

}  // namespace
}  // namespace qz::engine::testing
