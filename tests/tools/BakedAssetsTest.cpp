// Checks on what the recipes wrote, where the game relies on it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/bake/kit/Image.h"
#include "tools/bake/kit/Shapes.h"

namespace qz::bake {
namespace {

// Loads the baked meshes and images from one directory and checks their geometry, brightness and
// alpha against fixed numbers. The two readers report a failed load as a non-fatal failure and
// return whatever they have, so a test that indexes into the result needs its own ASSERT first.
// Room meshes are found by listing their folder, the others by names built from fixed lists and id
// ranges. A mesh added to the room folder therefore counts towards the triangle budget, if the
// flat camera sees its box, without any change here.
const std::filesystem::path Baked = KORVAMEL_BAKED_ASSETS;

// EXPECT is used because a gtest ASSERT can only stand in a function returning void. A failed read
// thus carries on with an empty MeshData, which has no submeshes to index.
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

// Alpha is dropped by the conversion to Vec3, so a transparent pixel weighs as much as an opaque
// one. The sum is a double because a float would lose small additions over a large image.
float MeanLuminance(const Image& image) {
    double sum = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) sum += Luminance(Vec3(image.At(x, y)));
    return static_cast<float>(sum / (image.Width() * image.Height()));
}

// These are file stems: each cut has one mesh and six images named with _0 to _5. A cut left out
// of this list is neither checked nor considered for the heaviest piece in the budget below.
const char* Cuts[] = {"short_rib", "tongue", "loin", "skirt", "pork_belly"};

TEST(Meat, EachCutHasSideBOnTopInSlotZeroAndSideABelowInSlotOne) {
    for (const char* cut : Cuts) {
        SCOPED_TRACE(cut);
        MeshData mesh = ReadMesh(std::string("meat/") + cut + ".mesh");
        // Must stop the test on failure, since the loop below indexes both slots.
        ASSERT_EQ(mesh.subMeshes.size(), 2u);
        for (int slot = 0; slot < 2; ++slot) {
            const engine::SubMesh& s = mesh.subMeshes[slot];
            ASSERT_GT(s.indexCount, 0u);
            // Goes through the slot's indices, not the whole position array, so that only vertices
            // its own triangles use are judged. Vertices on the middle plane, y = 0, pass for
            // either slot thanks to the small tolerance.
            for (uint32_t i = s.firstIndex; i < s.firstIndex + s.indexCount; ++i) {
                float y = mesh.positions[mesh.indices[i]].y;
                if (slot == 0)
                    ASSERT_GE(y, -1e-6f);
                else
                    ASSERT_LE(y, 1e-6f);
            }
        }
        Vec3 size = mesh.bounds.max - mesh.bounds.min;
        // The accepted ranges are 0.03 to 0.07 wide, 0.005 to 0.011 thick and 0.06 to 0.10 long.
        EXPECT_NEAR(size.x, 0.05f, 0.02f);
        EXPECT_NEAR(size.y, 0.008f, 0.003f);
        EXPECT_NEAR(size.z, 0.08f, 0.02f);
        // The volume is positive only if the faces wind outward; a mesh turned inside out gives a
        // negative one.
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
        // Only neighbouring levels are compared, and in either direction, so a step may brighten
        // as well as darken the meat.
        for (int level = 0; level < 5; ++level)
            EXPECT_GT(std::abs(luminance[level + 1] - luminance[level]), 0.025f)
                << "levels " << level << " and " << level + 1;
        // The last level must be darker than a third of every other: at 0.05, the other five must
        // all lie above 0.15.
        for (int level = 0; level < 5; ++level)
            EXPECT_LT(luminance[5] * 3, luminance[level]) << "burnt is the darkest";
    }
}

}  // namespace
}  // namespace qz::bake

