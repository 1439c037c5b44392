/*
 * Checks mesh geometry and its file format on a single triangle: winding and normals, encoding and
 * decoding, refusal of bad data, and appending one mesh to another. Triangle supplies a fresh mesh
 * each time, so a test may alter its own copy freely.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshData.h"

namespace qz::engine {
namespace {

MeshData Triangle() {
    MeshData mesh;
    mesh.name = "tri";
    mesh.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};  // clockwise seen from -z
    mesh.indices = {0, 1, 2};
    mesh.subMeshes = {{0, 3}};
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    return mesh;
}

TEST(MeshDataTest, ClockwiseFrontFacesTheViewerAndFileRoundTrips) {
    MeshData mesh = Triangle();
    // The edges give (0,1,0) x (1,0,0) = (0,0,-1).
    EXPECT_EQ(mesh.normals[0], Vec3(0, 0, -1));  // toward a camera that looks along +z
    auto back = MeshFile::Decode(MeshFile::Encode(mesh));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->positions, mesh.positions);
    EXPECT_EQ(back->name, "tri");
    EXPECT_EQ(back->bounds.max, Vec3(1, 1, 0));
}

TEST(MeshDataTest, DamagedFilesAreRefusedWithAReason) {
    std::vector<uint8_t> bytes = MeshFile::Encode(Triangle());
    std::string error;
    for (size_t cut : {size_t{3}, size_t{20}, bytes.size() - 1}) {
        EXPECT_FALSE(MeshFile::Decode(std::span(bytes).first(cut), &error)) << cut;
        EXPECT_FALSE(error.empty());
    }
    std::vector<uint8_t> badIndex = bytes;
    MeshData broken = Triangle();
    // Valid indices are 0 to 2. Encode writes the bad one without complaint; it is Decode that
    // refuses it.
    broken.indices[2] = 7;
    EXPECT_FALSE(MeshFile::Decode(MeshFile::Encode(broken), &error));
    EXPECT_EQ(error, "an index points past the last vertex");
}

TEST(MeshDataTest, AppendMovesAndKeepsWindingUnderMirroring) {
    MeshData combined = Triangle();
    combined.Append(Triangle(), Math::TRS({5, 0, 0}, Math::Identity, {-1, 1, 1}));
    EXPECT_EQ(combined.subMeshes.size(), 2u);
    // Vertex 2 of the appended triangle sits at 3 + 2 = 5, and its x of 1 becomes -1 + 5 = 4.
    EXPECT_EQ(combined.positions[5], Vec3(4, 0, 0));
    MeshData copy = combined;
    copy.RecalculateNormals();
    EXPECT_EQ(copy.normals[4], Vec3(0, 0, -1));  // mirrored, yet still facing the viewer
    EXPECT_TRUE(combined.Validate().empty());

    // A second set of values that only one side has is filled in for the other.
    MeshData shaped = Triangle();
    shaped.uv2.assign(3, Vec4(1, 2, 3, 4));
    combined.Append(shaped);
    // Six vertices had no uv2 and get zeros, then come the three given.
    ASSERT_EQ(combined.uv2.size(), 9u);
    EXPECT_EQ(combined.uv2[0], Vec4(0.0f));
    EXPECT_EQ(combined.uv2[8], Vec4(1, 2, 3, 4));
    EXPECT_TRUE(combined.Validate().empty());
    // Eight values for nine vertices no longer validate.
    combined.uv2.pop_back();
    EXPECT_FALSE(combined.Validate().empty());
}

}  // namespace
}  // namespace qz::engine
