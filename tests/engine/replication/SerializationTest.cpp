/*
 * Pins the wire format byte by byte, so that a change to Writer or Reader that would break it
 * shows up here. Values are written through a fresh Writer and compared with literal bytes, and
 * some are read back. The last test feeds Reader damaged input, which has to end in
 * MalformedMessage.
 */
#include <gtest/gtest.h>

#include "engine/replication/NetworkObject.h"
#include "engine/replication/Serialization.h"

namespace qz::engine::net {
namespace {

std::vector<uint8_t> Bytes(const auto& value) {
    Writer w;
    w.Write(value);
    return std::vector<uint8_t>(w.Data().begin(), w.Data().end());
}

using B = std::vector<uint8_t>;

// Zigzag maps n to 2n, and a negative n to -2n - 1, then sends seven bits per byte, lowest first,
// with the top bit set while more follow. So 64 becomes 128, which no longer fits seven bits and
// goes out as 80 01.
TEST(SerializationTest, IntegersAreZigzagVariableLength) {
    EXPECT_EQ(Bytes(int32_t{0}), (B{0x00}));
    EXPECT_EQ(Bytes(int32_t{-1}), (B{0x01}));
    EXPECT_EQ(Bytes(int32_t{1}), (B{0x02}));
    EXPECT_EQ(Bytes(int32_t{2}), (B{0x04}));
    EXPECT_EQ(Bytes(int32_t{64}), (B{0x80, 0x01}));
    EXPECT_EQ(Bytes(int32_t{8}), (B{0x10}));
    EXPECT_EQ(Bytes(INT32_MIN), (B{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
    EXPECT_EQ(Bytes(INT64_MIN).size(), 10u);
    for (int64_t v : {int64_t{0}, int64_t{-5}, INT64_MAX, INT64_MIN, int64_t{1} << 40}) {
        B bytes = Bytes(v);
        Reader r(bytes);
        EXPECT_EQ(r.Read<int64_t>(), v);
        EXPECT_TRUE(r.AtEnd());
    }
    // 64 and -65 are the first values on either side of zero that need two bytes: they map to 128
    // and 129.
    for (int32_t v : {0, 1, -1, 64, -65, INT32_MAX, INT32_MIN}) {
        B bytes = Bytes(v);
        Reader r(bytes);
        EXPECT_EQ(r.Read<int32_t>(), v);
    }
}

// The length goes first as a zigzag integer, and -1 stands for absent: 01 is absent, 00 is empty,
// 06 is three bytes.
TEST(SerializationTest, TextAndByteArraysTellAbsentFromEmpty) {
    EXPECT_EQ(Bytes(std::optional<std::string>()), (B{0x01}));
    EXPECT_EQ(Bytes(std::optional<std::string>("")), (B{0x00}));
    EXPECT_EQ(Bytes(std::string("abc")), (B{0x06, 'a', 'b', 'c'}));
    std::vector<uint8_t> chunk(16384, 7);
    B encoded = Bytes(chunk);
    ASSERT_EQ(encoded.size(), 16387u);
    // 16384 doubles to 32768, which is 2 shifted left by 14: two empty groups of seven bits, then
    // 02.
    EXPECT_EQ(B(encoded.begin(), encoded.begin() + 3), (B{0x80, 0x80, 0x02}));

    const B absentBytes{0x01}, textBytes{0x06, 'a', 'b', 'c'};
    Reader absent(absentBytes);
    EXPECT_FALSE(absent.Read<std::optional<std::string>>().has_value());
    Reader text(textBytes);
    EXPECT_EQ(text.Read<std::optional<std::string>>(), "abc");
    Writer w;
    EXPECT_THROW(w.WriteString(std::string_view("\xED\xA0\x80")), std::invalid_argument);  // a lone surrogate
}

TEST(SerializationTest, AdmissionStyleRecordMatchesItsBytes) {
    // Four texts and a 16-bit number: "0", "3", absent, absent, 30.
    Writer w;
    w.Write(std::optional<std::string>("0"));
    w.Write(std::optional<std::string>("3"));
    w.Write(std::optional<std::string>());
    w.Write(std::optional<std::string>());
    // A 16-bit number has a fixed width, low byte first, hence 1E 00 and not a zigzag 3C.
    w.Write(uint16_t{30});
    EXPECT_EQ(B(w.Data().begin(), w.Data().end()), (B{0x02, 0x30, 0x02, 0x33, 0x01, 0x01, 0x1E, 0x00}));
    // An enum travels as its underlying type: Full, an int32_t of 4, is zigzagged to 08, while
    // Dish, a uint8_t, stays the plain byte 02.
    enum class Reason : int32_t { None, Full = 4, Tick = 6 };
    enum class Kind : uint8_t { None, Meat, Dish };
    EXPECT_EQ(Bytes(Reason::Full), (B{0x08}));
    EXPECT_EQ(Bytes(Reason::Tick), (B{0x0C}));
    EXPECT_EQ(Bytes(Kind::Dish), (B{0x02}));
    EXPECT_EQ(Bytes(1.0f), (B{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(Bytes(Vec3(0, 0, 0)).size(), 12u);
}

TEST(SerializationTest, NoObjectIsItsOwnCode) {
    // The three bytes carry 131070, the zigzag form of 65535. No further byte follows, unlike for
    // object 5 below.
    EXPECT_EQ(Bytes(NetworkObjectRef()), (B{0xFE, 0xFF, 0x07}));
    const B none{0xFE, 0xFF, 0x07}, five{0x0A, 0x01};
    Reader r(none);
    EXPECT_FALSE(r.Read<NetworkObjectRef>());
    EXPECT_TRUE(r.AtEnd());
    Reader spawned(five);  // object 5, spawned: nobody here has it
    NetworkObjectRef ref = spawned.Read<NetworkObjectRef>();
    // The id survives even when it resolves to no object, so a caller can tell an unknown object
    // from none.
    EXPECT_EQ(ref.ObjectId(), 5);
    EXPECT_FALSE(ref);
}

TEST(SerializationTest, ReadersRefuseCountsAndIntegersThatCannotBeTrue) {
    struct Case {
        const char* name;
        B bytes;
    };
    // Each entry is read as an optional text, so its first integer is the count. 03 decodes to -2;
    // 08 promises four bytes where three follow; the huge count is 1073741823 and must be refused
    // as malformed, not end in a failed allocation; 1F in a fifth byte sets a 33rd bit; C3 opens a
    // two-byte character that never ends.
    const Case cases[] = {
        {"count below -1", {0x03}},
        {"count past the end", {0x08, 'a', 'b', 'c'}},
        {"huge count", {0xFE, 0xFF, 0xFF, 0xFF, 0x07}},
        {"six-byte 32-bit integer", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
        {"32-bit integer out of range", {0xFF, 0xFF, 0xFF, 0xFF, 0x1F}},
        {"ends inside an integer", {0x80}},
        {"empty", {}},
        {"not UTF-8", {0x02, 0xC3}},
    };
    for (const Case& c : cases) {
        Reader r(c.bytes);
        EXPECT_THROW(r.Read<std::optional<std::string>>(), MalformedMessage) << c.name;
    }
    // Eleven continuation bytes exceed the ten a 64-bit integer can take, three bytes are one
    // short of a float, and 10 announces eight bytes where two are left.
    const B eleven(11, 0x80), three{1, 2, 3}, shortArray{0x10, 1, 2};
    Reader longInt(eleven);
    EXPECT_THROW(longInt.Read<int64_t>(), MalformedMessage);
    Reader shortFloat(three);
    EXPECT_THROW(shortFloat.Read<float>(), MalformedMessage);
    Reader array(shortArray);
    EXPECT_THROW(array.ReadByteArray(), MalformedMessage);
}

}  // namespace
}  // namespace qz::engine::net
