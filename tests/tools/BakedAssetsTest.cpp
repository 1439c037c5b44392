// Checks on what the recipes wrote, where the game relies on it.
#include <gtest/gtest.h>

#include "tools/bake/kit/Image.h"
#include "tools/bake/kit/Shapes.h"

namespace qz::bake {
namespace {

const std::filesystem::path Baked = KORVAMEL_BAKED_ASSETS;

MeshData ReadMesh(const std::string& name) {
    std::string error;
    auto mesh = engine::MeshFile::Read(Baked / name, &error);
    EXPECT_TRUE(mesh) << error;
    return mesh.value_or(MeshData{});
}

Image ReadImage(const std::string& name) {
    std::string error;
    Image image = Image::ReadPng(Baked / name, &error);
    EXPECT_FALSE(image.Empty()) << error;
    return image;
}

float MeanLuminance(const Image& image) {
    double sum = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) sum += Luminance(Vec3(image.At(x, y)));
    return static_cast<float>(sum / (image.Width() * image.Height()));
}

const char* Cuts[] = {"short_rib", "tongue", "loin", "skirt", "pork_belly"};

TEST(Meat, EachCutHasSideBOnTopInSlotZeroAndSideABelowInSlotOne) {
    for (const char* cut : Cuts) {
        SCOPED_TRACE(cut);
        MeshData mesh = ReadMesh(std::string("meat/") + cut + ".mesh");
        ASSERT_EQ(mesh.subMeshes.size(), 2u);
        for (int slot = 0; slot < 2; ++slot) {
            const engine::SubMesh& s = mesh.subMeshes[slot];
            ASSERT_GT(s.indexCount, 0u);
            for (uint32_t i = s.firstIndex; i < s.firstIndex + s.indexCount; ++i) {
                float y = mesh.positions[mesh.indices[i]].y;
                if (slot == 0)
                    ASSERT_GE(y, -1e-6f);
                else
                    ASSERT_LE(y, 1e-6f);
            }
        }
        Vec3 size = mesh.bounds.max - mesh.bounds.min;
        EXPECT_NEAR(size.x, 0.05f, 0.02f);
        EXPECT_NEAR(size.y, 0.008f, 0.003f);
        EXPECT_NEAR(size.z, 0.08f, 0.02f);
        EXPECT_GT(SignedVolume(mesh), 0.0f);
        EXPECT_LT(mesh.TriangleCount(), 500u);  // up to 29 on the grate at once
    }
}

TEST(Meat, TheSixLooksDifferInBrightnessFromStepToStep) {
    for (const char* cut : Cuts) {
        SCOPED_TRACE(cut);
        float luminance[6];
        for (int level = 0; level < 6; ++level)
            luminance[level] =
                MeanLuminance(ReadImage(std::string("meat/") + cut + "_" + std::to_string(level) + ".png"));
        for (int level = 0; level < 5; ++level)
            EXPECT_GT(std::abs(luminance[level + 1] - luminance[level]), 0.025f)
                << "levels " << level << " and " << level + 1;
        for (int level = 0; level < 5; ++level)
            EXPECT_LT(luminance[5] * 3, luminance[level]) << "burnt is the darkest";
    }
}

}  // namespace
}  // namespace qz::bake
