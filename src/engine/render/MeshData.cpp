/*
 * Builds, combines, checks and stores CPU meshes. The geometry methods keep each optional vertex
 * channel either empty or as long as the positions, which is the rule Validate tests. Encode
 * writes the channels in a fixed order and Decode reads them back in the same order, then runs
 * Validate before handing the mesh out. Write and Read wrap these two with file access and report
 * failures through the optional error string.
 */
#include "engine/render/MeshData.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

namespace qz::engine {

// An empty mesh gets default bounds; otherwise the box starts at the first vertex, so the origin
// is not drawn in by accident.
void MeshData::RecalculateBounds() {
    if (positions.empty()) {
        bounds = {};
        return;
    }
    bounds = {positions[0], positions[0]};
    for (const Vec3& p : positions) bounds.Encapsulate(p);
}

// Indices must be in range, since they are used unchecked. The loop condition skips a leftover one
// or two indices at the end.
void MeshData::RecalculateNormals() {
    normals.assign(positions.size(), Vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3 &a = positions[indices[i]], &b = positions[indices[i + 1]], &c = positions[indices[i + 2]];
        // Clockwise seen from outside in a left-handed frame: (b - a) x (c - a) points outward.
        Vec3 n = glm::cross(b - a, c - a);
        // The cross product's length is twice the triangle's area, so adding it unnormalized lets
        // large faces weigh more.
        for (int k = 0; k < 3; ++k) normals[indices[i + k]] += n;
    }
    for (Vec3& n : normals) {
        // A vertex used by no triangle, or whose face normals cancel out, has no direction and
        // gets up.
        Vec3 unit = Math::Normalized(n);
        n = unit == Vec3(0.0f) ? Math::Up : unit;
    }
}

void MeshData::Append(const MeshData& other, const Mat4& transform, bool mergeSubMeshes) {
    const uint32_t base = static_cast<uint32_t>(positions.size());
    const size_t oldCount = positions.size(), addCount = other.positions.size();
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // multiplies a normal's x by 0.5 before it is normalized again.
    Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(transform)));
    bool wantNormals = !normals.empty() || !other.normals.empty();
    bool wantUvs = !uvs.empty() || !other.uvs.empty();
    bool wantColors = !colors.empty() || !other.colors.empty();
    bool wantUv2 = !uv2.empty() || !other.uv2.empty();
    // Existing vertices are filled in before any are added; otherwise the new values would land at
    // the indices of old vertices.
    if (wantNormals && normals.empty()) normals.assign(oldCount, Math::Up);
    if (wantUvs && uvs.empty()) uvs.assign(oldCount, Vec2(0.0f));
    if (wantColors && colors.empty()) colors.assign(oldCount, Vec4(1.0f));
    if (wantUv2 && uv2.empty()) uv2.assign(oldCount, Vec4(0.0f));

    for (size_t i = 0; i < addCount; ++i) {
        positions.push_back(Vec3(transform * Vec4(other.positions[i], 1.0f)));
        if (wantNormals)
            normals.push_back(other.normals.empty() ? Math::Up
                                                    : Math::Normalized(normalMatrix * other.normals[i]));
        if (wantUvs) uvs.push_back(other.uvs.empty() ? Vec2(0.0f) : other.uvs[i]);
        if (wantColors) colors.push_back(other.colors.empty() ? Vec4(1.0f) : other.colors[i]);
        if (wantUv2) uv2.push_back(other.uv2.empty() ? Vec4(0.0f) : other.uv2[i]);
    }
    // A mirroring transform turns the winding inside out; swap two corners to keep fronts outside.
    bool mirrored = glm::determinant(Mat3(transform)) < 0.0f;
    // Taken before the new indices go in, as it is the offset for the sub-mesh ranges below.
    const uint32_t firstNew = static_cast<uint32_t>(indices.size());
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        indices.push_back(base + other.indices[i]);
        // With a scale of (-1, 1, 1) the determinant is -1, and corners 0, 1, 2 are stored as 0,
        // 2, 1.
        indices.push_back(base + other.indices[i + (mirrored ? 2 : 1)]);
        indices.push_back(base + other.indices[i + (mirrored ? 1 : 2)]);
    }
    if (mergeSubMeshes && !subMeshes.empty()) {
        // Growing the last range covers the new triangles when that range ends where the old
        // indices ended.
        subMeshes.back().indexCount += static_cast<uint32_t>(other.indices.size());
    } else if (other.subMeshes.empty()) {
        if (!other.indices.empty())
            subMeshes.push_back({firstNew, static_cast<uint32_t>(other.indices.size())});
    } else {
        // Ranges shift by the old index count: a sub-mesh starting at 6, appended after 36
        // indices, starts at 42.
        for (const SubMesh& s : other.subMeshes) subMeshes.push_back({firstNew + s.firstIndex, s.indexCount});
    }
    RecalculateBounds();
}

