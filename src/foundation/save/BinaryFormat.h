// The version-tolerant binary form of the save file. A record is written as its member count, the byte
// length of every member slot and then the members' values, so that a reader can skip slots it does not
// know and leave slots that a file lacks at their zero values. Numbers are little-endian.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qz::save {

// Content that does not follow the layout: a length past the end, an unknown length code, a repeated
// map key. The whole decoding fails with it.
class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using TextIntMap = std::map<std::string, int32_t>;

class BinaryWriter {
public:
    void WriteByte(uint8_t value) { bytes.push_back(value); }
    void WriteBool(bool value) { bytes.push_back(value ? 1 : 0); }
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteFloat(float value);
    // The compact integer form used for member lengths: one byte for small values, a marker byte and a
    // wider integer otherwise.
    void WriteLength(int32_t value);
    // Absent, empty and other texts are told apart; the UTF-8 bytes go with their UTF-16 unit count.
    void WriteText(const std::optional<std::string>& text);
    void WriteTextIntMap(const std::optional<TextIntMap>& map);
    void WriteBytes(std::span<const uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }

    const std::vector<uint8_t>& Bytes() const { return bytes; }
    std::vector<uint8_t> Take() { return std::move(bytes); }

private:
    std::vector<uint8_t> bytes;
};

class BinaryReader {
public:
    explicit BinaryReader(std::span<const uint8_t> data, size_t position = 0)
        : data(data), position(position) {}

    uint8_t ReadByte();
    bool ReadBool() { return ReadByte() != 0; }
    int32_t ReadInt32();
    int64_t ReadInt64();
    float ReadFloat();
    int32_t ReadLength();
    std::optional<std::string> ReadText();
    std::optional<TextIntMap> ReadTextIntMap();
    void Skip(size_t count);

    size_t Position() const { return position; }
    size_t Remaining() const { return data.size() - position; }
    std::span<const uint8_t> Data() const { return data; }

private:
    std::span<const uint8_t> Take(size_t count);

    std::span<const uint8_t> data;
    size_t position = 0;
};

// Collects the values of one record's member slots and writes the record. Slots never touched stay empty
// (length 0).
class RecordWriter {
public:
    explicit RecordWriter(int slotCount) : slots(static_cast<size_t>(slotCount)) {}

    BinaryWriter& Slot(int index) { return slots.at(static_cast<size_t>(index)); }
    void WriteTo(BinaryWriter& out) const;

    // The single byte that stands for an absent record.
    static constexpr uint8_t AbsentMarker = 255;

private:
    std::vector<BinaryWriter> slots;
};

// Reads a record's header and hands out a reader for each slot that holds a value. Construction leaves
// the outer reader just past the whole record.
class RecordReader {
public:
    explicit RecordReader(BinaryReader& outer);

    bool IsAbsent() const { return absent; }
    int SlotCount() const { return static_cast<int>(offsets.size()); }
    // A reader at the start of the slot's value, or nothing when the record has no value there.
    std::optional<BinaryReader> Slot(int index) const;

private:
    std::span<const uint8_t> data;
    std::vector<size_t> offsets;
    std::vector<int32_t> lengths;
    bool absent = false;
};

// A record type provides `void WriteTo(RecordWriter&) const`, `void ReadFrom(const RecordReader&)` and
// its slot count as `SlotCount`.
template <typename T>
concept SaveRecord = requires(const T& value, T& target, RecordWriter& writer, const RecordReader& reader) {
    { T::SlotCount } -> std::convertible_to<int>;
    value.WriteTo(writer);
    target.ReadFrom(reader);
};

template <SaveRecord T>
void WriteRecord(BinaryWriter& out, const T* value) {
    if (!value) {
        out.WriteByte(RecordWriter::AbsentMarker);
        return;
    }
    RecordWriter record(T::SlotCount);
    value->WriteTo(record);
    record.WriteTo(out);
}

template <SaveRecord T>
void WriteRecord(BinaryWriter& out, const std::optional<T>& value) {
    WriteRecord(out, value ? &*value : nullptr);
}

// Members that the content lacks keep the values of a new T: zero, false or absent.
template <SaveRecord T>
std::optional<T> ReadRecord(BinaryReader& in) {
    RecordReader record(in);
    if (record.IsAbsent()) return std::nullopt;
    T value{};
    value.ReadFrom(record);
    return value;
}

template <SaveRecord T>
std::vector<uint8_t> Serialize(const T& value) {
    BinaryWriter out;
    WriteRecord(out, &value);
    return out.Take();
}

// Throws SaveFormatError for content that does not follow the layout; nothing for an absent record.
template <SaveRecord T>
std::optional<T> Deserialize(std::span<const uint8_t> bytes) {
    BinaryReader in(bytes);
    return ReadRecord<T>(in);
}

}  // namespace qz::save
