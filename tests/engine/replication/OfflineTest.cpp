/*
 * Checks that a networked component on an object that was never spawned still stores values, while
 * its change handlers stay quiet and its remote calls go nowhere. No network manager is involved.
 */
#include <gtest/gtest.h>

#include "engine/replication/NetworkObject.h"
#include "engine/replication/RemoteCall.h"
#include "engine/replication/SyncList.h"
#include "engine/replication/SyncVar.h"
#include "engine/scene/Scene.h"

namespace qz::engine::net {
namespace {

class Lamp : public NetworkBehaviour {
public:
    void Dim(int32_t by) { dimmed += by; }

    // The second argument is the value's number within the component, the third its start value.
    // Calls are numbered separately, so `dim` can be 0 as well.
    SyncVar<int32_t> level{this, 0, 3};
    SyncList<float> sides{this, 1};
    ServerCall<&Lamp::Dim> dim{this, 0};
    int heard = 0, dimmed = 0;
};

TEST(OfflineTest, AnObjectThatIsNotSpawnedHoldsValuesAndNotifiesNobody) {
    FrameLoop::Shutdown();
    Object& object = Object::Create("Lamp");
    auto& network = object.AddComponent<NetworkObject>();
    network.SetOffline(true);
    auto& lamp = object.AddComponent<Lamp>();
    lamp.level.OnChange().Subscribe([&](int32_t, int32_t, bool) { ++lamp.heard; });
    lamp.sides.OnChange().Subscribe([&](SyncListOperation, int, float, float, bool) { ++lamp.heard; });

    EXPECT_EQ(lamp.level.Get(), 3);
    EXPECT_TRUE(lamp.level.Set(5));
    // Set reports whether the value changed: 3 to 5 did, 5 to 5 does not.
    EXPECT_FALSE(lamp.level.Set(5));
    lamp.sides.Add(1.5f);
    lamp.sides.Add(2.5f);
    lamp.sides.Set(0, 4.0f);
    EXPECT_EQ(lamp.level.Get(), 5);
    EXPECT_EQ(lamp.sides.Items(), (std::vector<float>{4.0f, 2.5f}));
    // The list holds two items, so index 2 is the first one out of range.
    EXPECT_THROW(lamp.sides.Set(2, 1.0f), std::out_of_range);
    lamp.dim.Send(2);  // not spawned: not sent, and not run here either
    // One level change and three list changes were made with both handlers subscribed.
    EXPECT_EQ(lamp.heard, 0);
    EXPECT_EQ(lamp.dimmed, 0);
    EXPECT_TRUE(lamp.IsOffline());
    EXPECT_FALSE(lamp.IsServer() || lamp.IsClient() || lamp.IsOwner());
    FrameLoop::Shutdown();
}

}  // namespace
}  // namespace qz::engine::net