// Returns the first problem found. Decode runs it on each mesh it reads, so a new rule here also
// rejects existing files that break it.
std::string MeshData::Validate() const {
    const size_t n = positions.size();
    auto channel = [n](size_t size) { return size == 0 || size == n; };
    if (!channel(normals.size()) || !channel(uvs.size()) || !channel(colors.size()) ||
        !channel(skin.size()) || !channel(uv2.size()))
        return "a vertex channel has the wrong length";
    if (indices.size() % 3 != 0) return "the index count is not a multiple of three";
    for (uint32_t index : indices)
        if (index >= n) return "an index points past the last vertex";
    // The sum is done in 64 bits because two large 32-bit values could wrap round to a small one
    // and pass.
    for (const SubMesh& s : subMeshes)
        if (static_cast<uint64_t>(s.firstIndex) + s.indexCount > indices.size() || s.indexCount % 3 != 0)
            return "a sub-mesh lies outside the indices";
    if (!indices.empty() && subMeshes.empty()) return "triangles without a sub-mesh";
    if (boneNames.size() != inverseBindPoses.size()) return "bone names and bind poses differ in count";
    // Without bone names there is nothing to check against, so any bone index passes.
    for (const SkinWeights& w : skin)
        for (uint8_t bone : w.bones)
            if (bone >= boneNames.size() && !boneNames.empty()) return "a vertex names a missing bone";
    for (const Vec3& p : positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "a position is not finite";
    return {};
}

namespace MeshFile {
namespace {

constexpr char Magic[8] = {'Q', 'Z', 'M', 'E', 'S', 'H', '0', '1'};
constexpr uint32_t MaxCount = 1u << 24;  // far above any mesh the game draws; guards a damaged header

class Writer {
public:
    std::vector<uint8_t> bytes;
    void U32(uint32_t v) { Raw(&v, sizeof v); }
    void Raw(const void* data, size_t size) {
        auto p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    // Writes a 32-bit count, then the elements exactly as they lie in memory. T must be trivially
    // copyable, and changing its layout changes the file format.
    template <typename T>
    void Array(const std::vector<T>& values) {
        U32(static_cast<uint32_t>(values.size()));
        if (!values.empty()) Raw(values.data(), values.size() * sizeof(T));
    }
    void String(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        Raw(s.data(), s.size());
    }
};

// Reads in sequence with a sticky `ok`: after the first failure later reads take nothing, so
// Decode can read a whole run of fields and check once at the end.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> data) : data(data) {}
    bool ok = true;

    uint32_t U32() {
        uint32_t v = 0;
        Raw(&v, sizeof v);
        return v;
    }
    void Raw(void* out, size_t size) {
        // `offset` never passes the end, so the subtraction cannot wrap.
        if (!ok || data.size() - offset < size) {
            ok = false;
            return;
        }
        if (size == 0) return;  // an empty channel: nothing to copy, and no pointer to copy into
        std::memcpy(out, data.data() + offset, size);
        offset += size;
    }
    template <typename T>
    void Array(std::vector<T>& values) {
        uint32_t count = U32();
        // Checked before the resize, so a damaged count cannot cause a huge allocation. Dividing
        // avoids an overflowing product: 40 bytes left hold three 12-byte elements, so a count of
        // 4 fails.
        if (!ok || count > MaxCount || (data.size() - offset) / sizeof(T) < count) {
            ok = false;
            return;
        }
        values.resize(count);
        Raw(values.data(), count * sizeof(T));
    }
    void String(std::string& s) {
        uint32_t size = U32();
        if (!ok || size > data.size() - offset) {
            ok = false;
            return;
        }
        s.assign(reinterpret_cast<const char*>(data.data()) + offset, size);
        offset += size;
    }
    bool AtEnd() const { return offset == data.size(); }

private:
    std::span<const uint8_t> data;
    size_t offset = 0;
};

}  // namespace

// The order of these calls is the file format; any change must be mirrored in Decode.
std::vector<uint8_t> Encode(const MeshData& mesh) {
    Writer w;
    w.Raw(Magic, sizeof Magic);
    w.String(mesh.name);
    w.Array(mesh.positions);
    w.Array(mesh.normals);
    w.Array(mesh.uvs);
    w.Array(mesh.colors);
    w.Array(mesh.indices);
    w.Array(mesh.subMeshes);
    w.Array(mesh.skin);
    w.U32(static_cast<uint32_t>(mesh.boneNames.size()));
    for (const std::string& bone : mesh.boneNames) w.String(bone);
    w.Array(mesh.inverseBindPoses);
    w.Raw(&mesh.bounds, sizeof mesh.bounds);
    // A member is not moved automatically on return, so without std::move the bytes would be
    // copied.
    return std::move(w.bytes);
}

std::optional<MeshData> Decode(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [error](const char* why) -> std::optional<MeshData> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() < sizeof Magic || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
        return fail("not a mesh file");
    Reader r(bytes.subspan(sizeof Magic));
    MeshData mesh;
    r.String(mesh.name);
    r.Array(mesh.positions);
    r.Array(mesh.normals);
    r.Array(mesh.uvs);
    r.Array(mesh.colors);
    r.Array(mesh.indices);
    r.Array(mesh.subMeshes);
    r.Array(mesh.skin);
    uint32_t bones = r.U32();
    // Skin weights name a bone with one byte, so no more than 256 can be reached.
    if (bones > 256) return fail("too many bones");
    mesh.boneNames.resize(r.ok ? bones : 0);
    for (std::string& bone : mesh.boneNames) r.String(bone);
    r.Array(mesh.inverseBindPoses);
    r.Raw(&mesh.bounds, sizeof mesh.bounds);
    // Leftover bytes fail as well, since they mean the layout read is not the one written.
    if (!r.ok || !r.AtEnd()) return fail("the mesh file is cut short or has trailing bytes");
    if (std::string why = mesh.Validate(); !why.empty()) {
        if (error) *error = why;
        return std::nullopt;
    }
    return mesh;
}

// Replaces any existing file. If the open fails, the stream is already in a failed state, the
// write does nothing and the check after it reports the error.
bool Write(const std::filesystem::path& path, const MeshData& mesh, std::string* error) {
    std::vector<uint8_t> bytes = Encode(mesh);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        if (error) *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

std::optional<MeshData> Read(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path.string();
        return std::nullopt;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    // Decode's reason goes into a local string so that the path can be put in front of it.
    auto mesh = Decode(bytes, &why);
    if (!mesh && error) *error = path.string() + ": " + why;
    return mesh;
}

}  // namespace MeshFile
}  // namespace qz::engine
