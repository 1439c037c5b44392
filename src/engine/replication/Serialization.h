// The field encodings of everything that goes on the wire, and the writer and reader that apply them.
// Integers are zigzag variable-length (at most 5 bytes for 32 bits, 10 for 64), floats their raw four
// bytes, text a byte count then UTF-8 with -1 for absent text. A type becomes sendable by declaring
//     void NetWrite(Writer&, const T&);
//     T NetRead(Reader&, std::type_identity<T>);
// next to it (found by argument-dependent lookup); enumerations need nothing: one byte when they are
// byte-sized, else a 32-bit integer. Sending a type without them does not compile.
//
// A reader takes every count from the peer, so it trusts none: a count below -1 or above the bytes that
// remain, an integer longer than its limit, text that is not UTF-8 and reading past the end all throw
// MalformedMessage before anything is allocated.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"

namespace qz::engine::net {

class NetworkManager;

class MalformedMessage : public std::runtime_error {
public:
    explicit MalformedMessage(const std::string& what) : std::runtime_error(what) {}
};

class Writer {
public:
    explicit Writer(NetworkManager* context = nullptr) : context(context) {}

    void WriteByte(uint8_t value) { bytes.push_back(value); }
    void WriteBool(bool value) { bytes.push_back(value ? 1 : 0); }
    void WriteUInt16(uint16_t value);
    void WriteUInt32Fixed(uint32_t value);
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WritePacked(uint64_t value);  // unsigned, 7 bits a byte
    void WriteFloat(float value);
    void WriteVector3(const Vec3& value);
    void WriteQuaternion(const Quat& value);
    // Throws std::invalid_argument for text that is not valid UTF-8.
    void WriteString(std::string_view value);
    void WriteString(const std::optional<std::string>& value);
    void WriteByteArray(std::span<const uint8_t> value);
    void WriteByteArray(const std::optional<std::vector<uint8_t>>& value);
    void WriteRaw(std::span<const uint8_t> value) { bytes.insert(bytes.end(), value.begin(), value.end()); }

    template <typename T>
    void Write(const T& value);

    std::span<const uint8_t> Data() const { return bytes; }
    size_t Length() const { return bytes.size(); }
    void Clear() { bytes.clear(); }
    std::vector<uint8_t> Take() { return std::move(bytes); }
    NetworkManager* Context() const { return context; }

private:
    std::vector<uint8_t> bytes;
    NetworkManager* context;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> data, NetworkManager* context = nullptr)
        : data(data), context(context) {}
    // A reader only views its bytes: keep them alive while it reads.
    Reader(std::vector<uint8_t>&&, NetworkManager* = nullptr) = delete;

    uint8_t ReadByte();
    bool ReadBool() { return ReadByte() != 0; }
    uint16_t ReadUInt16();
    uint32_t ReadUInt32Fixed();
    int32_t ReadInt32();
    int64_t ReadInt64();
    uint64_t ReadPacked(int maxBytes = 10);
    float ReadFloat();
    Vec3 ReadVector3();
    Quat ReadQuaternion();
    std::optional<std::string> ReadString();
    // Absent text reads as empty.
    std::string ReadStringOrEmpty() { return ReadString().value_or(std::string()); }
    std::optional<std::vector<uint8_t>> ReadByteArray();
    std::span<const uint8_t> ReadRaw(size_t length);
    // A count sent before a list: -1 (absent) up to the bytes that remain.
    int32_t ReadCount();

    template <typename T>
    T Read();

    size_t Remaining() const { return data.size() - position; }
    size_t Position() const { return position; }
    bool AtEnd() const { return position == data.size(); }
    NetworkManager* Context() const { return context; }

private:
    void Need(size_t count) const;
    std::span<const uint8_t> data;
    size_t position = 0;
    NetworkManager* context;
};

// ---- Encodings of the built-in types ----