namespace qz::bake {
namespace {

std::vector<std::string> RoomMeshes() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Baked / "room"))
        if (entry.path().extension() == ".mesh") names.push_back(entry.path().stem().string());
    // The order of a directory listing is unspecified; sorting makes failures appear in the same
    // order on every run. The names have no folder or extension, so callers put both back.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Room, HasTheTenSurfacesAndNoOtherWall) {
    std::vector<std::string> names = RoomMeshes();
    for (const char* name : {"Wall_N", "Wall_S", "Wall_E", "Wall_W", "Wainscot_N", "Wainscot_S", "Wainscot_E",
                             "Wainscot_W", "Floor", "Ceiling"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    int walls = 0;
    // rfind from position 0 can match only at the start, so this is a prefix test; the bool adds 1
    // for a match. Wainscot names do not count as walls.
    for (const std::string& name : names) walls += name.rfind("Wall_", 0) == 0;
    EXPECT_EQ(walls, 4);
    // The walls' plaster (slot 0) and the floor and ceiling stand where the room says.
    auto plaster = [](const char* name) {
        MeshData mesh = ReadMesh(std::string("room/") + name + ".mesh");
        // Starts inside out, with min above max, so that the first vertex sets both ends.
        engine::Bounds b{Vec3(1e9f), Vec3(-1e9f)};
        // Only slot 0 is measured because mesh.bounds would take in the wall's other slots too. An
        // empty mesh makes at() throw instead of reading past the end.
        const engine::SubMesh& s = mesh.subMeshes.at(0);
        for (uint32_t i = s.firstIndex; i < s.firstIndex + s.indexCount; ++i)
            b.Encapsulate(mesh.positions[mesh.indices[i]]);
        return b;
    };
    // Each wall is measured on the side facing the room, hence min for north and east but max for
    // south and west. That leaves 4.6 by 7.0 between the walls, and 3.0 from floor to ceiling.
    EXPECT_NEAR(plaster("Wall_N").min.z, 2.30f, 1e-3f);
    EXPECT_NEAR(plaster("Wall_S").max.z, -2.30f, 1e-3f);
    EXPECT_NEAR(plaster("Wall_E").min.x, 3.50f, 1e-3f);
    EXPECT_NEAR(plaster("Wall_W").max.x, -3.50f, 1e-3f);
    EXPECT_NEAR(ReadMesh("room/Floor.mesh").bounds.max.y, -0.72f, 1e-3f);
    EXPECT_NEAR(ReadMesh("room/Ceiling.mesh").bounds.min.y, 2.28f, 1e-3f);
}

TEST(Room, FixturesKeepClearOfTheResultBoardAndTheGrill) {
    for (const std::string& name : RoomMeshes()) {
        bool fixture = name.rfind("Duct_", 0) == 0 || name.rfind("Lantern_", 0) == 0 ||
                       name.rfind("OtherTable_", 0) == 0;
        if (!fixture) continue;
        SCOPED_TRACE(name);
        MeshData mesh = ReadMesh("room/" + name + ".mesh");
        // Two bands are kept free, centred on z = 1.6 and z = -1.6, for x within 1.7 of the
        // middle. A vertex at z = 1.5 is 0.1 from the centre and fails; one at z = 1.75 is 0.15
        // away and passes.
        for (const Vec3& p : mesh.positions)
            if (std::abs(p.x) <= 1.7f) ASSERT_GT(std::abs(std::abs(p.z) - 1.6f), 0.14f) << p.x << " " << p.z;
        // Anything above the table's middle stays over a metre up, out of the way of the view.
        for (const Vec3& p : mesh.positions)
            if (std::abs(p.x) < 0.9f && std::abs(p.z) < 0.44f) ASSERT_GT(p.y, 1.0f);
    }
}

// Whether any of a box lies inside the fixed flat camera's view (16:9, a field of view of 50 degrees).
bool SeenByFlatCamera(const engine::Bounds& b) {
    const Vec3 eye(0, 0.95f, -0.45f);
    // The tangents are of half angles: tanY is about 0.466 and tanX about 0.829, so 2 units ahead
    // the view reaches 1.66 to either side.
    const float pitch = 65 * engine::Math::Deg2Rad, tanY = std::tan(25 * engine::Math::Deg2Rad),
                tanX = tanY * 16 / 9;
    const Vec3 forward(0, -std::sin(pitch), std::cos(pitch)), right(1, 0, 0), up = glm::cross(forward, right);
    // Counts the corners beyond each plane, in the order near, right, left, top, bottom.
    int outside[5] = {};
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose max or min on each axis, which gives all eight corners.
        Vec3 corner(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z);
        Vec3 d = corner - eye;
        float x = glm::dot(d, right), y = glm::dot(d, up), z = glm::dot(d, forward);
        outside[0] += z < 0.01f;
        outside[1] += x > z * tanX;
        outside[2] += x < -z * tanX;
        outside[3] += y > z * tanY;
        outside[4] += y < -z * tanY;
    }
    // A box is ruled out only when all its corners are beyond the same plane. One near a corner of
    // the view may count though nothing of it shows, so the budget can be overestimated but not
    // underestimated.
    return std::none_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

TEST(FlatView, StaysWithinItsTriangleBudget) {
    // The fixed view at its fullest: what it sees of the room, the table and its chairs, the grill,
    // the dishes, and 29 pieces on the grate with 11 more on a dish.
    size_t triangles = 0;
    for (const std::string& name : RoomMeshes()) {
        MeshData mesh = ReadMesh("room/" + name + ".mesh");
        if (SeenByFlatCamera(mesh.bounds)) triangles += mesh.TriangleCount();
    }
    // Counted without asking the camera. The plate is listed twice because two are counted.
    for (const char* name :
         {"table/table.mesh", "grill/pot.mesh", "grill/grate.mesh", "grill/charcoal.mesh",
          "tableware/meat_dish.mesh", "tableware/plate.mesh", "tableware/plate.mesh",
          "tableware/sauce_cup.mesh", "tableware/beer_mug.mesh", "tableware/beer.mesh",
          "tableware/lemon.mesh", "tableware/shiitake.mesh", "tableware/onion.mesh", "tableware/pepper.mesh"})
        triangles += ReadMesh(name).TriangleCount();
    triangles += 4 * ReadMesh("table/chair.mesh").TriangleCount();
    size_t heaviest = 0;
    for (const char* cut : Cuts)
        heaviest = std::max(heaviest, ReadMesh(std::string("meat/") + cut + ".mesh").TriangleCount());
    // Every piece is taken to be the heaviest cut. At 400 triangles, the 40 pieces use 16,000 and
    // leave less than 14,000 for everything else.
    triangles += (29 + 11) * heaviest;
    EXPECT_LT(triangles, 30000u);
}

}  // namespace
}  // namespace qz::bake

