/*
 * Pins the byte layout of the save format from both sides: the exact bytes BinaryWriter must give,
 * and the bytes BinaryReader must take or refuse with SaveFormatError. Lengths, texts and maps
 * come first, then records built from them, where Serialize and Deserialize go through a type's
 * WriteTo and ReadFrom. Many expected bytes are spelled out, since a round trip alone would still
 * pass if writer and reader changed together.
 */
#include <gtest/gtest.h>

#include "foundation/save/BinaryFormat.h"

namespace qz::save {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes LengthBytes(int32_t value) {
    BinaryWriter out;
    out.WriteLength(value);
    return out.Take();
}

// Also expects the code to be used up, so a reader that gets the value right but stops early still
// fails.
int32_t ReadLengthOf(const Bytes& bytes) {
    BinaryReader in(bytes);
    int32_t value = in.ReadLength();
    EXPECT_EQ(in.Remaining(), 0u);
    return value;
}

TEST(BinaryFormatTest, LengthsUseTheShortestCodeAndReadBack) {
    // Values from -120 to 127 are their own single byte. Beyond that a lead byte gives the width
    // and the value follows, low byte first: 128 is 0x84 for 16 bits, then 0x80 0x00. As a single
    // byte -121 would be 0x87, which is itself a lead byte, so it becomes 0x86 0x87.
    const struct {
        int32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x84, 0x80, 0x00}},
        {32767, {0x84, 0xFF, 0x7F}},
        {32768, {0x82, 0x00, 0x80, 0x00, 0x00}},
        {-1, {0xFF}},
        {-120, {0x88}},
        {-121, {0x86, 0x87}},
        {-128, {0x86, 0x80}},
        {-129, {0x84, 0x7F, 0xFF}},
        {-32769, {0x82, 0xFF, 0x7F, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LengthBytes(c.value), c.bytes) << c.value;
        EXPECT_EQ(ReadLengthOf(c.bytes), c.value) << c.value;
    }
}

TEST(BinaryFormatTest, ReaderAcceptsEveryWidthButRefusesValuesBeyond32Bits) {
    // These leads do not occur in the writer's cases above, yet the reader takes them while the
    // value fits an int32_t: 0x87 is unsigned, so 0xFF after it is 255 and not -1.
    const struct {
        Bytes bytes;
        int32_t value;
    } accepted[] = {
        {{0x87, 0xFF}, 255},
        {{0x85, 0xFF, 0xFF}, 65535},
        {{0x83, 0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFF},
        {{0x81, 5, 0, 0, 0, 0, 0, 0, 0}, 5},
        {{0x80, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -2},
    };
    for (const auto& c : accepted) EXPECT_EQ(ReadLengthOf(c.bytes), c.value);

    // Values out of range are refused and not cut to 32 bits, where 2^32 would turn into a
    // believable 0.
    const Bytes refused[] = {
        {0x83, 0x00, 0x00, 0x00, 0x80},                          // 2^31 unsigned
        {0x81, 0, 0, 0, 0, 1, 0, 0, 0},                          // 2^32
        {0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF},  // below -2^31
        {0x84, 0x01},                                            // cut short
        {},
    };
    for (const Bytes& bytes : refused) {
        BinaryReader in(bytes);
        EXPECT_THROW(in.ReadLength(), SaveFormatError);
    }
}

TEST(BinaryFormatTest, TextsKeepAbsentEmptyAndUnicodeApart) {
    // The int32 in front tells the forms apart: -1 is absent, 0 is empty, and UTF-8 has the
    // complement of its byte count, then its count of UTF-16 units. Eight bytes give ~8 = -9,
    // stored as 0xF7 0xFF 0xFF 0xFF.
    BinaryWriter out;
    out.WriteText(std::nullopt);
    out.WriteText(std::string());
    out.WriteText(std::string("焼肉 A"));            // 3 + 3 + 2 UTF-8 bytes, 4 UTF-16 units
    out.WriteText(std::string("\xF0\x9F\x8D\x96"));  // one character outside the BMP: 2 units
    Bytes bytes = out.Take();
    Bytes expectedHead = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xF7, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0};
    ASSERT_GE(bytes.size(), expectedHead.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16), expectedHead);
    // The third text ends at 16 + 8 = 24, where the fourth one's header starts.
    EXPECT_EQ(bytes[24], 0xFB);  // ~4 bytes
    EXPECT_EQ(bytes[28], 2);     // units

    BinaryReader in(bytes);
    EXPECT_EQ(in.ReadText(), std::nullopt);
    EXPECT_EQ(in.ReadText(), std::string());
    EXPECT_EQ(in.ReadText(), std::string("焼肉 A"));
    EXPECT_EQ(in.ReadText(), std::string("\xF0\x9F\x8D\x96"));
    EXPECT_EQ(in.Remaining(), 0u);
}

