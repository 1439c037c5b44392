/*
 * Turns field values into bytes at the end of a growing buffer, and back by moving a position
 * through a viewed span. Floats, vectors and quaternions rest on the fixed 32-bit form, while
 * signed integers pass through zigzag and then the 7-bit packing. Text and byte arrays put such an
 * integer in front as their length. The two halves must mirror each other exactly, since no type
 * or field marks go on the wire.
 */
#include "engine/replication/Serialization.h"

#include <bit>
#include <cstring>

#include "engine/core/Utf8.h"

namespace qz::engine::net {

namespace {

// Folds the sign into the lowest bit so that small values of either sign pack short: 0, -1, 1, -2
// become 0, 1, 2, 3. The right shift of a negative value gives all ones, which flips the remaining
// bits.
uint64_t ZigZag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t UnZigZag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

}  // namespace

void Writer::WriteUInt16(uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void Writer::WriteUInt32Fixed(uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Low seven bits go first, and the top bit of a byte says that more follow: 300 becomes 0xAC 0x02.
// Zero still takes one byte.
void Writer::WritePacked(uint64_t value) {
    while (value >= 0x80) {
        bytes.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    bytes.push_back(static_cast<uint8_t>(value));
}

void Writer::WriteInt32(int32_t value) {
    WritePacked(ZigZag(value));
}
void Writer::WriteInt64(int64_t value) {
    WritePacked(ZigZag(value));
}

void Writer::WriteFloat(float value) {
    WriteUInt32Fixed(std::bit_cast<uint32_t>(value));
}

void Writer::WriteVector3(const Vec3& value) {
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.z);
}

void Writer::WriteQuaternion(const Quat& value) {
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.z);
    WriteFloat(value.w);
}

void Writer::WriteString(std::string_view value) {
    // Checked before the length is written, so a throw leaves the buffer as it was.
    if (!Utf8::IsValid(value)) throw std::invalid_argument("text to send is not valid UTF-8");
    WriteInt32(static_cast<int32_t>(value.size()));
    WriteRaw(std::span(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
}

// Absent and empty text stay distinct: -1 goes out as the byte 1, a length of zero as the byte 0.
void Writer::WriteString(const std::optional<std::string>& value) {
    if (!value)
        WriteInt32(-1);
    else
        WriteString(std::string_view(*value));
}

void Writer::WriteByteArray(std::span<const uint8_t> value) {
    WriteInt32(static_cast<int32_t>(value.size()));
    WriteRaw(value);
}

void Writer::WriteByteArray(const std::optional<std::vector<uint8_t>>& value) {
    if (!value)
        WriteInt32(-1);
    else
        WriteByteArray(std::span<const uint8_t>(*value));
}

void Reader::Need(size_t count) const {
    // Comparing with what remains, rather than adding to the position, cannot overflow for a huge
    // count.
    if (count > Remaining()) throw MalformedMessage("message ends early");
}

uint8_t Reader::ReadByte() {
    Need(1);
    return data[position++];
}

uint16_t Reader::ReadUInt16() {
    Need(2);
    uint16_t v = static_cast<uint16_t>(data[position] | (data[position + 1] << 8));
    position += 2;
    return v;
}

uint32_t Reader::ReadUInt32Fixed() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[position + i]) << (8 * i);
    position += 4;
    return v;
}

// The shift grows by 7 a byte, so maxBytes must not exceed 10: an eleventh byte would shift a
// 64-bit value by 70.
uint64_t Reader::ReadPacked(int maxBytes) {
    uint64_t value = 0;
    for (int i = 0; i < maxBytes; ++i) {
        uint8_t b = ReadByte();
        value |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) return value;
    }
    throw MalformedMessage("variable-length integer is too long");
}

int32_t Reader::ReadInt32() {
    uint64_t raw = ReadPacked(5);
    // Five bytes carry 35 bits, so a value can end within its length limit and still not fit.
    if (raw > 0xFFFFFFFFull) throw MalformedMessage("32-bit integer out of range");
    return static_cast<int32_t>(UnZigZag(raw));
}

int64_t Reader::ReadInt64() {
    return UnZigZag(ReadPacked(10));
}

float Reader::ReadFloat() {
    return std::bit_cast<float>(ReadUInt32Fixed());
}

Vec3 Reader::ReadVector3() {
    float x = ReadFloat(), y = ReadFloat(), z = ReadFloat();
    return {x, y, z};
}

Quat Reader::ReadQuaternion() {
    // Separate declarators are read in order, which plain constructor arguments would not
    // guarantee. The wire has w last, but the constructor takes it first.
    float x = ReadFloat(), y = ReadFloat(), z = ReadFloat(), w = ReadFloat();
    return Quat(w, x, y, z);
}

int32_t Reader::ReadCount() {
    int32_t count = ReadInt32();
    // Counts on at least one byte per element: with 3 bytes left, 3 passes and 4 throws.
    if (count < -1 || (count > 0 && static_cast<size_t>(count) > Remaining()))
        throw MalformedMessage("count out of range");
    return count;
}

// The result views the reader's own bytes, so callers that keep the data must copy it, as the two
// readers below do.
std::span<const uint8_t> Reader::ReadRaw(size_t length) {
    Need(length);
    auto out = data.subspan(position, length);
    position += length;
    return out;
}

std::optional<std::string> Reader::ReadString() {
    int32_t count = ReadCount();
    if (count < 0) return std::nullopt;
    auto raw = ReadRaw(static_cast<size_t>(count));
    std::string text(reinterpret_cast<const char*>(raw.data()), raw.size());
    if (!Utf8::IsValid(text)) throw MalformedMessage("text is not valid UTF-8");
    return text;
}

std::optional<std::vector<uint8_t>> Reader::ReadByteArray() {
    int32_t count = ReadCount();
    if (count < 0) return std::nullopt;
    auto raw = ReadRaw(static_cast<size_t>(count));
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

}  // namespace qz::engine::net
