// Seven cheerful, big-headed diners, skinned to the humanoid bones, and the seated pose they share.
// Each stands facing +z with its root on the floor; bones rest unrotated (the bind pose is a T pose),
// so a bone's rest position in its parent is the difference of the two positions listed here.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/Math.h"
#include "tools/bake/kit/Occlusion.h"
#include "tools/bake/kit/Recipe.h"

using namespace qz::bake;
using qz::engine::Math::Pi;

namespace {

struct Bone {
    std::string name, parent;
    Vec3 position;  // at rest, in the figure's frame
};

// The character's right is +x. Hips at 0.85 and the head bone at 1.30, as the seat expects.
std::vector<Bone> Skeleton() {
    std::vector<Bone> b = {
        {"Hips", "", {0, 0.85f, 0}},     {"Spine", "Hips", {0, 0.95f, 0}}, {"Chest", "Spine", {0, 1.06f, 0}},
        {"Neck", "Chest", {0, 1.2f, 0}}, {"Head", "Neck", {0, 1.30f, 0}},
    };
    for (int side = 0; side < 2; ++side) {
        float s = side == 0 ? -1.0f : 1.0f;
        std::string L = side == 0 ? "Left" : "Right";
        auto add = [&](const std::string& name, const std::string& parent, Vec3 p) {
            b.push_back({L + name, parent == "Chest" || parent == "Hips" ? parent : L + parent, p});
        };
        add("UpperLeg", "Hips", {s * 0.085f, 0.8f, 0});
        add("LowerLeg", "UpperLeg", {s * 0.085f, 0.45f, 0});
        add("Foot", "LowerLeg", {s * 0.085f, 0.08f, 0});
        add("Toes", "Foot", {s * 0.085f, 0.025f, 0.09f});
        add("Shoulder", "Chest", {s * 0.05f, 1.15f, 0});
        add("UpperArm", "Shoulder", {s * 0.15f, 1.15f, 0});
        add("LowerArm", "UpperArm", {s * 0.36f, 1.15f, 0});
        add("Hand", "LowerArm", {s * 0.55f, 1.15f, 0});
        // Fingers fan out from the palm; the thumb points forward.
        const float zs[] = {0.028f, 0.009f, -0.01f, -0.028f};
        const char* fingers[] = {"Index", "Middle", "Ring", "Little"};
        for (int f = 0; f < 4; ++f) {
            float x0 = 0.61f - (f == 3 ? 0.01f : 0.0f);
            add(std::string(fingers[f]) + "Proximal", "Hand", {s * x0, 1.15f, zs[f]});
            add(std::string(fingers[f]) + "Intermediate", std::string(fingers[f]) + "Proximal",
                {s * (x0 + 0.032f), 1.15f, zs[f]});
            add(std::string(fingers[f]) + "Distal", std::string(fingers[f]) + "Intermediate",
                {s * (x0 + 0.056f), 1.15f, zs[f]});
        }
        add("ThumbProximal", "Hand", {s * 0.575f, 1.14f, 0.04f});
        add("ThumbIntermediate", "ThumbProximal", {s * 0.595f, 1.14f, 0.065f});
        add("ThumbDistal", "ThumbIntermediate", {s * 0.61f, 1.14f, 0.085f});
    }
    return b;
}

struct Look {
    uint32_t skin, hair, top, bottom, shoes, accent;
    int hair_style;  // 0 short, 1 twin buns, 2 bald with beard, 3 cap, 4 ponytail, 5 spikes, 6 bob with bow
    float plump;     // body width factor
};

const Look Looks[7] = {
    {0xF2C8A0, 0x1E1A18, 0xF4F0E6, 0x2A2A3A, 0x3A2A20, 0xD8281E, 0, 1.0f},   // a cook with a headband
    {0xF6D2B8, 0xE87AA0, 0xF0A0B8, 0x5A4A8A, 0xF4F0E6, 0xFFFFFF, 1, 0.9f},   // twin buns
    {0xE8B890, 0xF0F0F0, 0x6A5A8A, 0x4A3A2A, 0x2A2020, 0x202020, 2, 1.15f},  // grandfather with glasses
    {0xD89A70, 0x3A2418, 0x3A6AC8, 0x2A3A2A, 0xE8E8E8, 0xF2C21C, 3, 0.95f},  // a lad in a cap
    {0xF4D4B4, 0x2A1812, 0x3A8A5A, 0x2A5A3A, 0x8A2A1A, 0xE8B838, 4, 0.95f},  // ponytail and kimono green
    {0xC88A60, 0xF08A20, 0x202020, 0x3A4A6A, 0x141414, 0x101010, 5, 1.05f},  // spiky hair, sunglasses
    {0xF8DCC4, 0x5A2A1A, 0x8A4AB8, 0x2A2A2A, 0xB82A3A, 0xE83A5A, 6, 0.9f},   // bob with a big bow
};

// Parts are built in place and skinned: each vertex blends between a lower and an upper bone by its
// height within [from, to] (a rigid part gives the same bone twice).
class Figure {
public:
    explicit Figure(const std::vector<Bone>& bones) : bones(bones) {
        for (size_t i = 0; i < bones.size(); ++i) index[bones[i].name] = static_cast<uint8_t>(i);
    }