// A positive header counts UTF-16 units. With 3 the text ends after 0xD83C, half of a pair; with 4
// the pair D83C DF56 becomes one character of four UTF-8 bytes.
TEST(BinaryFormatTest, ReaderAcceptsTheUtf16FormOfTexts) {
    // 3 units: 'a', U+713C, then a surrogate pair for U+1F356
    const Bytes lone = {3, 0, 0, 0, 'a', 0, 0x3C, 0x71, 0x3C, 0xD8, 0x56, 0xDF};
    Bytes whole = lone;
    whole[0] = 4;
    BinaryReader in(lone);
    BinaryReader pair(whole);
    EXPECT_EQ(in.ReadText(),
              std::string("a\xE7\x84\xBC\xEF\xBF\xBD"));  // the lone high surrogate is replaced
    EXPECT_EQ(pair.ReadText(), std::string("a\xE7\x84\xBC\xF0\x9F\x8D\x96"));
}

TEST(BinaryFormatTest, MapsRoundTripAndRefuseRepeatedOrMissingKeys) {
    BinaryWriter out;
    out.WriteTextIntMap(TextIntMap{{"m_score", 1200}, {"m_time", -1}});
    out.WriteTextIntMap(std::nullopt);
    Bytes bytes = out.Take();
    BinaryReader in(bytes);
    EXPECT_EQ(in.ReadTextIntMap(), (TextIntMap{{"m_score", 1200}, {"m_time", -1}}));
    EXPECT_EQ(in.ReadTextIntMap(), std::nullopt);

    // A count of 2, then the pairs k = 0 and k = 1, written piece by piece in the map's layout.
    BinaryWriter twice;
    twice.WriteInt32(2);
    for (int i = 0; i < 2; ++i) {
        twice.WriteText(std::string("k"));
        twice.WriteInt32(i);
    }
    BinaryReader repeated(twice.Bytes());
    EXPECT_THROW(repeated.ReadTextIntMap(), SaveFormatError);

    // A count of 1, a key whose header is -1 for absent, then the value 1.
    Bytes nullKey = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
    BinaryReader absentKey(nullKey);
    EXPECT_THROW(absentKey.ReadTextIntMap(), SaveFormatError);
}

TEST(BinaryFormatTest, TextLongerThanTheDataFails) {
    BinaryWriter out;
    out.WriteText(std::string("NAME_01234"));
    Bytes bytes = out.Take();
    // The text takes 8 header bytes and 10 of content; now only 9 of those 10 are left.
    bytes.pop_back();
    BinaryReader in(bytes);
    EXPECT_THROW(in.ReadText(), SaveFormatError);
}

// A record of three slots, the middle one a text, standing in for one version of a saved type.
struct Sample {
    static constexpr int SlotCount = 3;
    int32_t a = 0;
    std::optional<std::string> b;
    bool c = false;

