/*
 * Exercises asset loading, instancing and scene changes through the resource manager, using real
 * files in a temporary folder. Requests return tasks that move on as frames run, so tests start a
 * request, step frames until it is done and then look at the result. Cached assets and tracked
 * instances belong to the current scene: switching scenes drops them, except for static loads and
 * instances that were taken over. Cancelled requests must leave neither a cache entry nor an
 * object.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/core/ResourceManager.h"
#include "tests/foundation/save/LogCapture.h"

namespace qz::core {
namespace {

using engine::BinaryAsset;
using engine::FrameLoop;
using engine::Object;
using engine::Task;

// Counts its hooks, to tell whether an instance has started.
struct Probe : engine::Component {
    // Shared by all instances and by all tests in the process, hence the reset at the end of
    // SetUp.
    static inline int created = 0;
    void OnCreated() override { ++created; }
};

// Gives each test its own asset root, one registered template, two scenes to switch between and a
// fresh manager.
class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Shutdown();
        engine::Time::Reset();
        engine::Log::SetConsole(false);
        // The test's name is part of the folder, so tests running side by side do not delete each
        // other's files.
        root = std::filesystem::temp_directory_path() /
               ("rm-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root);
        engine::Assets::SetRoot(root);
        Write("data/a.bin", "alpha");
        engine::Template::Register("Props/Box", [](Object* parent) -> Object& {
            Object& box = Object::Create("Box", parent);
            box.AddComponent<Probe>();
            return box;
        });
        engine::SceneManager::Register("One", [](engine::Scene&) { Object::Create("Floor"); });
        engine::SceneManager::Register("Two", [](engine::Scene&) { Object::Create("Floor"); });
        engine::SceneManager::Load("One");
        // Lets the load of the first scene finish before the manager is made, so that it is not
        // mistaken for a scene change during the test.
        FrameLoop::RunFrame(0.016);
        ResourceManager::Initialize();
        manager = ResourceManager::Instance();
        Probe::created = 0;
    }
    void TearDown() override {
        // The instance is static and would outlive the fixture, so it goes before the loop and
        // scenes it works with are shut down.
        ResourceManager::ClearInstance();
        FrameLoop::Shutdown();
        engine::SceneManager::Reset();
        engine::Assets::Reset();
        std::filesystem::remove_all(root);
        engine::Log::SetConsole(true);
    }
    void Write(const std::string& address, const std::string& text) {
        // Addresses may contain folders, and an output stream does not create them.
        std::filesystem::create_directories((root / address).parent_path());
        std::ofstream(root / address) << text;
    }
    // Steps frames until the task is done (file reads finish on another thread) and gives its result.
    template <typename T>
    decltype(auto) Run(const Task<T>& task) {
        // The return type follows that of Result and may be a reference into the task, so callers
        // that pass a temporary task copy the value in the same statement.
        Finish(task);
        return task.Result();
    }
    template <typename T>
    void Finish(const Task<T>& task) {
        // Simulated frames take almost no real time, so the sleep gives the reading thread a
        // chance to finish. The cap of 2000 rounds makes a stuck task fail the test instead of
        // hanging it.
        for (int i = 0; i < 2000 && !task.IsDone(); ++i) {
            FrameLoop::RunFrame(1.0 / 60);
            if (!task.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(task.IsDone());
    }
    void LoadScene(const char* name) {
        // The frame completes the switch, so callers can check straight away what the old scene
        // took with it.
        engine::SceneManager::Load(name);
        FrameLoop::RunFrame(1.0 / 60);
    }

    std::filesystem::path root;
    ResourceManager* manager = nullptr;
};

TEST_F(ResourceManagerTest, RequestsForOneAddressShareOneLoadUntilTheSceneGoes) {
    ASSERT_NE(manager, nullptr);
    // The manager has to live outside the ordinary scenes to see them change and release what they
    // held.
    EXPECT_TRUE(manager->GetObject().GetScene()->IsPersistent());
    auto first = manager->LoadAsync<BinaryAsset>("data/a.bin");
    auto second = manager->LoadAsync<BinaryAsset>("data/a.bin");
    EXPECT_FALSE(first.IsDone());  // read off the main thread
    auto asset = Run(first);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->Text(), "alpha");
    // Both requests give the same pointer: the second joined the load in progress instead of
    // reading the file again.
    EXPECT_EQ(Run(second), asset);
    // Done and cached: answered in the call, whatever the token says.
    auto cached = manager->LoadAsync<BinaryAsset>("data/a.bin", engine::CancellationToken::Cancelled());
    EXPECT_TRUE(cached.IsDone());
    EXPECT_EQ(cached.Result(), asset);
    // Another type shares the entry and gets nothing.
    EXPECT_EQ(Run(manager->LoadAsync<engine::Template>("data/a.bin")), nullptr);

    // A static load is kept apart from the scene's cache, which is why it is still answered at
    // once after the switch below while the ordinary one starts over.
    auto kept = Run(manager->LoadStaticAsync<BinaryAsset>("data/a.bin"));
    LoadScene("Two");
    auto again = manager->LoadAsync<BinaryAsset>("data/a.bin");
    EXPECT_FALSE(again.IsDone());  // a new load
    EXPECT_NE(Run(again), asset);
    auto staticAgain = manager->LoadStaticAsync<BinaryAsset>("data/a.bin");
    EXPECT_TRUE(staticAgain.IsDone());
    EXPECT_EQ(staticAgain.Result(), kept);
}

TEST_F(ResourceManagerTest, AFailedLoadGivesNothingAndStaysCached) {
    EXPECT_EQ(Run(manager->LoadAsync<BinaryAsset>("data/missing.bin")), nullptr);
    // The file now exists, but the earlier failure is cached as null and answers at once; the
    // scene switch further down is what clears it and allows a real load.
    Write("data/missing.bin", "late");
    auto second = manager->LoadAsync<BinaryAsset>("data/missing.bin");
    EXPECT_TRUE(second.IsDone());
    EXPECT_EQ(second.Result(), nullptr);
    // An address that climbs out of the asset root gives nothing, like a missing file.
    EXPECT_EQ(Run(manager->LoadStaticAsync<BinaryAsset>("../escape.bin")), nullptr);
    LoadScene("Two");
    EXPECT_NE(Run(manager->LoadAsync<BinaryAsset>("data/missing.bin")), nullptr);
}

TEST_F(ResourceManagerTest, ACancelledLoadFinishesAsCancelledAndLeavesNoEntry) {
    testing::LogCapture log;
    engine::CancellationSource cancel;
    auto load = manager->LoadAsync<BinaryAsset>("data/a.bin", cancel.Token());
    cancel.Cancel();
    Finish(load);
    // Cancelling is not the same as failing to find a file: the task faults and Result throws,
    // where a missing asset gives null.
    EXPECT_TRUE(load.IsFaulted());
    EXPECT_THROW(load.Result(), engine::OperationCancelled);
    EXPECT_TRUE(log.Has(engine::LogLevel::Info, "LoadAssetAsync Canceled : data/a.bin"));
    auto fresh = manager->LoadAsync<BinaryAsset>("data/a.bin");
    // Not being done at once shows that the cancelled load left nothing in the cache.
    EXPECT_FALSE(fresh.IsDone());
    EXPECT_NE(Run(fresh), nullptr);
    // With no cached entry, a token that is already cancelled makes the call itself throw, so
    // there is no task to wait for. A finished entry would be returned despite the token.
    EXPECT_THROW((void)manager->LoadAsync<BinaryAsset>("data/b.bin", engine::CancellationToken::Cancelled()),
                 engine::OperationCancelled);
}

TEST_F(ResourceManagerTest, InstancesGoWithTheSceneUnlessTakenOver) {
    Object& holder = Object::Create("Holder");
    holder.KeepAcrossLoads();
    Object* loose = Run(manager->InstantiateAsync("Props/Box"));
    Object* underKept = Run(manager->InstantiateAsync("Props/Box", &holder.GetTransform()));
    Object* taken =
        Run(manager->InstantiateStaticAsync("Props/Box", engine::Vec3(1, 2, 3), engine::Math::Identity));
    EXPECT_EQ(taken->GetTransform().Position(), engine::Vec3(1, 2, 3));
    EXPECT_EQ(underKept->Parent(), &holder);
    EXPECT_EQ(Probe::created, 3);
    // Static instances are tracked like the others until someone takes them over.
    EXPECT_EQ(manager->TrackedCount(), 3u);
    // Ends the tracking, so the scene change leaves this object alone and its owner has to release
    // it.
    manager->SetDontDestroy(*taken);
    // These references turn false once their object is destroyed, which a raw pointer cannot tell.
    engine::Ref<Object> a(loose), b(underKept), c(taken);
    LoadScene("Two");
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);  // under an object kept across loads, and still released
    EXPECT_TRUE(c);
    EXPECT_EQ(manager->TrackedCount(), 0u);
    EXPECT_FALSE(manager->ReleaseInstance(nullptr));
    EXPECT_FALSE(manager->ReleaseInstance(loose));  // already gone
    // True although the tracked count is 0: an object that was taken over is still known as one
    // made here.
    EXPECT_TRUE(manager->ReleaseInstance(taken));
    Object& mine = Object::Create("Mine");
    EXPECT_FALSE(manager->ReleaseInstance(&mine));  // not made here, but destroyed all the same
    // The destruction shows after a frame, not inside the release call.
    FrameLoop::RunFrame(0.016);
    EXPECT_FALSE(c);
}

TEST_F(ResourceManagerTest, AnInstanceWhoseRequestIsCancelledIsNotLeftBehind) {
    engine::CancellationSource cancel;
    auto request = manager->InstantiateAsync("Props/Box", nullptr, false, cancel.Token());
    ASSERT_NE(engine::World::Find("Box"), nullptr);  // made at once, handed over a frame later
    cancel.Cancel();
    Finish(request);
    EXPECT_TRUE(request.IsFaulted());
    // One more frame for the destruction of the orphaned box to take effect before searching for
    // it.
    FrameLoop::RunFrame(0.016);
    EXPECT_EQ(engine::World::Find("Box"), nullptr);
    EXPECT_EQ(manager->TrackedCount(), 0u);
}

TEST_F(ResourceManagerTest, InactiveInstancesComeBackUnderTheirParentUnstarted) {
    Object& parent = Object::Create("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    Object* local = Run(manager->InstantiateInactiveAsync("Props/Box", &parent.GetTransform()));
    EXPECT_FALSE(local->ActiveSelf());
    EXPECT_EQ(local->Parent(), &parent);
    // Placed without a pose, it keeps its local position and so sits at the parent's place, x = 10
    // in the world.
    EXPECT_EQ(local->GetTransform().LocalPosition(), engine::Vec3(0, 0, 0));
    Object* posed = Run(manager->InstantiateStaticInactiveAsync(
        "Props/Box", engine::Vec3(0, 5, 0), engine::Math::Identity, &parent.GetTransform()));
    // A given pose is in world space: the parent's offset of 10 does not shift it.
    EXPECT_EQ(posed->GetTransform().Position(), engine::Vec3(0, 5, 0));
    // Neither box has started, since both are inactive; activating the first below runs its hook
    // once and leaves the second untouched.
    EXPECT_EQ(Probe::created, 0);
    local->SetActive(true);
    EXPECT_EQ(Probe::created, 1);
    ASSERT_NE(manager->InactiveRoot(), nullptr);
    // This root must stay inactive, or boxes made under it would start before being handed over.
    EXPECT_FALSE(manager->InactiveRoot()->GetObject().ActiveSelf());
    EXPECT_EQ(manager->InactiveRoot()->GetObject().Name(), "_InactiveInstantiateRoot");
}

TEST_F(ResourceManagerTest, AMissingTemplateFailsTheInstanceAndScenesLoadByName) {
    auto missing = manager->InstantiateAsync("Props/None");
    Finish(missing);
    // A missing template is a fault, unlike a missing asset, which gives null.
    EXPECT_TRUE(missing.IsFaulted());
    auto scene = manager->LoadSceneAsync("Two", LoadSceneMode::Single, true, {});
    auto loaded = Run(scene);
    EXPECT_EQ(engine::SceneManager::ActiveName(), "Two");
    EXPECT_EQ(loaded.key, "Two");
    // An unknown scene name faults within the call, without a frame being run.
    EXPECT_TRUE(manager->LoadSceneAsync("Nowhere", LoadSceneMode::Single, true, {}).IsFaulted());
    EXPECT_TRUE(manager->LoadSceneAsync("One").IsFaulted());  // additive
}

}  // namespace
}  // namespace qz::core
