/*
 * Turns the bytes of a glTF binary into a tree of scene objects with renderers and a humanoid
 * animator. Read parses the file and checks its layout, indices and node tree, keeping the model
 * and its resource counts only when it accepts the file. IsHumanoid then tells whether the node
 * names give a valid set of bones, and Build makes the objects. Build and ReadAccessor rely on
 * Read's checks when they index into the model. Positions, normals and transforms are mirrored in
 * x on the way.
 */
#include "online/avatars/GltfAvatar.h"

#include <tiny_gltf.h>

#include <cctype>

#include "engine/anim/Animator.h"
#include "engine/anim/Humanoid.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace qz::avatar {

using namespace engine;

namespace {

// Nothing outside the file is ever read.
bool RefuseExists(const std::string&, void*) {
    return false;
}
std::string KeepPath(const std::string& path, void*) {
    return path;
}
bool RefuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err = "external reference refused: " + path;
    return false;
}
bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "writing refused";
    return false;
}
// Textures are not used by avatars here (colours come from the materials), so images stay undecoded.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    // True tells the loader the image was dealt with; false would fail the whole load.
    return true;
}

// Bytes in one component. The 0 for other types, such as double, makes CheckLayout refuse the
// accessor.
size_t ComponentSize(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// Components in one element, with 0 for types not handled here, such as 2x2 and 3x3 matrices.
size_t ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;
    }
}

// Every accessor's elements lie inside its view, and every view inside its buffer.
bool CheckLayout(const tinygltf::Model& m, std::string& error) {
    for (const auto& view : m.bufferViews) {
        // The offset is compared first, so the subtraction for the length cannot wrap below zero.
        // In a buffer of 100 bytes with an offset of 40, a length of 60 passes and 61 fails.
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= m.buffers.size() ||
            view.byteOffset > m.buffers[static_cast<size_t>(view.buffer)].data.size() ||
            view.byteLength > m.buffers[static_cast<size_t>(view.buffer)].data.size() - view.byteOffset) {
            error = "a buffer view lies outside its buffer";
            return false;
        }
    }
    for (const auto& a : m.accessors) {
        if (a.sparse.isSparse) {
            error = "sparse accessors are not read";
            return false;
        }
        const size_t element = ComponentSize(a.componentType) * ComponentCount(a.type);
        if (element == 0 || a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size()) {
            error = "an accessor has no valid view or type";
            return false;
        }
        const auto& view = m.bufferViews[static_cast<size_t>(a.bufferView)];
        // A view without a stride is tightly packed. Three floats take 12 bytes, so a 36-byte view
        // holds three elements: count 3 gives 2 <= (36 - 12) / 12 and passes, count 4 gives 3 and
        // fails.
        const size_t stride = view.byteStride ? view.byteStride : element;
        // An empty accessor has no last element, and count - 1 would wrap to a huge number.
        if (a.count == 0) continue;
        // Counted without overflow: the last element must still end inside the view.
        if (stride < element || a.byteOffset > view.byteLength || element > view.byteLength - a.byteOffset ||
            a.count - 1 > (view.byteLength - a.byteOffset - element) / stride) {
            error = "an accessor reads past its view";
            return false;
        }
    }
    return true;
}

bool CheckIndex(int index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) < size;
}