    void Add(MeshData part, uint32_t colour, const char* lower, const char* upper = nullptr,
             Vec3 axis = {0, 1, 0}, float from = 0, float to = 0) {
        Tint(part, Rgb(colour));
        part.skin.resize(part.positions.size());
        uint8_t a = index.at(lower), b = index.at(upper ? upper : lower);
        for (size_t i = 0; i < part.positions.size(); ++i) {
            float t =
                to > from
                    ? qz::engine::Math::Clamp01((glm::dot(part.positions[i], axis) - from) / (to - from))
                    : 0;
            t = t * t * (3 - 2 * t);
            part.skin[i].bones = {a, b, 0, 0};
            part.skin[i].weights = Vec4(1 - t, t, 0, 0);
        }
        parts.push_back(std::move(part));
    }

    MeshData Build(const std::string& name) {
        MeshData mesh = Combine(parts);
        mesh.name = name;
        // Combining keeps the vertices in order, so the parts' weights follow them.
        for (const MeshData& part : parts)
            mesh.skin.insert(mesh.skin.end(), part.skin.begin(), part.skin.end());
        for (const Bone& b : bones) {
            mesh.boneNames.push_back(b.name);
            mesh.inverseBindPoses.push_back(glm::translate(Mat4(1.0f), -b.position));
        }
        Occluders self;
        self.Add(mesh);
        BakeOcclusion(mesh, self, {.rays = 32, .distance = 0.08f, .strength = 0.7f, .floor = 0.35f});
        return mesh;
    }