namespace qz::bake {
namespace {

TEST(Avatars, AreSkinnedToTheHumanoidBonesAndStandWhereTheSeatExpects) {
    const char* required[] = {"Hips",
                              "Spine",
                              "Chest",
                              "Neck",
                              "Head",
                              "LeftUpperLeg",
                              "RightLowerLeg",
                              "LeftFoot",
                              "LeftUpperArm",
                              "LeftLowerArm",
                              "LeftHand",
                              "RightUpperArm",
                              "RightLowerArm",
                              "RightHand",
                              "LeftIndexProximal",
                              "LeftLittleProximal",
                              "RightThumbDistal"};
    for (int id = 0; id < 7; ++id) {
        SCOPED_TRACE(id);
        MeshData mesh = ReadMesh("avatars/avatar_" + std::to_string(id) + ".mesh");
        ASSERT_EQ(mesh.skin.size(), mesh.positions.size());
        // Gives -1 for a missing name, which the ASSERT on the required bones turns into a failure
        // before height() uses the result as an index.
        auto bone = [&](const char* name) -> int {
            auto it = std::find(mesh.boneNames.begin(), mesh.boneNames.end(), name);
            return it == mesh.boneNames.end() ? -1 : static_cast<int>(it - mesh.boneNames.begin());
        };
        for (const char* name : required) ASSERT_GE(bone(name), 0) << name;
        // The bind pose puts the hips at standing height and the head bone 0.45 above them.
        auto height = [&](const char* name) { return glm::inverse(mesh.inverseBindPoses[bone(name)])[3].y; };
        // An inverse bind pose takes the mesh into the bone's space, so inverting it puts the bone
        // in the mesh, with its position in column 3.
        EXPECT_NEAR(height("Hips"), 0.85f, 1e-4f);
        EXPECT_NEAR(height("Head"), 1.30f, 1e-4f);
        std::vector<int> used(mesh.boneNames.size(), 0);
        // The four weights of a vertex must share out exactly one whole. A bone with zero weight
        // moves nothing, so it is not marked as used.
        for (const engine::SkinWeights& w : mesh.skin) {
            ASSERT_NEAR(w.weights.x + w.weights.y + w.weights.z + w.weights.w, 1.0f, 1e-4f);
            for (int k = 0; k < 4; ++k)
                if (w.weights[k] > 0) used[w.bones[k]] = 1;
        }
        // Being listed is not enough: each of these bones must also move at least one vertex.
        for (const char* name : {"Head", "LeftHand", "RightIndexDistal", "LeftFoot"})
            EXPECT_TRUE(used[bone(name)]) << name;
        Vec3 size = mesh.bounds.max - mesh.bounds.min;
        EXPECT_GT(size.y, 1.2f);  // humanoid, 1.2 to 2.2 tall
        EXPECT_LT(size.y, 2.2f);
    }
}

}  // namespace
}  // namespace qz::bake