// Copies an accessor into a vector of Out, passing each component through a float. The index and
// layout must already have been checked, as nothing is tested here.
template <typename Out>
std::vector<Out> ReadAccessor(const tinygltf::Model& m, int index) {
    std::vector<Out> out;
    const auto& a = m.accessors[static_cast<size_t>(index)];
    const auto& view = m.bufferViews[static_cast<size_t>(a.bufferView)];
    const size_t components = ComponentCount(a.type);
    const size_t size = ComponentSize(a.componentType);
    const size_t stride = view.byteStride ? view.byteStride : size * components;
    const uint8_t* base =
        m.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset + a.byteOffset;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const uint8_t* element = base + i * stride;
        // Cleared for each element, so components the file lacks read as 0: a three-component
        // colour read as Vec4 gets w = 0.
        float values[16] = {};
        for (size_t c = 0; c < components && c < 16; ++c) {
            const uint8_t* p = element + c * size;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                    float f;
                    std::memcpy(&f, p, 4);
                    values[c] = f;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    // Normalized integers map onto 0 to 1, so 255 becomes 1 and 51 becomes 0.2;
                    // others, such as joint numbers, keep their value.
                    values[c] = a.normalized ? *p / 255.0f : static_cast<float>(*p);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t v;
                    std::memcpy(&v, p, 2);
                    values[c] = a.normalized ? v / 65535.0f : static_cast<float>(v);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t v;
                    std::memcpy(&v, p, 4);
                    values[c] = static_cast<float>(v);
                    break;
                }
                default: break;
            }
        }
        if constexpr (std::is_same_v<Out, Vec2>) out[i] = {values[0], values[1]};
        if constexpr (std::is_same_v<Out, Vec3>) out[i] = {values[0], values[1], values[2]};
        if constexpr (std::is_same_v<Out, Vec4>) out[i] = {values[0], values[1], values[2], values[3]};
        if constexpr (std::is_same_v<Out, uint32_t>) out[i] = static_cast<uint32_t>(values[0]);
        if constexpr (std::is_same_v<Out, Mat4>) {
            // glTF stores matrices column by column, so values 12 to 14 land in column 3, the
            // translation.
            Mat4 mat(1.0f);
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 4; ++row) mat[col][row] = values[col * 4 + row];
            out[i] = mat;
        }
    }
    return out;
}

// glTF is right-handed with +z forward; this world is left-handed with x to the right: mirror x.
Vec3 Mirror(Vec3 v) {
    return {-v.x, v.y, v.z};
}
// Mirroring x keeps a turn about x and reverses turns about y and z: 90 degrees about y becomes
// -90.
Quat Mirror(Quat q) {
    return Quat(q.w, q.x, -q.y, -q.z);
}
Mat4 Mirror(const Mat4& m) {
    // Mirroring on both sides keeps products consistent, since the two inner mirrors cancel:
    // (sAs)(sBs) = s(AB)s. A translation of (1, 2, 3) becomes (-1, 2, 3).
    Mat4 s(1.0f);
    s[0][0] = -1.0f;
    return s * m * s;
}

// "leftUpperArm" or "LeftUpperArm" to the role.
std::optional<HumanBone> RoleOf(std::string name) {
    if (name.empty()) return std::nullopt;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return HumanBoneFromName(name);
}

}  // namespace

GltfAvatarFile::GltfAvatarFile() = default;
namespace {

// Whether some node is its own ancestor: such a node, and everything under it, would have no place in
// the tree. A node under two parents is no cycle (it keeps its first place).
bool HasNodeCycle(const tinygltf::Model& m) {
    // Depth-first walk in which Open marks the nodes on the current path and Done those whose
    // children are finished. In 0 -> 1 -> 2 -> 1, node 1 is still Open when 2 names it, so there
    // is a cycle. If 1 and 2 both name 3, it is Done the second time and is passed over. Child
    // numbers index marks directly, so they must be checked beforehand.
    enum class Mark : uint8_t { New, Open, Done };
    std::vector<Mark> marks(m.nodes.size(), Mark::New);
    std::vector<std::pair<size_t, size_t>> stack;  // node, next child to visit
    for (size_t start = 0; start < m.nodes.size(); ++start) {
        if (marks[start] != Mark::New) continue;
        stack.push_back({start, 0});
        marks[start] = Mark::Open;
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            const auto& children = m.nodes[node].children;
            if (next == children.size()) {
                marks[node] = Mark::Done;
                stack.pop_back();
                continue;
            }
            // next is advanced before the push below, which may move the stack's storage and leave
            // both references dangling.
            const auto child = static_cast<size_t>(children[next++]);
            if (marks[child] == Mark::Open) return true;
            if (marks[child] == Mark::New) {
                marks[child] = Mark::Open;
                stack.push_back({child, 0});
            }
        }
    }
    return false;
}

}  // namespace

GltfAvatarFile::~GltfAvatarFile() = default;
GltfAvatarFile::GltfAvatarFile(GltfAvatarFile&&) noexcept = default;

