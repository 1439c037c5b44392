/*
 * Checks how an avatar id becomes an object in the scene: the registry turns ids into descriptors,
 * the glTF reader judges a file's content, and the loader builds an instance from a descriptor.
 * The registry is static state, so its fixture fills it from a catalog before a test and clears it
 * afterwards. Helpers in the middle build a small glTF binary in memory; the reader test spoils it
 * in several ways and the loader test writes it to disk. Loading spreads over frames, so the scene
 * fixture drives the frame loop until the task is done.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "online/avatars/AvatarLoader.h"
#include "online/avatars/AvatarRegistry.h"
#include "online/avatars/AvatarShareCache.h"
#include "online/avatars/GltfAvatar.h"
#include "tests/engine/scene/EmptyScene.h"

namespace qz::avatar {
namespace {

namespace fs = std::filesystem;
using namespace engine;

// Every warning written while it lives.
struct Warnings {
    Warnings() {
        // The listener captures this, so the object has to stay at one address until the
        // destructor removes the listener. Errors are collected too, since everything but Info is
        // kept.
        id = Log::AddListener([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Info) lines.emplace_back(text);
        });
        Log::SetConsole(false);
    }
    ~Warnings() {
        Log::RemoveListener(id);
        Log::SetConsole(true);
    }
    // Matches a part of a line, so a test can name the telling words without repeating the whole
    // message.
    bool Contains(std::string_view part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
    int id;
};

class AvatarRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Leftovers of an earlier run with the same id are removed first.
        folder = fs::temp_directory_path() / ("avatar-registry-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        // The data folder has to be set before the cache directory is made, or the directory would
        // be made somewhere else.
        network::avatarshare::AvatarShareCache::SetDataFolder(folder);
        network::avatarshare::AvatarShareCache::TryEnsureDirectory();
        // The order matters: the fallback picks an entry by index, so these three stand for the
        // remainders 0, 1 and 2.
        catalog.builtIns = {{"builtin/00", "Cook", 0, "avatars/test_0", std::nullopt},
                            {"builtin/01", "Buns", 0, "avatars/test_1", std::nullopt},
                            {"builtin/02", "Grandpa", 0, "", std::nullopt}};
        AvatarRegistry::Initialize(&catalog);
    }
    void TearDown() override {
        // The registry was given the address of a fixture member, so it is detached before that
        // member is destroyed.
        AvatarRegistry::Initialize(nullptr);
        fs::remove_all(folder);
    }
    // Creates the parent folders and returns the path, so a call can stand directly in a table
    // row. An existing file is overwritten.
    fs::path Write(const fs::path& path, size_t size) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
    fs::path CacheFile(const std::string& name, size_t size) {
        return Write(network::avatarshare::AvatarShareCache::CacheDirectory() / name, size);
    }

    fs::path folder;
    AvatarCatalog catalog;
};

TEST_F(AvatarRegistryTest, UnknownIdsFallBackToTheSameBuiltInEverywhere) {
    // The number fits a hash that starts at 23 and takes hash * 31 + character: 810, 25208,
    // 781547. It is pinned because peers agree on a fallback only if they compute the same hash.
    EXPECT_EQ(AvatarRegistry::StableHash("abc"), 781547);
    EXPECT_EQ(AvatarRegistry::ResolveOrFallback("abc")->AvatarId(), "builtin/02");  // 781547 % 3
    EXPECT_EQ(AvatarRegistry::ResolveOrFallback("")->AvatarId(), "builtin/00");
    EXPECT_EQ(AvatarRegistry::Resolve("builtin/01")->DisplayName(), "Buns");
    EXPECT_EQ(AvatarRegistry::Resolve(""), nullptr);
    EXPECT_EQ(AvatarRegistry::Resolve("mod/x.vrm#00000000"), nullptr);
    // An id whose hash is negative still picks a real index.
    const std::string longId(6, 'z');  // hashes to -1748037481
    ASSERT_LT(AvatarRegistry::StableHash(longId), 0);
    // The cast to unsigned comes before the remainder. Here -1748037481 becomes 2546929815, which
    // leaves 0, while the signed remainder would be -1 and no valid index.
    const uint32_t index = static_cast<uint32_t>(AvatarRegistry::StableHash(longId)) % 3u;
    EXPECT_EQ(AvatarRegistry::ResolveOrFallback(longId), AvatarRegistry::BuiltIns()[index]);

    // A repeated id stays in the list, which therefore has 4 entries, but a look-up by id returns
    // the first one. The registry has to be initialized again after the catalog changes.
    catalog.builtIns.push_back({"builtin/01", "Second", 0, "other", std::nullopt});
    AvatarRegistry::Initialize(&catalog);
    EXPECT_EQ(AvatarRegistry::BuiltIns().size(), 4u);
    EXPECT_EQ(AvatarRegistry::Resolve("builtin/01")->DisplayName(), "Buns");
    // Without a catalog there is nothing to fall back to, so even ResolveOrFallback can return
    // null.
    AvatarRegistry::Initialize(nullptr);
    EXPECT_EQ(AvatarRegistry::ResolveOrFallback("abc"), nullptr);
}

TEST_F(AvatarRegistryTest, ReceivedFilesMustLieInTheCacheAndFitTheLimit) {
    Warnings warnings;
    // The extension is in capitals on disk and in small letters in the id; both are accepted.
    const fs::path alice = CacheFile("alice.VRM", 10);
    const std::string id = "mod/alice.vrm#0123abcd";
    EXPECT_TRUE(AvatarRegistry::RegisterReceived(id, alice));
    EXPECT_EQ(AvatarRegistry::Resolve(id)->DisplayName(), "alice");
    EXPECT_EQ(AvatarRegistry::Resolve(id)->Source(), AvatarSource::Mod);
    // Received avatars can be resolved by id but are kept out of All(); Received() lists them.
    for (const auto& d : AvatarRegistry::All()) EXPECT_NE(d->AvatarId(), id);

    // The rows are built from top to bottom, so the file that the second row reaches through
    // parent steps has already been written by the first.
    const struct {
        const char* what;
        std::string id;
        fs::path path;
    } refused[] = {
        {"outside the cache", "mod/a.vrm#00000000", Write(folder / "elsewhere" / "a.vrm", 10)},
        {"through a parent step", "mod/b.vrm#00000000",
         network::avatarshare::AvatarShareCache::CacheDirectory() / ".." / ".." / "elsewhere" / "a.vrm"},
        {"empty", "mod/c.vrm#00000000", CacheFile("c.vrm", 0)},
        {"not a file id", "builtin/00", CacheFile("d.vrm", 10)},
        {"not .vrm", "mod/e.glb#00000000", CacheFile("e.glb", 10)},
        {"missing", "mod/f.vrm#00000000", folder / "none.vrm"},
    };
    for (const auto& r : refused) EXPECT_FALSE(AvatarRegistry::RegisterReceived(r.id, r.path)) << r.what;

    const fs::path big = network::avatarshare::AvatarShareCache::CacheDirectory() / "big.vrm";
    std::ofstream(big).close();
    // Resizing an empty file gives it the wanted length without writing the content. The limit
    // itself is allowed and one byte more is refused.
    fs::resize_file(big, AvatarRegistry::MaxModFileSizeBytes + 1);
    EXPECT_FALSE(AvatarRegistry::RegisterReceived("mod/big.vrm#00000000", big));
    fs::resize_file(big, AvatarRegistry::MaxModFileSizeBytes);
    EXPECT_TRUE(AvatarRegistry::RegisterReceived("mod/big.vrm#00000000", big));

    // A file that has gone is forgotten at the first look-up.
    fs::remove(alice);
    // This look-up has to come before the loop below, because it is what drops the entry from the
    // list.
    EXPECT_EQ(AvatarRegistry::Resolve(id), nullptr);
    for (const auto& d : AvatarRegistry::Received()) EXPECT_NE(d->AvatarId(), id);
}

TEST_F(AvatarRegistryTest, FileIdsCarryAQuickHashOfTheFileStart) {
    const fs::path file = Write(folder / "abc.vrm", 0);
    std::ofstream(file, std::ios::binary) << "abc";
    EXPECT_EQ(AvatarRegistry::ComputeQuickHash(file), "a9993e36");  // SHA-1 of "abc"
    // The id is made of the prefix, the file name and, after the hash sign, the first 8 hex digits
    // of the digest.
    EXPECT_EQ(AvatarRegistry::BuildModAvatarId(file), "mod/abc.vrm#a9993e36");
    // Only the first 64 KiB count.
    const fs::path longer = Write(folder / "long.vrm", 65536);
    const std::string before = AvatarRegistry::ComputeQuickHash(longer);
    std::ofstream(longer, std::ios::binary | std::ios::app) << "tail";
    EXPECT_EQ(AvatarRegistry::ComputeQuickHash(longer), before);
    // A file that can't be read throws; callers get no empty hash to mistake for a real one.
    EXPECT_THROW(AvatarRegistry::ComputeQuickHash(folder / "none.vrm"), std::runtime_error);
}

TEST(SanitizeForNetworkTest, DropsControlsAndCutsWholeCharacters) {
    EXPECT_EQ(SanitizeForNetwork(std::nullopt, 24), "");
    EXPECT_EQ(SanitizeForNetwork("Ann\nBee\t", 24), "AnnBee");
    EXPECT_EQ(SanitizeForNetwork("  spaced  ", 24), "  spaced  ");
    EXPECT_EQ(SanitizeForNetwork(std::string(70, 'a'), 64).size(), 64u);
    // A character outside the basic plane takes two units and is never split.
    EXPECT_EQ(SanitizeForNetwork(std::string(23, 'a') + "\xF0\x9F\x8D\x96", 24), std::string(23, 'a'));
    // 22 letters and 2 units make 24 and just fit, though the string has 26 bytes. With 23 letters
    // the total would be 25, so the whole character is dropped.
    EXPECT_EQ(SanitizeForNetwork(std::string(22, 'a') + "\xF0\x9F\x8D\x96", 24),
              std::string(22, 'a') + "\xF0\x9F\x8D\x96");
}

TEST(AvatarLoaderTest, ResourceLimitsHoldAtTheirEdges) {
    // The limits are inclusive and independent: one number a single step too high is enough for
    // refusal while the other two stay at their edge.
    EXPECT_TRUE(AvatarLoader::IsWithinResourceLimits({60000, 32, 200}));
    EXPECT_FALSE(AvatarLoader::IsWithinResourceLimits({60001, 32, 200}));
    EXPECT_FALSE(AvatarLoader::IsWithinResourceLimits({60000, 33, 200}));
    EXPECT_FALSE(AvatarLoader::IsWithinResourceLimits({60000, 32, 201}));
    EXPECT_TRUE(AvatarLoader::IsWithinResourceLimits({0, 0, 0}));
}

// A glTF binary: the JSON, then one buffer of bytes.
std::vector<uint8_t> Glb(const std::string& json, const std::vector<uint8_t>& bin) {
    // glTF wants chunks whose length is a multiple of 4: the JSON is filled up with spaces, the
    // binary part with zeros. This comes first because the lengths written below count the
    // padding.
    std::string j = json;
    while (j.size() % 4) j += ' ';
    std::vector<uint8_t> b = bin;
    while (b.size() % 4) b.push_back(0);
    std::vector<uint8_t> out;
    // Writes the lowest byte first, as the format demands, whatever the byte order of the machine.
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(0x46546C67);
    u32(2);
    // The total covers the 12-byte header and, for each chunk, 8 bytes of chunk header plus its
    // padded data. With the 36-byte triangle that is the JSON length plus 64. Without binary data
    // the second chunk is left out altogether.
    u32(static_cast<uint32_t>(12 + 8 + j.size() + (b.empty() ? 0 : 8 + b.size())));
    u32(static_cast<uint32_t>(j.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), j.begin(), j.end());
    if (!b.empty()) {
        u32(static_cast<uint32_t>(b.size()));
        u32(0x004E4942);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// A humanoid skeleton of one node a bone, with one skinned triangle on the hips.
std::string HumanoidJson(int accessorCount, int bufferLength, const std::string& bufferUri = "") {
    // The position in this list is the node index: Hips is 0 and RightFoot 14, so the Body node
    // added after them is 15. The children list and the scene's root nodes rely on these numbers.
    const char* bones[] = {"Hips",         "Spine",         "Head",          "LeftUpperArm",  "LeftLowerArm",
                           "LeftHand",     "RightUpperArm", "RightLowerArm", "RightHand",     "LeftUpperLeg",
                           "LeftLowerLeg", "LeftFoot",      "RightUpperLeg", "RightLowerLeg", "RightFoot"};
    std::string nodes;
    for (const char* b : bones)
        nodes += std::string(nodes.empty() ? "" : ",") + R"({"name":")" + b + R"(","translation":[0,0.1,0]})";
    nodes += R"(,{"name":"Body","mesh":0,"skin":0})";
    std::string children = "[";
    for (int i = 1; i <= 14; ++i) children += (i > 1 ? "," : "") + std::to_string(i);
    children += "]";
    // Without a URI the buffer means the binary chunk and declares bufferLength. With a URI the
    // length is fixed at 36 and bufferLength is ignored.
    const std::string buffer = bufferUri.empty() ? R"({"byteLength":)" + std::to_string(bufferLength) + "}"
                                                 : R"({"uri":")" + bufferUri + R"(","byteLength":36})";
    // The first closing brace in nodes ends the Hips entry, so replacing it puts the children
    // there. This holds only while that entry contains no nested object.
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,15]}],)"
           R"("nodes":[)" +
           nodes.replace(nodes.find("}"), 1, R"(,"children":)" + children + "}") + "]," +
           R"("skins":[{"joints":[0]}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":)" +
           std::to_string(accessorCount) +
           R"(,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],)"
           R"("bufferViews":[{"buffer":0,"byteLength":36}],)"
           R"("buffers":[)" +
           buffer + "]}";
}

std::vector<uint8_t> TriangleBytes() {
    // Three corners of three 4-byte floats make 36 bytes, the length of the buffer view. An
    // accessor count of 3 fits exactly; 4 would need 48.
    const float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<uint8_t> bytes(sizeof v);
    std::memcpy(bytes.data(), v, sizeof v);
    return bytes;
}

// A cycle in the node tree leaves its nodes without a place, and a skin naming them without bones.
std::string WithHipsUnderThemselves(std::string json) {
    // The 12 characters replaced are the key and its opening bracket; node 0, the hips, is put in
    // front of the other children.
    return json.replace(json.find(R"("children":[)"), 12, R"("children":[0,)");
}

TEST(GltfAvatarFileTest, ContentIsCheckedWholeBeforeItIsBuilt) {
    std::string error;
    GltfAvatarFile good;
    // The unspoiled file has to pass first, or the refusals below would prove nothing.
    ASSERT_TRUE(good.Read(Glb(HumanoidJson(3, 36), TriangleBytes()), error)) << error;
    EXPECT_TRUE(good.IsHumanoid());
    EXPECT_EQ(good.Counts().vertices, 3);
    EXPECT_EQ(good.Counts().maxBonesPerSkin, 1);

    // The huge count needs 2^30 * 12 bytes, which is 3 * 2^32 and wraps to 0 in 32 bits, so the
    // size check has to be done in wider arithmetic.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"an accessor past its view", Glb(HumanoidJson(4, 36), TriangleBytes())},
        {"a huge count", Glb(HumanoidJson(1 << 30, 36), TriangleBytes())},
        {"a buffer shorter than its view", Glb(HumanoidJson(3, 12), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"a file outside", Glb(HumanoidJson(3, 36, "../../etc/passwd"), {})},
        {"garbage", std::vector<uint8_t>(64, 0xAB)},
        {"the hips their own child", Glb(WithHipsUnderThemselves(HumanoidJson(3, 36)), TriangleBytes())},
    };
    for (const auto& b : bad) {
        GltfAvatarFile file;
        EXPECT_FALSE(file.Read(b.bytes, error)) << b.what;
    }
}

class AvatarLoaderSceneTest : public engine::testing::EmptySceneTest {
protected:
    void SetUp() override {
        Assets::Reset();
        EmptySceneTest::SetUp();
        parent = &Object::Create("Player").GetTransform();
    }
    void TearDown() override {
        // The scene is torn down before the assets are reset, the reverse of the order in SetUp.
        EmptySceneTest::TearDown();
        Assets::Reset();
    }
    AvatarInstancePtr Load(AvatarDescriptorPtr d, CancellationToken token = {}) {
        // Nothing here blocks on the task: it moves on as frames run. The loop gives up after 600
        // frames, which are 1 second of game time and at least 1.2 seconds of real time.
        auto task = AvatarLoader::LoadAsync(d, parent, token);
        // File reads run on a worker thread: give it real time between the frames.
        for (int i = 0; i < 600 && !task.IsDone(); ++i) {
            FrameLoop::RunFrame(1.0 / 600);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(task.IsDone());
        return task.Result();
    }
    Transform* parent = nullptr;
};

// A built-in carries an address key and no file path; the file descriptor below is the other way
// round.
AvatarDescriptorPtr BuiltIn(std::string key) {
    return std::make_shared<AvatarDescriptor>("builtin/00", "Cook", AvatarSource::BuiltIn, std::move(key), "",
                                              std::nullopt, 0);
}
AvatarDescriptorPtr FromFile(const fs::path& path) {
    return std::make_shared<AvatarDescriptor>("mod/x.vrm#00000000", "x", AvatarSource::Mod, "", path.string(),
                                              std::nullopt, 0);
}

TEST_F(AvatarLoaderSceneTest, BuiltInsAreTemplateInstancesReleasedOnce) {
    Warnings warnings;
    int built = 0;
    // The lambda holds a reference to the local counter, so this template must not be instantiated
    // after the test body ends.
    Template::Register("avatars/test", [&](Object* p) -> Object& {
        ++built;
        return Object::Create("Model", p);
    });
    AvatarInstancePtr instance = Load(BuiltIn("avatars/test"));
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->Root(), nullptr);
    EXPECT_EQ(instance->Root()->GetTransform().Parent(), parent);
    instance->Release();
    // A second release has to do nothing. The frame that follows lets the destruction take effect
    // before Root() is expected to be null.
    instance->Release();
    FrameLoop::RunFrame(1.0 / 60);
    EXPECT_EQ(instance->Root(), nullptr);
    EXPECT_EQ(built, 1);

    EXPECT_EQ(Load(BuiltIn("")), nullptr);
    EXPECT_TRUE(warnings.Contains("[AvatarLoader] addressKeyが空です: builtin/00"));
    EXPECT_EQ(Load(BuiltIn("avatars/none")), nullptr);
    EXPECT_TRUE(warnings.Contains("ロードに失敗しました: builtin/00 (key=avatars/none"));
    EXPECT_EQ(Load(nullptr), nullptr);
}

TEST_F(AvatarLoaderSceneTest, FileAvatarsAreRefusedWithAReason) {
    Warnings warnings;
    const fs::path dir = fs::temp_directory_path() / ("avatar-loader-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    EXPECT_EQ(Load(FromFile(dir / "none.vrm")), nullptr);
    EXPECT_TRUE(warnings.Contains("MODファイルが見つかりません"));
    // An empty file is refused by the size check and gives the same warning as one that is too
    // big.
    std::ofstream(dir / "empty.vrm").close();
    EXPECT_EQ(Load(FromFile(dir / "empty.vrm")), nullptr);
    EXPECT_TRUE(warnings.Contains("MODファイルサイズが上限超過です"));
    std::ofstream(dir / "big.vrm").close();
    // The limit is 40 MiB, 41943040 bytes, so the warning has to report 41943041.
    fs::resize_file(dir / "big.vrm", AvatarLoader::MaxFileSizeBytes + 1);
    EXPECT_EQ(Load(FromFile(dir / "big.vrm")), nullptr);
    EXPECT_TRUE(warnings.Contains("(41943041 bytes)"));
    std::ofstream(dir / "garbage.vrm", std::ios::binary) << std::string(100, 'g');
    EXPECT_EQ(Load(FromFile(dir / "garbage.vrm")), nullptr);

    const auto good = Glb(HumanoidJson(3, 36), TriangleBytes());
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(dir / "good.vrm", std::ios::binary)
        .write(reinterpret_cast<const char*>(good.data()), good.size());
    AvatarInstancePtr instance = Load(FromFile(dir / "good.vrm"));
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance->Root()->FindDeep("LeftHand"), nullptr);
    instance->Release();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qz::avatar
