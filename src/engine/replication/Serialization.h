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

// Each of these is one call of the writer and the matching call of the reader.
#define QZ_NET_PLAIN(T, Param, WriteCall, ReadCall)      \
    inline void NetWrite(Writer& w, Param v) {           \
        w.WriteCall(v);                                  \
    }                                                    \
    inline T NetRead(Reader& r, std::type_identity<T>) { \
        return r.ReadCall();                             \
    }
QZ_NET_PLAIN(bool, bool, WriteBool, ReadBool)
QZ_NET_PLAIN(uint8_t, uint8_t, WriteByte, ReadByte)
QZ_NET_PLAIN(uint16_t, uint16_t, WriteUInt16, ReadUInt16)
QZ_NET_PLAIN(int32_t, int32_t, WriteInt32, ReadInt32)
QZ_NET_PLAIN(int64_t, int64_t, WriteInt64, ReadInt64)
QZ_NET_PLAIN(float, float, WriteFloat, ReadFloat)
QZ_NET_PLAIN(Vec3, const Vec3&, WriteVector3, ReadVector3)
QZ_NET_PLAIN(Quat, const Quat&, WriteQuaternion, ReadQuaternion)
QZ_NET_PLAIN(std::optional<std::string>, const std::optional<std::string>&, WriteString, ReadString)
QZ_NET_PLAIN(std::optional<std::vector<uint8_t>>, const std::optional<std::vector<uint8_t>>&, WriteByteArray,
             ReadByteArray)
#undef QZ_NET_PLAIN

inline void NetWrite(Writer& w, uint32_t v) {
    w.WritePacked(v);
}
inline uint32_t NetRead(Reader& r, std::type_identity<uint32_t>) {
    const uint64_t v = r.ReadPacked(5);
    if (v > 0xFFFFFFFFu) throw MalformedMessage("32-bit integer out of range");
    return static_cast<uint32_t>(v);
}
// Plain strings are never absent; they read absent text as empty.
inline void NetWrite(Writer& w, const std::string& v) {
    w.WriteString(std::string_view(v));
}
inline std::string NetRead(Reader& r, std::type_identity<std::string>) {
    return r.ReadStringOrEmpty();
}
inline void NetWrite(Writer& w, const std::vector<uint8_t>& v) {
    w.WriteByteArray(std::span<const uint8_t>(v));
}
inline std::vector<uint8_t> NetRead(Reader& r, std::type_identity<std::vector<uint8_t>>) {
    return r.ReadByteArray().value_or(std::vector<uint8_t>());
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

// ---- Records ----
// A record goes on the wire as its fields in order, each in its own encoding, with nothing around them.
// `Fields<&T::a, &T::b>` writes and reads such a record; QZ_NET_RECORD defines a type's writer and
// reader from the list of its fields.

template <typename M>
struct MemberPointer;
template <typename C, typename M>
struct MemberPointer<M C::*> {
    using Class = C;
    using Type = M;
};

template <auto First, auto... Rest>
struct Fields {
    using Record = typename MemberPointer<decltype(First)>::Class;

    static void Write(Writer& w, const Record& v) {
        NetWrite(w, v.*First);
        (NetWrite(w, v.*Rest), ...);
    }
    static Record Read(Reader& r) {
        Record v{};
        ReadInto<First>(r, v);
        (ReadInto<Rest>(r, v), ...);
        return v;
    }

private:
    template <auto Member>
    static void ReadInto(Reader& r, Record& v) {
        v.*Member = NetRead(r, std::type_identity<typename MemberPointer<decltype(Member)>::Type>{});
    }
};

#define QZ_NET_RECORD(T, ...)                                        \
    void NetWrite(::qz::engine::net::Writer& w, const T& v) {        \
        ::qz::engine::net::Fields<__VA_ARGS__>::Write(w, v);         \
    }                                                                \
    T NetRead(::qz::engine::net::Reader& r, std::type_identity<T>) { \
        return ::qz::engine::net::Fields<__VA_ARGS__>::Read(r);      \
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