namespace qz::bake {
namespace {

TEST(Pointer, EachSkinOpensAroundItsHotSpotAndClosesOnItWhenPressed) {
    for (int id = 0; id < 6; ++id) {
        SCOPED_TRACE(id);
        Image idle = ReadImage("cursor/chopsticks_" + std::to_string(id) + "_neutral.png");
        Image pressed = ReadImage("cursor/chopsticks_" + std::to_string(id) + "_click.png");
        ASSERT_EQ(idle.Width(), 128);
        for (const Image* image : {&idle, &pressed}) {
            EXPECT_EQ(image->At(127, 0).a, 0.0f) << "the ground is clear";
            EXPECT_EQ(image->At(0, 127).a, 0.0f);
        }
        // Open, the tips stand apart either side of the hot spot; pressed, they meet on it.
        EXPECT_GT(idle.At(17, 8).a, 0.5f);
        // This pixel and (17, 8) mirror each other across the image's diagonal, one for each tip,
        // while (9, 9) lies between them.
        EXPECT_GT(idle.At(8, 17).a, 0.5f);
        EXPECT_LT(idle.At(9, 9).a, 0.5f);
        EXPECT_GT(pressed.At(9, 9).a, 0.5f);
        EXPECT_LT(pressed.At(19, 8).a, 0.5f);
    }
}

TEST(Collection, TwentyFourItemsStandOnTheirOriginWithIcons) {
    for (int id = 0; id < 24; ++id) {
        SCOPED_TRACE(id);
        char name[32];
        // Two digits with a leading zero, so the names run from item_00 to item_23.
        std::snprintf(name, sizeof name, "collection/item_%02d", id);
        MeshData mesh = ReadMesh(std::string(name) + ".mesh");
        EXPECT_NEAR(mesh.bounds.min.y, 0.0f, 0.005f);
        EXPECT_LT(glm::length(mesh.bounds.max - mesh.bounds.min), 0.3f);
        Image icon = ReadImage(std::string(name) + ".png");
        ASSERT_EQ(icon.Width(), 256);
        EXPECT_EQ(icon.At(0, 0).a, 0.0f);
        int drawn = 0;
        for (int y = 0; y < icon.Height(); ++y)
            for (int x = 0; x < icon.Width(); ++x) drawn += icon.At(x, y).a > 0.5f;
        // The integer division gives 1310, so at least 1311 pixels, about 2%, must be more than
        // half opaque.
        EXPECT_GT(drawn, 256 * 256 / 50) << "the item fills a fair part of its icon";
    }
}

}  // namespace
}  // namespace qz::bake