bool GltfAvatarFile::Read(std::span<const uint8_t> bytes, std::string& error) {
    auto parsed = std::make_unique<tinygltf::Model>();
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({RefuseExists, KeepPath, RefuseRead, RefuseWrite, nullptr});
    loader.SetImageLoader(SkipImage, nullptr);
    std::string warn;
    if (bytes.size() < 20 || bytes.size() > static_cast<size_t>(AvatarLoader::MaxFileSizeBytes)) {
        error = "not a glTF binary of a usable size";
        return false;
    }
    if (!loader.LoadBinaryFromMemory(parsed.get(), &error, &warn, bytes.data(),
                                     static_cast<unsigned>(bytes.size()), "", tinygltf::REQUIRE_ALL)) {
        if (error.empty()) error = "unreadable glTF";
        return false;
    }
    // Has to pass before accessors are read, because ReadAccessor does no bounds checks of its
    // own.
    if (!CheckLayout(*parsed, error)) return false;

    // Gathered in a local and stored at the end together with the model, so a refused file leaves
    // the earlier model and counts in place.
    AvatarResourceCounts c;
    c.materials = static_cast<int64_t>(parsed->materials.size());
    for (const auto& mesh : parsed->meshes)
        for (const auto& primitive : mesh.primitives) {
            auto position = primitive.attributes.find("POSITION");
            if (position == primitive.attributes.end() ||
                !CheckIndex(position->second, parsed->accessors.size())) {
                error = "a mesh part has no positions";
                return false;
            }
            c.vertices +=
                static_cast<int64_t>(parsed->accessors[static_cast<size_t>(position->second)].count);
            // Build walks these channels by vertex number, so one shorter than the positions would
            // be read past its end. A missing channel is accepted.
            for (const char* channel : {"JOINTS_0", "WEIGHTS_0", "NORMAL", "COLOR_0"})
                if (auto it = primitive.attributes.find(channel);
                    it != primitive.attributes.end() &&
                    (!CheckIndex(it->second, parsed->accessors.size()) ||
                     parsed->accessors[static_cast<size_t>(it->second)].count !=
                         parsed->accessors[static_cast<size_t>(position->second)].count)) {
                    error = "a mesh channel does not match its positions";
                    return false;
                }
            // A negative number means the part has no index list; Build then takes its vertices in
            // order.
            if (primitive.indices >= 0 && !CheckIndex(primitive.indices, parsed->accessors.size())) {
                error = "a mesh part names missing indices";
                return false;
            }
        }
    for (const auto& skin : parsed->skins) {
        c.maxBonesPerSkin = std::max<int64_t>(c.maxBonesPerSkin, static_cast<int64_t>(skin.joints.size()));
        for (int joint : skin.joints)
            if (!CheckIndex(joint, parsed->nodes.size())) {
                error = "a skin names a missing node";
                return false;
            }
    }
    for (const auto& node : parsed->nodes) {
        for (int child : node.children)
            if (!CheckIndex(child, parsed->nodes.size())) {
                error = "a node names a missing child";
                return false;
            }
        if ((node.mesh >= 0 && !CheckIndex(node.mesh, parsed->meshes.size())) ||
            (node.skin >= 0 && !CheckIndex(node.skin, parsed->skins.size()))) {
            error = "a node names a missing mesh or skin";
            return false;
        }
    }
    // Runs after the child checks, which the walk relies on. Nodes in a loop with no parent
    // outside it would never be placed by Build, which uses the objects of a skin's joints without
    // a null test.
    if (HasNodeCycle(*parsed)) {
        error = "a node is its own ancestor";
        return false;
    }
    counts = c;
    model = std::move(parsed);
    return true;
}

// False until a Read has succeeded. When two nodes give the same role, the later one wins. Build
// repeats this loop, and both must choose alike, or a file could pass here and be built with other
// bones.
bool GltfAvatarFile::IsHumanoid() const {
    if (!model) return false;
    HumanoidAvatar avatar;
    for (const auto& node : model->nodes)
        if (auto role = RoleOf(node.name)) avatar.boneNames[static_cast<size_t>(*role)] = node.name;
    return avatar.IsValid();
}