    const Vec3& At(const std::string& bone) const { return bones[index.at(bone)].position; }

private:
    const std::vector<Bone>& bones;
    std::map<std::string, uint8_t> index;
    std::vector<MeshData> parts;
};

MeshData Ball(Vec3 centre, Vec3 radii, int segments = 16, int rings = 8) {
    std::vector<Vec2> p;
    for (int i = 0; i <= rings; ++i) {
        float a = Pi * (static_cast<float>(i) / rings - 0.5f);
        p.push_back({std::cos(a), std::sin(a)});
    }
    p.front().x = p.back().x = 0;
    MeshData ball = Lathe(p, segments);
    Transform(ball, Translate(centre) * Scale(radii));
    return ball;
}

// A limb between two points, round, tapered.
MeshData Limb(Vec3 from, Vec3 to, float r0, float r1, int segments = 10) {
    Vec3 d = to - from;
    float length = glm::length(d);
    MeshData rod = Rod(0, length, r0, r1, segments);
    Transform(rod, Translate(from) * glm::mat4_cast(qz::engine::Math::FromToRotation({0, 1, 0}, d / length)));
    return rod;
}

MeshData Avatar(const std::vector<Bone>& bones, const Look& look, int id) {
    Figure f(bones);
    const float w = look.plump;
    // Head: a big round face, ears, eyes, brows, cheeks and a smile.
    Vec3 head(0, 1.47f, 0.01f);
    f.Add(Ball(head, {0.2f, 0.185f, 0.185f}, 22, 12), look.skin, "Head");
    for (float s : {-1.0f, 1.0f}) {
        f.Add(Ball(head + Vec3(s * 0.195f, -0.01f, 0), {0.03f, 0.045f, 0.03f}, 8, 4), look.skin, "Head");
        f.Add(Ball(head + Vec3(s * 0.07f, 0.0f, 0.17f), {0.022f, 0.032f, 0.014f}, 10, 5), 0x1A1414, "Head");
        f.Add(Ball(head + Vec3(s * 0.063f, 0.012f, 0.183f), {0.007f, 0.008f, 0.004f}, 6, 3), 0xFFFFFF,
              "Head");
        f.Add(Ball(head + Vec3(s * 0.115f, -0.05f, 0.15f), {0.03f, 0.018f, 0.012f}, 8, 4), 0xF08A8A, "Head");
        MeshData brow = RoundedBox({0.05f, 0.01f, 0.012f}, 0.004f, 1);
        Transform(brow, Translate(head + Vec3(s * 0.072f, 0.058f, 0.168f)) *
                            RotateZ(s * (id == 5 ? 12.0f : -6.0f)));
        f.Add(brow, look.hair_style == 2 ? 0xE0E0E0 : look.hair, "Head");
    }
    std::vector<Vec3> smile;
    for (int i = 0; i <= 8; ++i) {
        float a = Pi * (0.2f + 0.6f * i / 8);
        smile.push_back(head + Vec3(0.05f * std::cos(a), -0.06f - 0.025f * std::sin(a),
                                    0.17f - 0.01f * std::abs(std::cos(a))));
    }
    for (size_t i = 0; i + 1 < smile.size(); ++i)
        f.Add(Limb(smile[i], smile[i + 1], 0.006f, 0.006f, 6), 0x8A2A2A, "Head");

    // Hair by style.
    switch (look.hair_style) {
        case 0:
            f.Add(Ball(head + Vec3(0, 0.04f, -0.02f), {0.205f, 0.17f, 0.19f}, 20, 10), look.hair, "Head");
            f.Add(Ball(head + Vec3(0, 0.09f, 0), {0.208f, 0.04f, 0.198f}, 20, 4), look.accent,
                  "Head");  // headband
            break;
        case 1:
            f.Add(Ball(head + Vec3(0, 0.05f, -0.02f), {0.208f, 0.17f, 0.19f}, 20, 10), look.hair, "Head");
            for (float s : {-1.0f, 1.0f})
                f.Add(Ball(head + Vec3(s * 0.16f, 0.15f, -0.03f), Vec3(0.07f), 12, 6), look.hair, "Head");
            break;
        case 2:
            f.Add(Ball(head + Vec3(0, -0.02f, -0.06f), {0.2f, 0.12f, 0.15f}, 18, 8), look.hair, "Head");
            f.Add(Ball(head + Vec3(0, -0.13f, 0.1f), {0.13f, 0.09f, 0.09f}, 14, 6), look.hair,
                  "Head");  // beard
            for (float s : {-1.0f, 1.0f})
                f.Add(Limb(head + Vec3(s * 0.035f, 0.0f, 0.19f), head + Vec3(s * 0.11f, 0.0f, 0.175f), 0.006f,
                           0.006f, 6),
                      look.accent, "Head");
            break;
        case 3:
            f.Add(Ball(head + Vec3(0, 0.05f, -0.01f), {0.21f, 0.17f, 0.2f}, 20, 10), look.accent, "Head");
            f.Add(Ball(head + Vec3(0, 0.07f, 0.2f), {0.15f, 0.015f, 0.09f}, 14, 4), look.accent,
                  "Head");  // peak
            f.Add(Ball(head + Vec3(0, -0.04f, -0.06f), {0.19f, 0.12f, 0.14f}, 16, 8), look.hair, "Head");
            break;
        case 4:
            f.Add(Ball(head + Vec3(0, 0.04f, -0.02f), {0.207f, 0.17f, 0.19f}, 20, 10), look.hair, "Head");
            f.Add(Limb(head + Vec3(0, 0.05f, -0.2f), head + Vec3(0, -0.25f, -0.24f), 0.05f, 0.02f, 10),
                  look.hair, "Head", "Chest", {0, 1, 0}, 1.25f, 1.45f);
            f.Add(Ball(head + Vec3(0, 0.06f, -0.19f), Vec3(0.035f), 8, 4), look.accent, "Head");
            break;
        case 5:
            f.Add(Ball(head + Vec3(0, 0.03f, -0.02f), {0.205f, 0.17f, 0.19f}, 20, 10), look.hair, "Head");
            for (int i = 0; i < 7; ++i) {
                float a = -1.2f + i * 0.4f;
                Vec3 base = head + Vec3(0.15f * std::sin(a), 0.12f, -0.05f + 0.1f * std::cos(a) - 0.05f);
                f.Add(Limb(base, base + Vec3(0.06f * std::sin(a), 0.11f, -0.04f), 0.045f, 0.004f, 8),
                      look.hair, "Head");
            }
            for (float s : {-1.0f, 1.0f})
                f.Add(Ball(head + Vec3(s * 0.07f, 0.005f, 0.182f), {0.05f, 0.032f, 0.012f}, 10, 4),
                      look.accent, "Head");
            break;
        default:
            f.Add(Ball(head + Vec3(0, 0.02f, -0.02f), {0.215f, 0.19f, 0.2f}, 20, 10), look.hair, "Head");
            for (float s : {-1.0f, 1.0f})
                f.Add(Ball(head + Vec3(s * 0.08f, 0.17f, 0.02f), {0.08f, 0.05f, 0.03f}, 10, 5), look.accent,
                      "Head");
            f.Add(Ball(head + Vec3(0, 0.17f, 0.03f), Vec3(0.03f), 8, 4), look.accent, "Head");
            break;
    }
    // Neck and body: a soft egg from the hips up, bending through the spine.
    f.Add(Limb({0, 1.18f, 0}, {0, 1.32f, 0}, 0.045f, 0.045f), look.skin, "Neck", "Head", {0, 1, 0}, 1.26f,
          1.32f);
    std::vector<Vec2> torso;
    for (int i = 0; i <= 8; ++i) {
        float t = i / 8.0f;
        torso.push_back({0.15f * w * (0.75f + 0.35f * std::sin(t * Pi * 0.9f + 0.3f)), 0.78f + 0.44f * t});
    }
    torso.front().x *= 0.5f;
    torso.insert(torso.begin(), {0, 0.78f});
    torso.push_back({0.06f, 1.22f});
    torso.push_back({0, 1.22f});
    MeshData body = Lathe(torso, 18);
    Transform(body, Scale({1, 1, 0.8f}));
    f.Add(body, look.top, "Spine", "Chest", {0, 1, 0}, 0.98f, 1.08f);
    // A belt line and the legs' colour at the hips.
    f.Add(Ball({0, 0.83f, 0}, {0.155f * w, 0.08f, 0.125f * w}, 16, 6), look.bottom, "Hips");
    for (const char* side : {"Left", "Right"}) {
        std::string s = side;
        Vec3 hip = f.At((s + "UpperLeg").c_str()), knee = f.At((s + "LowerLeg").c_str()),
             ankle = f.At((s + "Foot").c_str());
        f.Add(Limb(hip + Vec3(0, 0.03f, 0), knee, 0.075f, 0.06f), look.bottom, (s + "UpperLeg").c_str());
        f.Add(Ball(knee, Vec3(0.06f), 10, 5), look.bottom, (s + "LowerLeg").c_str());
        f.Add(Limb(knee, ankle, 0.058f, 0.045f), look.bottom, (s + "LowerLeg").c_str());
        MeshData shoe = RoundedBox({0.1f, 0.07f, 0.19f}, 0.03f, 2);
        Transform(shoe, Translate(ankle + Vec3(0, -0.045f, 0.04f)));
        f.Add(shoe, look.shoes, (s + "Foot").c_str(), (s + "Toes").c_str(), {0, 0, 1}, 0.06f, 0.1f);
        // Arms: sleeve, bare forearm, a round hand and fingers.
        Vec3 shoulder = f.At((s + "UpperArm").c_str()), elbow = f.At((s + "LowerArm").c_str()),
             wrist = f.At((s + "Hand").c_str());
        f.Add(Ball(shoulder, Vec3(0.065f), 10, 5), look.top, (s + "UpperArm").c_str());
        f.Add(Limb(shoulder, elbow, 0.058f, 0.05f), look.top, (s + "UpperArm").c_str());
        f.Add(Ball(elbow, Vec3(0.046f), 10, 5), look.skin, (s + "LowerArm").c_str());
        f.Add(Limb(elbow, wrist, 0.045f, 0.038f), look.skin, (s + "LowerArm").c_str());
        float sx = wrist.x > 0 ? 1.0f : -1.0f;
        f.Add(Ball(wrist + Vec3(sx * 0.03f, 0, 0), {0.045f, 0.022f, 0.045f}, 10, 5), look.skin,
              (s + "Hand").c_str());
        for (const char* finger : {"Index", "Middle", "Ring", "Little", "Thumb"}) {
            std::string fn = s + finger;
            Vec3 a = f.At((fn + "Proximal").c_str()), b = f.At((fn + "Intermediate").c_str()),
                 c = f.At((fn + "Distal").c_str());
            Vec3 tip = c + (c - b) * 0.8f;
            float r = std::string(finger) == "Little" ? 0.0095f : 0.0115f;
            f.Add(Limb(a, b, r, r * 0.95f, 6), look.skin, (fn + "Proximal").c_str());
            f.Add(Limb(b, c, r * 0.95f, r * 0.9f, 6), look.skin, (fn + "Intermediate").c_str());
            f.Add(Limb(c, tip, r * 0.9f, r * 0.85f, 6), look.skin, (fn + "Distal").c_str());
            f.Add(Ball(tip, Vec3(r * 0.85f), 6, 3), look.skin, (fn + "Distal").c_str());
        }
    }
    char name[24];
    std::snprintf(name, sizeof name, "avatar_%d", id);
    return f.Build(name);
}

// The seated pose: local turns (pitch x, yaw y, roll z, degrees) of the bones from their rest.
struct PoseTurn {
    const char* bone;
    Vec3 euler;
};

const PoseTurn SeatedPose[] = {
    {"LeftUpperLeg", {-88, 0, 0}}, {"RightUpperLeg", {-88, 0, 0}}, {"LeftLowerLeg", {86, 0, 0}},
    {"RightLowerLeg", {86, 0, 0}}, {"LeftFoot", {2, 0, 0}},        {"RightFoot", {2, 0, 0}},
    {"Spine", {4, 0, 0}},          {"LeftUpperArm", {0, 35, 62}},  {"RightUpperArm", {0, -35, -62}},
    {"LeftLowerArm", {0, 55, 0}},  {"RightLowerArm", {0, -55, 0}},
};

}  // namespace