    // The slot number is what ties a stored value to its field, so it must match ReadFrom, and a
    // new field takes a new slot at the end, as in Newer.
    void WriteTo(RecordWriter& out) const {
        out.Slot(0).WriteInt32(a);
        out.Slot(1).WriteText(b);
        out.Slot(2).WriteBool(c);
    }
    // A slot that is missing or empty gives a false result, and the field keeps the value the
    // object started with.
    void ReadFrom(const RecordReader& in) {
        if (auto r = in.Slot(0)) a = r->ReadInt32();
        if (auto r = in.Slot(1)) b = r->ReadText();
        if (auto r = in.Slot(2)) c = r->ReadBool();
    }
};

// An older version that knew only the first slot, and a newer one with a fourth.
struct Older {
    static constexpr int SlotCount = 1;
    int32_t a = 0;
    void WriteTo(RecordWriter& out) const { out.Slot(0).WriteInt32(a); }
    void ReadFrom(const RecordReader& in) {
        if (auto r = in.Slot(0)) a = r->ReadInt32();
    }
};
struct Newer {
    static constexpr int SlotCount = 4;
    Sample base;
    float d = 0;
    void WriteTo(RecordWriter& out) const {
        base.WriteTo(out);
        out.Slot(3).WriteFloat(d);
    }
    void ReadFrom(const RecordReader& in) {
        base.ReadFrom(in);
        if (auto r = in.Slot(3)) d = r->ReadFloat();
    }
};

TEST(BinaryFormatTest, RecordsToleratePartsAddedOrDropped) {
    Bytes sample = Serialize(Sample{7, "x", true});
    // A count of 3, the slot lengths 4, 9 and 1, then the contents. The text takes 9: the header
    // ~1, the unit count 1 and its one letter.
    EXPECT_EQ(sample, (Bytes{3, 4, 9, 1, 7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'x', 1}));

    std::optional<Sample> fromOlder = Deserialize<Sample>(Serialize(Older{42}));
    ASSERT_TRUE(fromOlder);
    EXPECT_EQ(fromOlder->a, 42);
    EXPECT_EQ(fromOlder->b, std::nullopt);
    EXPECT_FALSE(fromOlder->c);

    Newer newer{{5, "yz", true}, 2.5f};
    std::optional<Sample> fromNewer = Deserialize<Sample>(Serialize(newer));
    ASSERT_TRUE(fromNewer);
    EXPECT_EQ(fromNewer->a, 5);
    EXPECT_EQ(fromNewer->b, "yz");
    EXPECT_TRUE(fromNewer->c);

    std::optional<Newer> newerBack = Deserialize<Newer>(Serialize(newer));
    ASSERT_TRUE(newerBack);
    EXPECT_EQ(newerBack->d, 2.5f);
}

TEST(BinaryFormatTest, EmptySlotsAreSkippedByTheirLengths) {
    // Slot 1 written empty: its value keeps the new object's absent text, and slot 2 still lines up.
    Bytes bytes = {3, 4, 0, 1, 9, 0, 0, 0, 1};
    std::optional<Sample> read = Deserialize<Sample>(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->a, 9);
    EXPECT_EQ(read->b, std::nullopt);
    EXPECT_TRUE(read->c);
}

TEST(BinaryFormatTest, AbsentAndDamagedRecords) {
    // A count byte of 255 marks an absent record, which is a valid answer and no error.
    EXPECT_EQ(Deserialize<Sample>(Bytes{255}), std::nullopt);

    Bytes whole = Serialize(Sample{7, "x", true});
    // Cuts after 0 to 17 of the 18 bytes. A cut record must not pass for an older one with fewer
    // slots.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_THROW(Deserialize<Sample>(part), SaveFormatError) << "cut at " << cut;
    }
    Bytes negativeLength = {1, 0xFF, 0};
    EXPECT_THROW(Deserialize<Sample>(negativeLength), SaveFormatError);
    // The second length, 0x84 0x00 0x01, is 256, while only the 4 bytes of slot 0 follow.
    Bytes pastTheEnd = {2, 4, 0x84, 0x00, 0x01, 1, 0, 0, 0};
    EXPECT_THROW(Deserialize<Sample>(pastTheEnd), SaveFormatError);
}

}  // namespace
}  // namespace qz::save
