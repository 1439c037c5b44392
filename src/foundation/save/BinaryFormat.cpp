/*
 * Turns save values into bytes and back. BinaryWriter appends to a growing buffer, and
 * BinaryReader moves a position through a span it does not own, with each read going through Take
 * for its bounds check. RecordWriter gathers every slot in a buffer of its own first, because the
 * slot lengths stand ahead of the values. RecordReader walks that header once, notes where each
 * slot starts and later hands out separate readers. The writing and reading methods mirror each
 * other, so a change of layout has to be made on both sides.
 */
#include "foundation/save/BinaryFormat.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/core/Utf8.h"

namespace qz::save {
namespace {

// Append and the fixed-width reads copy raw memory without swapping bytes.
static_assert(std::endian::native == std::endian::little, "the save layout is written as in memory");

// Marker bytes of the compact integer form; the value follows in the named width.
enum LengthMarker : uint8_t {
    // As signed bytes the markers are -128 to -121, which is why the one-byte form ends at -120.
    Int64 = 0x80,
    UInt64 = 0x81,
    Int32 = 0x82,
    UInt32 = 0x83,
    Int16 = 0x84,
    UInt16 = 0x85,
    Int8 = 0x86,
    UInt8 = 0x87,
};

template <typename T>
void Append(std::vector<uint8_t>& out, T value) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.insert(out.end(), raw, raw + sizeof(T));
}

}  // namespace

void BinaryWriter::WriteInt32(int32_t value) {
    Append(bytes, value);
}

void BinaryWriter::WriteInt64(int64_t value) {
    Append(bytes, value);
}

void BinaryWriter::WriteFloat(float value) {
    Append(bytes, value);
}

// Picks the shortest signed form: 100 is the single byte 0x64, 200 becomes 0x84 0xC8 0x00, and -5
// is the single byte 0xFB.
void BinaryWriter::WriteLength(int32_t value) {
    if (value >= 0) {
        if (value <= 127) {
            WriteByte(static_cast<uint8_t>(value));
        } else if (value <= std::numeric_limits<int16_t>::max()) {
            WriteByte(Int16);
            Append(bytes, static_cast<int16_t>(value));
        } else {
            WriteByte(Int32);
            Append(bytes, value);
        }
        return;
    }
    // -128 to -121 would look like markers, so they take the Int8 marker and a second byte.
    if (value >= -120) {
        WriteByte(static_cast<uint8_t>(static_cast<int8_t>(value)));
    } else if (value >= std::numeric_limits<int8_t>::min()) {
        WriteByte(Int8);
        Append(bytes, static_cast<int8_t>(value));
    } else if (value >= std::numeric_limits<int16_t>::min()) {
        WriteByte(Int16);
        Append(bytes, static_cast<int16_t>(value));
    } else {
        WriteByte(Int32);
        Append(bytes, value);
    }
}

// The head tells the cases apart: -1 is absent, 0 is empty, and other texts store the complement
// of their byte count. Three ASCII letters give -4, then 3 units, then the 3 bytes.
void BinaryWriter::WriteText(const std::optional<std::string>& text) {
    if (!text) {
        WriteInt32(-1);
        return;
    }
    // The complement of 0 is -1, the head of an absent text, so an empty text needs its own case.
    if (text->empty()) {
        WriteInt32(0);
        return;
    }
    WriteInt32(~static_cast<int32_t>(text->size()));
    WriteInt32(static_cast<int32_t>(engine::Utf8::Utf16Length(*text)));
    bytes.insert(bytes.end(), text->begin(), text->end());
}

void BinaryWriter::WriteTextIntMap(const std::optional<TextIntMap>& map) {
    if (!map) {
        WriteInt32(-1);
        return;
    }
    WriteInt32(static_cast<int32_t>(map->size()));
    for (const auto& [key, value] : *map) {
        WriteText(key);
        WriteInt32(value);
    }
}

std::span<const uint8_t> BinaryReader::Take(size_t count) {
    // Comparing with the remainder avoids a sum of position and count that could wrap. A failed
    // read leaves position where it was.
    if (count > Remaining())
        throw SaveFormatError(fmt::format("save data ends early: {} bytes wanted at offset {}, {} left",
                                          count, position, Remaining()));
    auto taken = data.subspan(position, count);
    position += count;
    return taken;
}

uint8_t BinaryReader::ReadByte() {
    return Take(1)[0];
}

int32_t BinaryReader::ReadInt32() {
    int32_t value;
    std::memcpy(&value, Take(4).data(), 4);
    return value;
}

int64_t BinaryReader::ReadInt64() {
    int64_t value;
    std::memcpy(&value, Take(8).data(), 8);
    return value;
}

float BinaryReader::ReadFloat() {
    float value;
    std::memcpy(&value, Take(4).data(), 4);
    return value;
}