int main(int argc, char** argv) {
    Recipe recipe(argc, argv);
    std::vector<Bone> bones = Skeleton();
    for (int id = 0; id < 7; ++id)
        recipe.Write("avatars/avatar_" + std::to_string(id) + ".mesh", Avatar(bones, Looks[id], id));
    // The skeleton (name, parent, rest position) and the seated pose, as plain text.
    if (!recipe.Folder().empty()) {
        std::ofstream skeleton(recipe.Folder() / "avatars/skeleton.txt");
        skeleton << "# bone parent x y z: rest positions in the figure's frame, bones unrotated\n";
        for (const Bone& b : bones)
            skeleton << b.name << ' ' << (b.parent.empty() ? "-" : b.parent) << ' ' << b.position.x << ' '
                     << b.position.y << ' ' << b.position.z << '\n';
        std::ofstream pose(recipe.Folder() / "avatars/seated_pose.txt");
        pose << "# bone pitch yaw roll: local rotation in degrees from rest; bones not listed stay at rest\n";
        for (const PoseTurn& t : SeatedPose)
            pose << t.bone << ' ' << t.euler.x << ' ' << t.euler.y << ' ' << t.euler.z << '\n';
        if (!skeleton || !pose) {
            std::fprintf(stderr, "cannot write the skeleton or the pose\n");
            return 1;
        }
    }
    return recipe.Done();
}