inline void NetWrite(Writer& w, bool v) {
    w.WriteBool(v);
}
inline bool NetRead(Reader& r, std::type_identity<bool>) {
    return r.ReadBool();
}
inline void NetWrite(Writer& w, uint8_t v) {
    w.WriteByte(v);
}
inline uint8_t NetRead(Reader& r, std::type_identity<uint8_t>) {
    return r.ReadByte();
}
inline void NetWrite(Writer& w, uint16_t v) {
    w.WriteUInt16(v);
}
inline uint16_t NetRead(Reader& r, std::type_identity<uint16_t>) {
    return r.ReadUInt16();
}
inline void NetWrite(Writer& w, int32_t v) {
    w.WriteInt32(v);
}
inline int32_t NetRead(Reader& r, std::type_identity<int32_t>) {
    return r.ReadInt32();
}
inline void NetWrite(Writer& w, uint32_t v) {
    w.WritePacked(v);
}
inline uint32_t NetRead(Reader& r, std::type_identity<uint32_t>) {
    const uint64_t v = r.ReadPacked(5);
    if (v > 0xFFFFFFFFu) throw MalformedMessage("32-bit integer out of range");
    return static_cast<uint32_t>(v);
}
inline void NetWrite(Writer& w, int64_t v) {
    w.WriteInt64(v);
}
inline int64_t NetRead(Reader& r, std::type_identity<int64_t>) {
    return r.ReadInt64();
}
inline void NetWrite(Writer& w, float v) {
    w.WriteFloat(v);
}
inline float NetRead(Reader& r, std::type_identity<float>) {
    return r.ReadFloat();
}
inline void NetWrite(Writer& w, const Vec3& v) {
    w.WriteVector3(v);
}
inline Vec3 NetRead(Reader& r, std::type_identity<Vec3>) {
    return r.ReadVector3();
}
inline void NetWrite(Writer& w, const Quat& v) {
    w.WriteQuaternion(v);
}
inline Quat NetRead(Reader& r, std::type_identity<Quat>) {
    return r.ReadQuaternion();
}
// Plain strings are never absent; they read absent text as empty.
inline void NetWrite(Writer& w, const std::string& v) {
    w.WriteString(std::string_view(v));
}
inline std::string NetRead(Reader& r, std::type_identity<std::string>) {
    return r.ReadStringOrEmpty();
}
inline void NetWrite(Writer& w, const std::optional<std::string>& v) {
    w.WriteString(v);
}
inline std::optional<std::string> NetRead(Reader& r, std::type_identity<std::optional<std::string>>) {
    return r.ReadString();
}
inline void NetWrite(Writer& w, const std::vector<uint8_t>& v) {
    w.WriteByteArray(std::span<const uint8_t>(v));
}
inline std::vector<uint8_t> NetRead(Reader& r, std::type_identity<std::vector<uint8_t>>) {
    return r.ReadByteArray().value_or(std::vector<uint8_t>());
}
inline void NetWrite(Writer& w, const std::optional<std::vector<uint8_t>>& v) {
    w.WriteByteArray(v);
}
inline std::optional<std::vector<uint8_t>> NetRead(Reader& r,
                                                   std::type_identity<std::optional<std::vector<uint8_t>>>) {
    return r.ReadByteArray();
}

template <typename E>
    requires std::is_enum_v<E>
void NetWrite(Writer& w, E v) {
    if constexpr (sizeof(E) == 1)
        w.WriteByte(static_cast<uint8_t>(v));
    else
        w.WriteInt32(static_cast<int32_t>(v));
}
template <typename E>
    requires std::is_enum_v<E>
E NetRead(Reader& r, std::type_identity<E>) {
    if constexpr (sizeof(E) == 1)
        return static_cast<E>(r.ReadByte());
    else
        return static_cast<E>(r.ReadInt32());
}

template <typename T>
concept Serializable = requires(Writer& w, Reader& r, const T& v) {
    NetWrite(w, v);
    { NetRead(r, std::type_identity<T>{}) } -> std::convertible_to<T>;
};

template <typename T>
void Writer::Write(const T& value) {
    static_assert(Serializable<T>, "declare NetWrite and NetRead for this type to send it");
    NetWrite(*this, value);
}

template <typename T>
T Reader::Read() {
    static_assert(Serializable<T>, "declare NetWrite and NetRead for this type to receive it");
    return NetRead(*this, std::type_identity<T>{});
}

}  // namespace qz::engine::net