// Accepts the unsigned and 64-bit codes too, though WriteLength never produces them.
int32_t BinaryReader::ReadLength() {
    auto first = static_cast<int8_t>(ReadByte());
    if (first >= -120) return first;
    // The argument only selects the width to read; its value is ignored.
    auto read = [this]<typename T>(T) {
        T value;
        std::memcpy(&value, Take(sizeof(T)).data(), sizeof(T));
        return value;
    };
    // A UInt32 of 3000000000 is refused here instead of turning into a negative number.
    auto fit = [this](auto value) {
        if (!std::in_range<int32_t>(value))
            throw SaveFormatError(fmt::format("integer at offset {} does not fit 32 bits", position));
        return static_cast<int32_t>(value);
    };
    switch (static_cast<uint8_t>(first)) {
        case UInt8: return read(uint8_t{});
        case Int8: return read(int8_t{});
        case UInt16: return read(uint16_t{});
        case Int16: return read(int16_t{});
        case UInt32: return fit(read(uint32_t{}));
        case Int32: return read(int32_t{});
        case UInt64: return fit(read(uint64_t{}));
        case Int64: return fit(read(int64_t{}));
        default: break;
    }
    throw SaveFormatError(
        fmt::format("unknown integer code {:#04x} at offset {}", static_cast<uint8_t>(first), position - 1));
}

std::optional<std::string> BinaryReader::ReadText() {
    int32_t head = ReadInt32();
    if (head == -1) return std::nullopt;
    if (head == 0) return std::string();
    // A positive head counts UTF-16 units of two bytes, low byte first; WriteText never writes
    // this form. A head of 3 takes 6 bytes.
    if (head > 0) {
        auto raw = Take(static_cast<size_t>(head) * 2);
        std::u16string units(static_cast<size_t>(head), u'\0');
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
        return engine::Utf8::FromUtf16(units);
    }
    auto byteCount = static_cast<size_t>(~head);
    ReadInt32();  // the UTF-16 unit count, which the bytes already imply
    auto text = Take(byteCount);
    return std::string(text.begin(), text.end());
}

std::optional<TextIntMap> BinaryReader::ReadTextIntMap() {
    int32_t count = ReadInt32();
    if (count == -1) return std::nullopt;
    if (count < 0) throw SaveFormatError(fmt::format("map of {} entries at offset {}", count, position - 4));
    TextIntMap map;
    // Nothing is reserved from count, so an oversized one ends in Take's error once the data runs
    // out.
    for (int32_t i = 0; i < count; ++i) {
        size_t at = position;
        auto key = ReadText();
        if (!key) throw SaveFormatError(fmt::format("map key at offset {} is absent", at));
        int32_t value = ReadInt32();
        if (!map.emplace(std::move(*key), value).second)
            throw SaveFormatError(fmt::format("map key at offset {} is repeated", at));
    }
    return map;
}

void BinaryReader::Skip(size_t count) {
    Take(count);
}

// Slots of 4, 0 and 1 bytes give the header 3, 4, 0, 1 and then 5 bytes of values. The count has a
// single byte, and 255 there means an absent record, so a record can have at most 254 slots.
void RecordWriter::WriteTo(BinaryWriter& out) const {
    out.WriteByte(static_cast<uint8_t>(slots.size()));
    for (const BinaryWriter& slot : slots) out.WriteLength(static_cast<int32_t>(slot.Bytes().size()));
    for (const BinaryWriter& slot : slots) out.WriteBytes(slot.Bytes());
}

RecordReader::RecordReader(BinaryReader& outer) : data(outer.Data()) {
    uint8_t count = outer.ReadByte();
    // An absent record ends after this byte. SlotCount stays 0, so Slot returns nothing for every
    // index.
    if (count == RecordWriter::AbsentMarker) {
        absent = true;
        return;
    }
    lengths.reserve(count);
    for (int i = 0; i < count; ++i) {
        size_t at = outer.Position();
        int32_t length = outer.ReadLength();
        if (length < 0) throw SaveFormatError(fmt::format("negative member length at offset {}", at));
        lengths.push_back(length);
    }
    offsets.reserve(count);
    // The values begin only after the last length, hence the second pass. Skip also proves that
    // each slot lies within the data, and it steps over slots the record type does not know.
    for (int32_t length : lengths) {
        offsets.push_back(outer.Position());
        outer.Skip(static_cast<size_t>(length));
    }
}

std::optional<BinaryReader> RecordReader::Slot(int index) const {
    // An index past the stored count is normal for content written with fewer slots, and is
    // treated like an empty slot.
    if (index < 0 || index >= SlotCount() || lengths[static_cast<size_t>(index)] == 0) return std::nullopt;
    // The new reader gets the whole data, so the offsets in its error messages count from the
    // start of the content.
    return BinaryReader(data, offsets[static_cast<size_t>(index)]);
}

}  // namespace qz::save
