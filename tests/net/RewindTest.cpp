#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/replication/NetworkManager.h"
#include "engine/scene/Scene.h"
#include "net/ConnectionToken.h"
#include "net/LagCompensation.h"

namespace qz::network {
namespace {

using engine::Vec3;

TEST(PoseHistoryTest, KeepsTheLastTicksAndInterpolatesBetweenThem) {
    PoseHistoryBuffer ring(4);
    for (uint32_t tick = 10; tick <= 15; ++tick)
        ring.Record(tick, Vec3(float(tick), 0, 0), engine::Math::Identity, false);
    Vec3 p;
    engine::Quat q;
    EXPECT_FALSE(ring.TryGetPose(11, p, q)) << "older than the history";
    ASSERT_TRUE(ring.TryGetPose(13, p, q));
    EXPECT_EQ(p, Vec3(13, 0, 0));
    EXPECT_FALSE(ring.TryGetPose(16, p, q)) << "newer than the last record";
    ring.Clear();
    EXPECT_FALSE(ring.TryGetPose(15, p, q));

    PoseHistoryBuffer sparse(8);
    const engine::Quat turned = engine::Math::Euler(Vec3(0, 90, 0));
    sparse.Record(10, Vec3(0), engine::Math::Identity, false);
    sparse.Record(14, Vec3(4, 0, 0), turned, false);
    ASSERT_TRUE(sparse.TryGetPose(12, p, q));
    EXPECT_EQ(p, Vec3(2, 0, 0));
    EXPECT_NEAR(engine::Math::EulerAngles(q).y, 45.0f, 1e-3f);
    sparse.Record(14, Vec3(4, 0, 0), turned, true);  // a teleport: nothing is interpolated across it
    EXPECT_FALSE(sparse.TryGetPose(12, p, q));
    EXPECT_TRUE(sparse.TryGetPose(14, p, q));
    EXPECT_THROW(PoseHistoryBuffer(0), std::out_of_range);
}

TEST(CapsuleMathTest, SegmentDistancesAndSweeps) {
    float s = 0, t = 0;
    EXPECT_FLOAT_EQ(CapsuleMath::SegmentSegmentDistance(Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec3(0, -1, 2),
                                                        Vec3(0, 1, 2), s, t),
                    2.0f);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(CapsuleMath::SegmentSegmentDistance(Vec3(0), Vec3(0), Vec3(3, 4, 0), Vec3(3, 4, 0), s, t),
                    5.0f);
    EXPECT_FLOAT_EQ(
        CapsuleMath::SegmentSegmentDistance(Vec3(0), Vec3(0, 0, 4), Vec3(1, 0, 1), Vec3(1, 0, 3), s, t),
        1.0f);  // parallel
    float sweep = 0;
    EXPECT_TRUE(CapsuleMath::SweepSphereCapsule(Vec3(-5, 0, 0), Vec3(5, 0, 0), 0.2f, Vec3(0, -1, 0.5f),
                                                Vec3(0, 1, 0.5f), 0.4f, sweep));
    EXPECT_FLOAT_EQ(sweep, 0.5f);
    EXPECT_FALSE(CapsuleMath::SweepSphereCapsule(Vec3(-5, 0, 0), Vec3(5, 0, 0), 0.2f, Vec3(0, -1, 1),
                                                 Vec3(0, 1, 1), 0.4f, sweep));
}

class RewindTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameLoop::Shutdown();
        engine::SceneManager::Reset();
        engine::Time::Reset();
        engine::SceneManager::Register("Room", [](engine::Scene&) {});
        engine::SceneManager::Load("Room");
        engine::FrameLoop::RunFrames(1);
    }
    void TearDown() override { engine::FrameLoop::Shutdown(); }
};

TEST_F(RewindTest, ServerOnlyQueriesWarnAndAnswerNothingElsewhere) {
    engine::Object& o = engine::Object::Create("Framework");
    auto& framework = o.AddComponent<engine::net::NetworkManager>();
    LagCompensationManager rewind;
    rewind.Initialize(framework, 1.0f);
    EXPECT_EQ(rewind.HistoryCapacity(), 31);
    EXPECT_EQ(rewind.MaxCompensationTicks(), 9u);
    std::vector<std::string> warnings;
    int id = engine::Log::AddListener(
        [&](engine::LogLevel, std::string_view text) { warnings.emplace_back(text); });
    EXPECT_EQ(rewind.ResolveRewindTick({95, true}, 2), 0u);
    LagCompensatedBody* hit = nullptr;
    Vec3 point;
    EXPECT_FALSE(rewind.Raycast(Vec3(0), Vec3(0, 0, 1), 10, 0, hit, point));
    engine::Log::RemoveListener(id);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0],
              "[LagCompensation] ResolveRewindTick is server-only and requires the server to be started.");
}

TEST(AdmissionWireTest, TheHandshakeHasItsFixedBytes) {
    auto bytes = [](const auto& message) {
        engine::net::Writer w;
        w.Write(message);
        return std::vector<uint8_t>(w.Data().begin(), w.Data().end());
    };
    const ConnectionToken token{"0", "3", std::nullopt, std::nullopt, 30};
    EXPECT_EQ(bytes(token), (std::vector<uint8_t>{0x02, 0x30, 0x02, 0x33, 0x01, 0x01, 0x1E, 0x00}));
    EXPECT_EQ(bytes(ConnectionResultBroadcast{true, ConnectionRejectReason::None}),
              (std::vector<uint8_t>{0x01, 0x00}));
    EXPECT_EQ(bytes(ConnectionResultBroadcast{false, ConnectionRejectReason::ServerFull}),
              (std::vector<uint8_t>{0x00, 0x08}));
    EXPECT_EQ(bytes(ConnectionResultBroadcast{false, ConnectionRejectReason::TickRateMismatch}),
              (std::vector<uint8_t>{0x00, 0x0C}));
    auto encoded = bytes(ConnectionToken{"1", "", "12345", "proof", 240});
    engine::net::Reader r(encoded);
    EXPECT_EQ(r.Read<ConnectionToken>(), (ConnectionToken{"1", "", "12345", "proof", 240}));
    // A peer's count larger than what it sent is refused before anything is made of it.
    const std::vector<uint8_t> lying{0x7E, 0x30};
    engine::net::Reader bad(lying);
    EXPECT_THROW(bad.Read<ConnectionToken>(), engine::net::MalformedMessage);
}

}  // namespace
}  // namespace qz::network
