/*
 * Checks how a singleton component finds its instance: first among objects tagged GameController,
 * then by type with a warning. A found instance is cached per type until it is destroyed or
 * cleared, and a failed search is not cached. The fixture collects warnings through a log
 * listener, as their number shows when a search took place.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "foundation/core/SingletonComponent.h"

namespace qz::core {
namespace {

struct SoundManager : SingletonComponent<SoundManager> {};
// A second type shows that each one keeps a cache of its own.
struct InputManager : SingletonComponent<InputManager> {};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameLoop::Shutdown();
        engine::Log::SetConsole(false);
        // The listener holds a pointer to the fixture, so TearDown has to remove it before the
        // fixture is gone.
        listener = engine::Log::AddListener([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Warning) warnings.emplace_back(line);
        });
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener);
        engine::Log::SetConsole(true);
        SoundManager::ClearInstance();
        InputManager::ClearInstance();
        engine::FrameLoop::Shutdown();
    }
    int listener = 0;
    std::vector<std::string> warnings;
};

TEST_F(SingletonTest, FindsTaggedManagersFirstAndCachesEachTypeApart) {
    // Made before the tagged ones, so a search by type alone could come upon it first.
    engine::Object& untagged = engine::Object::Create("Loose");
    untagged.AddComponent<SoundManager>();
    engine::Object& first = engine::Object::Create("First");
    first.SetTag("GameController");
    auto& tagged = first.AddComponent<SoundManager>();
    engine::Object& second = engine::Object::Create("Second");
    second.SetTag("GameController");
    second.AddComponent<SoundManager>();

    EXPECT_TRUE(SoundManager::IsEmpty());  // no search until asked
    EXPECT_EQ(SoundManager::Instance(), &tagged);
    EXPECT_FALSE(SoundManager::IsEmpty());
    EXPECT_TRUE(InputManager::IsEmpty());
    EXPECT_TRUE(warnings.empty());

    first.Destroy();
    engine::FrameLoop::RunFrame(0.016);
    EXPECT_TRUE(SoundManager::IsEmpty());
    // Destroying the cached instance emptied the cache; the next call searches again and still
    // prefers the other tagged object over the loose one.
    EXPECT_EQ(&SoundManager::Instance()->GetObject(), &second);
}

TEST_F(SingletonTest, AManagerFoundOnlyByTypeWarnsOnceAndAMissingOneEveryTime) {
    engine::Object::Create("Loose").AddComponent<SoundManager>();
    ASSERT_NE(SoundManager::Instance(), nullptr);
    // Answered from the cache, so no second warning is added.
    SoundManager::Instance();
    ASSERT_EQ(warnings.size(), 1u);
    // Finding the text at position 0 means the line starts with the type's namespace.
    EXPECT_EQ(warnings[0].rfind("qz.core.", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find(" is nothing From Singleton Tags. FindByType: Loose"), std::string::npos);

    EXPECT_EQ(InputManager::Instance(), nullptr);
    EXPECT_EQ(InputManager::Instance(), nullptr);
    // One from the search by type plus two from the missing manager: with nothing to cache, each
    // call searches and warns again.
    EXPECT_EQ(warnings.size(), 3u);
}

}  // namespace
}  // namespace qz::core
