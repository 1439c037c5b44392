/*
 * Checks how GameServices picks its backend: its own embedded service on a local port when no
 * server is named, or the named host and port. Each test works in temporary folders, which are
 * declared before the services using them and so outlive them.
 */
#include <gtest/gtest.h>

#include "apps/game/GameServices.h"
#include "engine/core/Log.h"
#include "tests/server/TestClock.h"

namespace qz::apps {
namespace {

TEST(GameServicesTest, ASecondCopyOnTheSameFolderSaysSoAndTheBuiltInServiceIsPinned) {
    engine::Log::SetConsole(false);
    server::testing::TempFolder folder;
    GameOptions options;
    options.dataDir = folder.Path();
    GameServices first(options);
    // Has to stop the test on failure, since the port check below dereferences the embedded
    // service.
    ASSERT_NE(first.Embedded(), nullptr);
    EXPECT_EQ(first.Backend().host, "127.0.0.1");
    EXPECT_EQ(first.Backend().port, first.Embedded()->Port());
    EXPECT_FALSE(first.Backend().pin.empty());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "service.db"));
    try {
        // `first` is still alive here and holds the folder, which is what makes this constructor
        // throw.
        GameServices second(options);
        ADD_FAILURE() << "two copies share one folder";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("another copy of Korvamel is using"), std::string::npos)
            << error.what();
    }
    engine::Log::SetConsole(true);
}

TEST(GameServicesTest, ANamedServerIsUsedAsItStandsAndABadOneIsRefused) {
    server::testing::TempFolder folder;
    GameOptions options;
    options.dataDir = folder.Path();
    options.server = "grill.example:7350";
    GameServices services(options);
    EXPECT_EQ(services.Embedded(), nullptr);
    EXPECT_EQ(services.Backend().host, "grill.example");
    EXPECT_EQ(services.Backend().port, 7350);
    EXPECT_EQ(services.Backend().knownServers, folder.Path() / "known-servers");

    // Brackets keep the colons of an IPv6 address apart from the port; 70000 is above the highest
    // port, 65535.
    struct Case {
        const char* text;
        bool good;
    } cases[] = {{"127.0.0.1:1", true}, {"[::1]:8443", true},  {"host", false},     {"host:", false},
                 {":80", false},        {"host:70000", false}, {"host:12ab", false}};
    for (const Case& c : cases) EXPECT_EQ(GameServices::ParseAddress(c.text).has_value(), c.good) << c.text;
    // `services` still lives on the first folder, so a fresh one ensures the throw comes from the
    // address and not from sharing.
    server::testing::TempFolder other;
    options.dataDir = other.Path();
    options.server = "no-port";
    EXPECT_THROW(GameServices bad(options), std::runtime_error);
}

}  // namespace
}  // namespace qz::apps
