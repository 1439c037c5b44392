/*
 * Builds the avatars from baked text files and meshes, and the seats and system that use them at
 * an online table. The skeleton file gives both the bone objects of each model and the paths by
 * which the seated clip finds those bones, so the two agree as long as both read the same rows.
 * Models and the player avatar are registered as templates; the catalogue refers to the models by
 * the same addresses. The skeleton, the catalogue and the seated controller are each made on first
 * use and then shared.
 */
#include "content/avatars/AvatarContent.h"

#include <sstream>
#include <unordered_map>

#include "content/Models.h"
#include "engine/core/Assets.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/replication/NetworkObject.h"
#include "engine/replication/NetworkTransform.h"
#include "engine/scene/Template.h"
#include "online/avatars/TongsVisual.h"
#include "online/flat/FlatOnlineSetup.h"
#include "online/player/PlayerAvatarSync.h"

namespace qz::content {

using namespace engine;

namespace {

// One row of the skeleton file. The position is measured from the model's root, not from the
// parent bone; a parent of "-" marks a bone that hangs directly under the root.
struct SkeletonBone {
    std::string name, parent;
    Vec3 position;
};

// Throws when the asset did not load. The callers run this inside the initialiser of a static, so
// after a throw nothing is cached and the next call tries again.
std::string ReadText(const std::string& address) {
    auto asset = Assets::LoadNow(address).Result<BinaryAsset>();
    if (!asset) throw std::runtime_error("missing " + address);
    return std::string(asset->Text());
}

const std::vector<SkeletonBone>& Skeleton() {
    static const std::vector<SkeletonBone> bones = [] {
        std::vector<SkeletonBone> out;
        std::istringstream in(ReadText("avatars/skeleton.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream row(line);
            SkeletonBone b;
            row >> b.name >> b.parent >> b.position.x >> b.position.y >> b.position.z;
            // A row with too few fields or a bad number leaves the stream failed and is dropped
            // without a message. A later row that names the dropped bone as its parent then makes
            // BuildAvatarModel throw.
            if (row) out.push_back(b);
        }
        return out;
    }();
    return bones;
}

// Walks up the parents and puts each in front. With rows A under "-", B under A and C under B, C
// grows to "B/C", then "A/B/C", and stops at "-". The root's own name is left out because the
// Animator sits on the root. An unknown bone has no parent entry and comes back as its bare name.
std::string PathOf(const std::string& bone) {
    std::unordered_map<std::string, std::string> parents;
    for (const auto& b : Skeleton()) parents[b.name] = b.parent;
    std::string path = bone;
    for (std::string at = parents[bone]; !at.empty() && at != "-"; at = parents[at]) path = at + "/" + path;
    return path;
}

Object& BuildAvatarModel(Object* parent, int index) {
    Object& root = Object::Create("Avatar_" + std::to_string(index), parent);
    std::unordered_map<std::string, Object*> made;
    std::unordered_map<std::string, Vec3> at;
    for (const auto& b : Skeleton()) {
        // A parent must stand before its children in the file: at() throws if the parent has not
        // been made yet.
        Object* under = b.parent == "-" ? &root : made.at(b.parent);
        Object& bone = Object::Create(b.name, under);
        // Turns the root-based position into an offset from the parent: a bone at height 1.0 under
        // one at 0.9 gets 0.1. A plain subtraction is enough because the bones are created without
        // any rotation.
        bone.GetTransform().SetLocalPosition(b.position - (b.parent == "-" ? Vec3(0.0f) : at.at(b.parent)));
        made[b.name] = &bone;
        at[b.name] = b.position;
    }
    Object& body = Object::Create("Body", &root);
    auto& skin = body.AddComponent<SkinnedMeshRenderer>();
    skin.mesh = LoadMeshNow("avatars/avatar_" + std::to_string(index) + ".mesh");
    skin.materials.push_back(LitMaterial({"common/white.png", Vec4(1.0f), 0.25f, 0.1f}));
    skin.BindBones(root);
    // The skeleton must have a bone of this name, or at() throws.
    skin.rootBone = &made.at("Hips")->GetTransform();
    auto& animator = root.AddComponent<Animator>();
    animator.avatar = std::make_shared<HumanoidAvatar>(HumanoidAvatar::WithStandardNames());
    return root;
}

// Both kinds of tool have a child named "MeatSocket" and a TongsVisual, so they can be handled
// alike. The tongs have a separate arm mesh for the visual to move; the chopsticks are a single
// mesh with no arm to hand over, and their opening angle is zero. Their socket also sits farther
// out, at 0.23 against 0.20.
Object& AddTool(Object& hand, const std::string& name, bool tongs) {
    Object& tool = Object::Create(name, &hand);
    // The tools point forward and a little down from the grip, as a hand holds them over the grate.
    tool.GetTransform().SetLocalRotation(Math::Euler(25.0f, 0.0f, 0.0f));
    if (tongs) {
        AddModel(&tool, "Body", "tools/tongs_body.mesh", {{"tools/steel.png", Vec4(1.0f), 0.7f, 0.6f}});
        Object& arm =
            AddModel(&tool, "Arm", "tools/tongs_arm.mesh", {{"tools/steel.png", Vec4(1.0f), 0.7f, 0.6f}});
        Object& socket = Object::Create("MeatSocket", &tool);
        socket.GetTransform().SetLocalPosition({0.0f, 0.0f, 0.20f});
        auto& visual = tool.AddComponent<TongsVisual>();
        visual.movableArm = &arm.GetTransform();
    } else {
        AddModel(&tool, "Pair", "tools/chopsticks.mesh", {{"tools/chopsticks.png", Vec4(1.0f), 0.4f, 0.2f}});
        Object& socket = Object::Create("MeatSocket", &tool);
        socket.GetTransform().SetLocalPosition({0.0f, 0.0f, 0.23f});
        tool.AddComponent<TongsVisual>().openAngle = 0.0f;
    }
    return tool;
}

Object& BuildPlayerAvatar(Object* parent) {
    Object& root = Object::Create("PlayerAvatar", parent);
    root.AddComponent<net::NetworkObject>();
    // Each anchor is moved by its owner's pose source and copied to everyone else.
    const auto anchor = [&](const char* name, Vec3 at, float degrees) -> Transform& {
        Object& o = Object::Create(name, &root);
        o.GetTransform().SetLocalPosition(at);
        // The anchors wander a little while the player sits still (breath, a glance around): within a
        // centimetre and a few degrees of the last pose sent, nobody else needs the change.
        net::NetworkTransformSettings settings{net::NetworkTransformSettings::Authority::Owner, 0.2f, false,
                                               true};
        settings.positionThreshold = 0.01f;
        settings.rotationThresholdDegrees = degrees;
        o.AddComponent<net::NetworkTransform>(settings);
        return o.GetTransform();
    };
    auto& sync = root.AddComponent<PlayerAvatarSync>();
    // A head turns in coarser steps than a hand, which must hold its tool over the right piece.
    sync.headAnchor = &anchor("HeadAnchor", {0.0f, 0.44f, 0.05f}, 8.0f);
    sync.handLAnchor = &anchor("HandLAnchor", {-0.2f, 0.19f, 0.42f}, 3.0f);
    sync.handRAnchor = &anchor("HandRAnchor", {0.2f, 0.28f, 0.35f}, 3.0f);
    // The right hand gets both tools, told apart by their names; the left hand gets only tongs.
    AddTool(sync.handRAnchor->GetObject(), "Tongs", true);
    AddTool(sync.handRAnchor->GetObject(), "Chopsticks", false);
    AddTool(sync.handLAnchor->GetObject(), "Tongs", true);
    return root;
}

}  // namespace

// Serves as the template's address and, with ".mesh" added, matches the path BuildAvatarModel
// loads: index 3 gives "avatars/avatar_3". The catalogue and the registration both call this, so
// they can't drift apart.
std::string AvatarModelAddress(int index) {
    return "avatars/avatar_" + std::to_string(index);
}

void RegisterAvatarTemplates() {
    // The index is captured by value, so each template keeps its own number after the loop has
    // moved on.
    for (int i = 0; i < BuiltInAvatarCount; ++i)
        Template::Register(AvatarModelAddress(i),
                           [i](Object* parent) -> Object& { return BuildAvatarModel(parent, i); });
    Template::Register(PlayerAvatarTemplateAddress,
                       [](Object* parent) -> Object& { return BuildPlayerAvatar(parent); });
}

std::shared_ptr<const avatar::AvatarCatalog> BuiltInAvatarCatalog() {
    static const auto catalog = [] {
        auto c = std::make_shared<avatar::AvatarCatalog>();
        // Must hold as many names as BuiltInAvatarCount. If the count grows alone, the extra
        // entries are null pointers, and the texts from 670 on need new entries as well.
        const char* names[BuiltInAvatarCount] = {"Cook",     "Buns",  "Grandpa", "Cap",
                                                 "Ponytail", "Spiky", "Bob"};
        for (int i = 0; i < BuiltInAvatarCount; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "builtin/%02d", i);
            // Names in the player's language: texts 670 to 676.
            c->builtIns.push_back({id, names[i], 670 + i, AvatarModelAddress(i), std::nullopt});
        }
        return c;
    }();
    return catalog;
}

// Makes a still pose out of a looping clip: every curve is constant over the clip's one second, so
// the figure keeps the same angles wherever playback stands. Each row of the file is a bone and
// its three Euler angles, and an incomplete row is skipped.
std::shared_ptr<AnimatorController> SeatedController() {
    static const auto controller = [] {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "Sit";
        clip->loop = true;
        clip->length = 1.0f;
        std::istringstream in(ReadText("avatars/seated_pose.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream row(line);
            std::string bone;
            Vec3 euler;
            row >> bone >> euler.x >> euler.y >> euler.z;
            if (!row) continue;
            const std::string path = PathOf(bone);
            clip->Add(path, "localEulerAngles.x", AnimationCurve::Constant(euler.x, 1.0f));
            clip->Add(path, "localEulerAngles.y", AnimationCurve::Constant(euler.y, 1.0f));
            clip->Add(path, "localEulerAngles.z", AnimationCurve::Constant(euler.z, 1.0f));
        }
        auto c = std::make_shared<AnimatorController>();
        c->AddState("Sit", clip);
        return c;
    }();
    return controller;
}

// A seat in the middle of a long side sits 0.70 m from the grill; one toward a corner sits a little
// nearer the middle and the table's edge, so that a diner turned toward the grill reaches the grate
// with both hands.
Vec3 SeatPosition(int playerNum, int seat) {
    constexpr float Near = -0.70f, Far = 0.70f, CornerNear = -0.66f, CornerFar = 0.66f, Side = 0.36f;
    // Counts outside the range fall to the nearest layout: 0 or 1 uses the one for two, 5 the one
    // for four. For three players, seat 0 is alone on the near side; seat 2 gets x 0.36 and z
    // 0.66.
    switch (playerNum <= 2 ? 2 : (playerNum == 3 ? 3 : 4)) {
        case 2: return seat == 0 ? Vec3(0, SeatAnchorHeight, Near) : Vec3(0, SeatAnchorHeight, Far);
        case 3:
            return seat == 0 ? Vec3(0, SeatAnchorHeight, Near)
                             : Vec3(seat == 1 ? -Side : Side, SeatAnchorHeight, CornerFar);
        default: {
            // The order goes round the table: 0 and 1 share the near side, 2 faces 1 and 3 faces
            // 0. An index outside 0 to 3 is clamped to the nearest seat.
            const Vec3 seats[] = {{Side, SeatAnchorHeight, CornerNear},
                                  {-Side, SeatAnchorHeight, CornerNear},
                                  {-Side, SeatAnchorHeight, CornerFar},
                                  {Side, SeatAnchorHeight, CornerFar}};
            return seats[std::clamp(seat, 0, 3)];
        }
    }
}

FreeMultiStage& AddFreeMultiStage(int playerNum) {
    Object& object = Object::Create("FreeMultiStage");
    auto& stage = object.AddComponent<FreeMultiStage>();
    // The same limits as in SeatPosition, so the number of anchors fits the layout chosen there; a
    // count of 1 still gets two seats.
    const int seats = std::clamp(playerNum, 2, 4);
    for (int i = 0; i < seats; ++i) {
        Object& anchor = Object::Create("Seat_" + std::to_string(i), &object);
        const Vec3 at = SeatPosition(playerNum, i);
        // Near seats have negative z and keep their heading; far seats are turned half round, so
        // both sides look across the table.
        anchor.GetTransform().SetPositionAndRotation(at, Math::AngleAxis(at.z < 0 ? 0.0f : 180.0f, Math::Up));
        stage.seatAnchors.emplace_back(&anchor.GetTransform());
    }
    return stage;
}

AvatarSystem& AddAvatarSystem(FreeMultiStage* stage) {
    Object& object = Object::Create("AvatarSystem");
    auto& system = object.AddComponent<AvatarSystem>();
    system.catalog = BuiltInAvatarCatalog();
    system.sittingController = SeatedController();
    system.stage = stage;
    return system;
}

void AddOnlineAvatars(int playerNum) {
    // The stage comes first because the avatar system is given a pointer to it.
    FreeMultiStage& stage = AddFreeMultiStage(playerNum);
    AddAvatarSystem(&stage);
    Object& flat = Object::Create("FlatOnlineSetup");
    flat.AddComponent<PCNetBootstrap>();
}

}  // namespace qz::content