// Needs a successful Read, since the model is used untested. All node objects are made first,
// because the meshes look up their joints among them. The model is not changed, so each call makes
// a new tree under parent.
Object& GltfAvatarFile::Build(Object* parent) const {
    const tinygltf::Model& m = *model;
    Object& root = Object::Create("ModAvatar", parent);
    std::vector<Object*> objects(m.nodes.size(), nullptr);
    // Nodes that no other node lists are the roots. As Read refuses cycles, walking down from them
    // reaches every node.
    std::vector<bool> isChild(m.nodes.size(), false);
    for (const auto& node : m.nodes)
        for (int child : node.children) isChild[static_cast<size_t>(child)] = true;

    // Nodes, parents before children; a node reached twice keeps its first place.
    std::function<void(int, Object*)> place = [&](int index, Object* under) {
        if (objects[static_cast<size_t>(index)]) return;
        const auto& node = m.nodes[static_cast<size_t>(index)];
        // Unnamed nodes are named by number, such as Node7, because the mesh data refers to its
        // bones by object name.
        Object& o = Object::Create(node.name.empty() ? "Node" + std::to_string(index) : node.name, under);
        objects[static_cast<size_t>(index)] = &o;
        Transform& t = o.GetTransform();
        if (node.translation.size() == 3)
            t.SetLocalPosition(
                Mirror(Vec3(static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
                            static_cast<float>(node.translation[2]))));
        // glTF orders a rotation x, y, z, w, while Quat takes w first, hence index 3 in front.
        if (node.rotation.size() == 4)
            t.SetLocalRotation(
                Mirror(Quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                            static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]))));
        // Scale is not mirrored: flipping x before and after a scale cancels out.
        if (node.scale.size() == 3)
            t.SetLocalScale(Vec3(static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
                                 static_cast<float>(node.scale[2])));
        for (int child : node.children) place(child, &o);
    };
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (!isChild[i]) place(static_cast<int>(i), &root);

    auto material = Material::Create("lit", "");
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const auto& node = m.nodes[i];
        if (node.mesh < 0 || !objects[i]) continue;
        MeshData data;
        data.name = m.meshes[static_cast<size_t>(node.mesh)].name;
        const tinygltf::Skin* skin = node.skin >= 0 ? &m.skins[static_cast<size_t>(node.skin)] : nullptr;
        for (const auto& primitive : m.meshes[static_cast<size_t>(node.mesh)].primitives) {
            if (primitive.mode != TINYGLTF_MODE_TRIANGLES) continue;
            // Parts are joined into one mesh, so indices move up by the vertices already there:
            // after a part of 100 vertices, index 0 of the next becomes 100.
            const uint32_t first = static_cast<uint32_t>(data.positions.size());
            for (Vec3 p : ReadAccessor<Vec3>(m, primitive.attributes.at("POSITION")))
                data.positions.push_back(Mirror(p));
            const size_t count = data.positions.size() - first;
            if (auto it = primitive.attributes.find("NORMAL"); it != primitive.attributes.end())
                for (Vec3 n : ReadAccessor<Vec3>(m, it->second)) data.normals.push_back(Mirror(n));
            // Alpha is set to 1 whatever the file holds, which also covers colours stored without
            // one.
            if (auto it = primitive.attributes.find("COLOR_0"); it != primitive.attributes.end())
                for (Vec4 c : ReadAccessor<Vec4>(m, it->second)) data.colors.push_back({c.x, c.y, c.z, 1.0f});
            if (skin) {
                auto joints = primitive.attributes.find("JOINTS_0");
                auto weights = primitive.attributes.find("WEIGHTS_0");
                if (joints != primitive.attributes.end() && weights != primitive.attributes.end()) {
                    const auto j = ReadAccessor<Vec4>(m, joints->second);
                    const auto w = ReadAccessor<Vec4>(m, weights->second);
                    for (size_t v = 0; v < count; ++v) {
                        SkinWeights s;
                        for (int k = 0; k < 4; ++k) {
                            // Joint numbers arrive as floats; one outside the skin's joint list
                            // falls back to bone 0.
                            const float bone = j[v][k];
                            s.bones[static_cast<size_t>(k)] =
                                bone >= 0 && bone < static_cast<float>(skin->joints.size())
                                    ? static_cast<uint8_t>(bone)
                                    : 0;
                        }
                        // Weights are scaled to sum to 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25,
                        // 0). A vertex whose weights sum to 0 follows its first bone entirely,
                        // which avoids dividing by zero.
                        const float sum = w[v].x + w[v].y + w[v].z + w[v].w;
                        s.weights = sum > 0 ? w[v] / sum : Vec4(1, 0, 0, 0);
                        data.skin.push_back(s);
                    }
                } else {
                    // A part without joints or weights still adds default entries, which keeps
                    // skin in step with positions for the parts after it.
                    data.skin.resize(data.positions.size());
                }
            }
            const uint32_t firstIndex = static_cast<uint32_t>(data.indices.size());
            if (primitive.indices >= 0) {
                // An index past the part's own vertices is pointed at its first one: with first =
                // 100 and count = 50, index 49 gives 149 and index 50 gives 100.
                for (uint32_t index : ReadAccessor<uint32_t>(m, primitive.indices))
                    data.indices.push_back(index < count ? first + index : first);
            } else {
                // Without indices, each three vertices in order form a triangle and leftovers are
                // dropped: 7 vertices give two triangles.
                for (uint32_t v = 0; v + 2 < count; v += 3)
                    for (uint32_t k = 0; k < 3; ++k) data.indices.push_back(first + v + k);
            }
            data.subMeshes.push_back({firstIndex, static_cast<uint32_t>(data.indices.size()) - firstIndex});
        }
        // Channels that only some parts had are filled so that each has one entry a vertex.
        if (!data.normals.empty() && data.normals.size() != data.positions.size()) data.normals.clear();
        // Colours that some parts lacked no longer line up with the vertices, so they are dropped
        // for the whole mesh. Normals dropped for the same reason are worked out again on the next
        // line.
        if (!data.colors.empty() && data.colors.size() != data.positions.size()) data.colors.clear();
        if (data.normals.empty()) data.RecalculateNormals();
        if (skin) {
            std::vector<Mat4> inverse;
            if (skin->inverseBindMatrices >= 0) inverse = ReadAccessor<Mat4>(m, skin->inverseBindMatrices);
            // Names and inverse bind matrices follow the skin's joint order, because the joint
            // numbers stored with the vertices refer to it. A joint without a matrix gets the
            // identity.
            for (size_t k = 0; k < skin->joints.size(); ++k) {
                data.boneNames.push_back(objects[static_cast<size_t>(skin->joints[k])]->Name());
                data.inverseBindPoses.push_back(k < inverse.size() ? Mirror(inverse[k]) : Mat4(1.0f));
            }
        }
        data.RecalculateBounds();
        // Sized before data is moved into the mesh below. A mesh left without triangles still gets
        // one material slot.
        std::vector<std::shared_ptr<Material>> materials(std::max<size_t>(1, data.subMeshes.size()),
                                                         material);
        if (skin) {
            auto& renderer = objects[i]->AddComponent<SkinnedMeshRenderer>();
            renderer.mesh = Mesh::Create(std::move(data));
            renderer.materials = materials;
            renderer.BindBones(root);
            // Renderers start disabled, so the avatar is not drawn until other code enables them.
            renderer.SetEnabled(false);
        } else {
            auto& renderer = objects[i]->AddComponent<MeshRenderer>();
            renderer.mesh = Mesh::Create(std::move(data));
            renderer.materials = materials;
            renderer.SetEnabled(false);
        }
    }

    // Roles refer to nodes by name, and named nodes passed that name on to their objects under
    // root.
    auto avatar = std::make_shared<HumanoidAvatar>();
    for (const auto& node : m.nodes)
        if (auto role = RoleOf(node.name)) avatar->boneNames[static_cast<size_t>(*role)] = node.name;
    auto& animator = root.AddComponent<Animator>();
    animator.avatar = avatar;
    return root;
}

}  // namespace qz::avatar
