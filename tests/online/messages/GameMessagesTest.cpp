/*
 * Pins down the bytes of the network messages, so that a changed field order or number format
 * shows up as a failure. Values are encoded and compared with literal bytes, or decoded again and
 * compared field by field, and broken input must throw MalformedMessage. Integers are written
 * zigzag (0, -1, 1, -2 become 0, 1, 2, 3) in groups of seven bits, lowest first, and strings and
 * byte arrays carry such a number as their length.
 */
#include <gtest/gtest.h>

#include "online/messages/GameMessages.h"

namespace qz {
namespace {

using engine::net::MalformedMessage;
using engine::net::Reader;
using engine::net::Writer;
using Bytes = std::vector<uint8_t>;

template <typename T>
Bytes Encode(const T& value) {
    Writer w;
    w.Write(value);
    // Copied out, because the writer and its buffer end with this function.
    return {w.Data().begin(), w.Data().end()};
}

template <typename T>
T Decode(const Bytes& bytes) {
    Reader r(bytes);
    T value = r.Read<T>();
    // Bytes left over mean that reading and writing disagree about the fields, even when the value
    // looks right.
    EXPECT_TRUE(r.AtEnd());
    return value;
}

TEST(GameMessagesTest, PlayerBroadcastsAreTheirFieldsAndNothingElse) {
    using namespace network;
    EXPECT_EQ(Encode(PlayerSeatAssignmentBroadcast{2}), Bytes{0x04});
    EXPECT_EQ(Encode(PlayerSeatAssignmentBroadcast{-1}), Bytes{0x01});
    // 64 becomes 128 in zigzag, which no longer fits seven bits: 0x80 holds the low seven with the
    // mark for more, 0x01 the rest.
    EXPECT_EQ(Encode(PlayerSeatAssignmentBroadcast{64}), (Bytes{0x80, 0x01}));
    // An absent string is the length -1, written 0x01, and an empty one the length 0. "abc" has
    // length 3, written 0x06.
    EXPECT_EQ(Encode(PlayerProfileBroadcast{std::nullopt}), Bytes{0x01});
    EXPECT_EQ(Encode(PlayerProfileBroadcast{""}), Bytes{0x00});
    EXPECT_EQ(Encode(PlayerProfileBroadcast{"abc"}), (Bytes{0x06, 'a', 'b', 'c'}));
    EXPECT_EQ(Encode(PlayerRosterBroadcast{"[]"}), (Bytes{0x04, '[', ']'}));

    // Absent and empty names survive the trip apart.
    EXPECT_FALSE(Decode<PlayerProfileBroadcast>({0x01}).DisplayName.has_value());
    EXPECT_EQ(Decode<PlayerProfileBroadcast>({0x00}).DisplayName, std::optional<std::string>(""));
    EXPECT_EQ(Decode<PlayerProfileBroadcast>({0x06, 'a', 'b', 'c'}).DisplayName,
              std::optional<std::string>("abc"));
    EXPECT_EQ(Decode<PlayerSeatAssignmentBroadcast>({0x80, 0x01}).SeatIndex, 64);
}

TEST(GameMessagesTest, ShareRecordsKeepTheirFieldOrder) {
    using namespace network::avatarshare;
    const Bytes ack = Encode(AvatarShareAck{"t", 8, true});
    EXPECT_EQ(ack, (Bytes{0x02, 't', 0x10, 0x01}));

    AvatarShareDownloadChunk chunk{"x", 3, Bytes(16384, 0xAB)};
    const Bytes wire = Encode(chunk);
    // Two bytes for "x", one for index 3, three for the length and then the data. The length 16384
    // becomes 32768, hence 0x80 0x80 0x02.
    ASSERT_EQ(wire.size(), 2u + 1u + 3u + 16384u);
    EXPECT_EQ((Bytes{wire[3], wire[4], wire[5]}), (Bytes{0x80, 0x80, 0x02}));
    const auto back = Decode<AvatarShareDownloadChunk>(wire);
    EXPECT_EQ(back.ChunkIndex, 3);
    EXPECT_EQ(back.Data, chunk.Data);

    AvatarShareUploadBegin begin{"id", "mod/a.vrm#0badf00d", std::string(64, 'f'), 41943040, 2560, 7, true};
    const auto again = Decode<AvatarShareUploadBegin>(Encode(begin));
    EXPECT_EQ(again.TransferId, begin.TransferId);
    EXPECT_EQ(again.AvatarId, begin.AvatarId);
    EXPECT_EQ(again.Sha256, begin.Sha256);
    EXPECT_EQ(again.SizeBytes, 41943040);
    EXPECT_EQ(again.TotalChunks, 2560);
    EXPECT_EQ(again.NextChunkIndex, 7);
    EXPECT_TRUE(again.RestartWindow);

    const auto announce =
        Decode<AvatarShareAnnounce>(Encode(AvatarShareAnnounce{std::nullopt, "", -5, 32766, true}));
    EXPECT_FALSE(announce.AvatarId.has_value());
    EXPECT_EQ(announce.Sha256, std::optional<std::string>(""));
    // Negative sizes pass through unchanged: decoding restores the value and does not judge
    // whether it makes sense.
    EXPECT_EQ(announce.SizeBytes, -5);
    EXPECT_EQ(announce.OwnerConnectionId, 32766);
    EXPECT_FALSE(Decode<AvatarShareUploadChunk>(Encode(AvatarShareUploadChunk{"t", 0, std::nullopt})).Data);
}

TEST(GameMessagesTest, CarriedRecordsWriteEveryField) {
    // The two floats take 8 bytes and the level one to five: 0 and 4 need one, -70 becomes 139 and
    // needs two, the largest needs five. That gives the range from 9 to 13.
    for (const int level : {0, 4, -70, 1 << 20, std::numeric_limits<int32_t>::max()}) {
        const Bytes wire = Encode(GrillSideState{1.5f, level, 2.5f});
        EXPECT_GE(wire.size(), 9u);
        EXPECT_LE(wire.size(), 13u);
        EXPECT_EQ((Bytes{wire[0], wire[1], wire[2], wire[3]}), (Bytes{0x00, 0x00, 0xC0, 0x3F}));  // 1.5f
        EXPECT_EQ(Decode<GrillSideState>(wire), (GrillSideState{1.5f, level, 2.5f}));
    }

    const Bytes none = Encode(VRGrabRequest{});
    // A request with nothing set: kind 0, then 65535 for no meat object (131070 in zigzag, three
    // bytes), then an absent path. The 24 zero bytes are two vectors of three floats.
    Bytes expected{0x00, 0xFE, 0xFF, 0x07, 0x01};
    expected.resize(expected.size() + 24, 0x00);
    EXPECT_EQ(none, expected);

    VRGrabRequest dish;
    dish.kind = VRGrabTargetKind::Dish;
    dish.dishPath = "Table/Plate_1";
    dish.localGrabPoint = {0.25f, -1.0f, 2.0f};
    dish.localGrabForward = {0.0f, 0.0f, 1.0f};
    const VRGrabRequest back = Decode<VRGrabRequest>(Encode(dish));
    EXPECT_EQ(back.kind, VRGrabTargetKind::Dish);
    EXPECT_FALSE(back.meat);
    EXPECT_EQ(back.dishPath, "Table/Plate_1");
    EXPECT_EQ(back.localGrabPoint, dish.localGrabPoint);
    EXPECT_EQ(back.localGrabForward, dish.localGrabForward);
    // The kind is not zigzag encoded, or Meat would come out as 0x02.
    EXPECT_EQ(Encode(VRGrabTargetKind::Meat), Bytes{0x01});
}

TEST(GameMessagesTest, PeerCountsAreCheckedBeforeAnythingIsAllocated) {
    using namespace network;
    const std::vector<Bytes> malformed = {
        {},                                    // nothing at all
        {0x03},                                // a count of -2
        {0x0A, 'a'},                           // five bytes promised, one sent
        {0xFE, 0xFF, 0xFF, 0xFF, 0x0F},        // about two thousand million bytes promised
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x01},  // an integer longer than five bytes
        {0x04, 0xC3, 0x28},                    // not UTF-8
    };
    for (const Bytes& bytes : malformed) {
        Reader r(bytes);
        EXPECT_THROW(r.Read<PlayerProfileBroadcast>(), MalformedMessage) << testing::PrintToString(bytes);
    }
    // Two zero bytes fill the fields before the data, whose length then claims 2147483647 bytes
    // with none following.
    const Bytes hugeChunk{0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x0F};
    Reader chunk(hugeChunk);
    EXPECT_THROW(chunk.Read<avatarshare::AvatarShareUploadChunk>(), MalformedMessage);
    const Bytes longSeat{0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
    Reader seat(longSeat);
    EXPECT_THROW(seat.Read<PlayerSeatAssignmentBroadcast>(), MalformedMessage);
    // Eleven bytes for one integer, where a 64-bit value needs ten at most.
    const Bytes longSize{0x00, 0x00, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
    Reader big(longSize);
    EXPECT_THROW(big.Read<avatarshare::AvatarShareOffer>(), MalformedMessage);
}

}  // namespace
}  // namespace qz
