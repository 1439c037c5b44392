// Draws baked content with the software rasteriser, so that models and textures can be looked at
// without the game: `bake_preview ASSETS OUTPUT [SHEET...]` writes one picture per sheet.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "tools/bake/kit/Raster.h"

using namespace qz::bake;
namespace fs = std::filesystem;

namespace {

// Loads meshes and textures on demand and keeps them for the whole run. Map entries do not move
// when others are added, so the references and pointers handed out stay good as long as the
// library lives; materials rely on that.
class Library {
public:
    explicit Library(fs::path folder) : folder(std::move(folder)) {}

    const MeshData& Mesh(const std::string& name) {
        auto it = meshes.find(name);
        if (it != meshes.end()) return it->second;
        std::string error;
        auto mesh = qz::engine::MeshFile::Read(folder / name, &error);
        if (!mesh) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++missing;
        }
        // A failed read is stored too, as an empty mesh. The sheet goes on without it, and the
        // error is printed and counted once per name, however often it is asked for.
        return meshes[name] = mesh.value_or(MeshData{});
    }
    // The pointer is never null: a picture that cannot be read comes back as an empty image, so
    // callers that read pixels have to check its size. As with meshes, a failure is remembered and
    // counted once.
    const Image* Texture(const std::string& name) {
        auto it = textures.find(name);
        if (it != textures.end()) return &it->second;
        std::string error;
        Image image = Image::ReadPng(folder / name, &error);
        if (image.Empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++missing;
        }
        return &(textures[name] = std::move(image));
    }
    // Nothing stops at a missing file; main turns a count above zero into exit code 1 at the end.
    int missing = 0;

private:
    fs::path folder;
    std::map<std::string, MeshData> meshes;
    std::map<std::string, Image> textures;
};

// The order fixes the cut's number, and the names are part of both mesh and texture file names.
const char* CutNames[] = {"short_rib", "tongue", "loin", "skirt", "pork_belly"};

// The material only borrows the texture, which must therefore come from a library that outlives
// it.
Material Textured(const Image* texture, float smoothness = 0.3f, float specular = 0.15f) {
    Material m;
    m.texture = texture;
    m.smoothness = smoothness;
    m.specular = specular;
    return m;
}

// The smoothness and highlight that the meat's materials use, by look (see the README).
constexpr float MeatSmoothness[6] = {0.62f, 0.50f, 0.32f, 0.36f, 0.78f, 0.10f};
constexpr float MeatSpecular[6] = {0.35f, 0.25f, 0.12f, 0.15f, 0.45f, 0.05f};

// Joins texture and surface by the same look number: cut 1 in look 3 is "meat/tongue_3.png" with
// smoothness 0.36 and highlight 0.15. Neither index is checked, so cut has to be 0 to 4 and level
// 0 to 5.
Material MeatLook(Library& lib, int cut, int level) {
    std::string name = std::string("meat/") + CutNames[cut] + "_" + std::to_string(level) + ".png";
    return Textured(lib.Texture(name), MeatSmoothness[level], MeatSpecular[level]);
}

// Every cut in every look, lying on a dark tray, as the grate shows them.
Image MeatSheet(Library& lib, int width) {
    // Drawn at twice the size and halved at the end, which smooths the edges. A width of 800 is
    // drawn at 1600 by 1000 and comes out at 800 by 500.
    Rasteriser r(width * 2, width * 5 / 4);
    r.Background(Rgb(0x2A2320), Rgb(0x15110F));
    r.SetCamera(Vec3(0.0f, 0.62f, -0.36f), Vec3(0.0f, 0.0f, 0.0f), 40);
    for (int cut = 0; cut < 5; ++cut)
        for (int level = 0; level < 6; ++level) {
            const MeshData& mesh = lib.Mesh(std::string("meat/") + CutNames[cut] + ".mesh");
            Material slots[2] = {MeatLook(lib, cut, level), MeatLook(lib, cut, level)};
            // Looks run along x from -0.2125 to 0.2125, centred on zero. Cuts run along z from
            // 0.196 down to -0.196, so cut 0 lies farthest from the camera.
            Vec3 at((level - 2.5f) * 0.085f, 0, (2 - cut) * 0.098f);
            // Read from right to left: the piece is turned about its own origin first, then moved
            // to its place. The other way round, the turn would swing it around the tray.
            r.Draw(mesh, Translate(at) * RotateY(cut * 13.0f - 20), slots);
        }
    return r.Result().Halved();
}

// A textured material that also shines through a mask. The glow is equal in the three channels: a
// heat of 1 gives 3, 3, 3.
Material Glowing(const Image* texture, const Image* mask, float heat) {
    Material m = Textured(texture);
    m.glowMask = mask;
    m.glow = Vec3(heat * 3.0f);
    return m;
}

// The restaurant's fixed parts, as the room recipe names them.
void DrawRoom(Rasteriser& r, Library& lib) {
    // Walls take three materials, and their order here has to follow the order of the parts in the
    // wall meshes. The other room meshes below get a span of one.
    Material plaster[3] = {Textured(lib.Texture("room/plaster.png"), 0.1f, 0.05f),
                           Textured(lib.Texture("room/dark_wood.png"), 0.4f, 0.2f),
                           Textured(lib.Texture("room/menu.png"), 0.1f, 0.05f)};
    Material wood = Textured(lib.Texture("room/dark_wood.png"), 0.4f, 0.2f);
    for (const char* side : {"N", "S", "E", "W"}) {
        // Room pieces are drawn without a transform, since their meshes already hold their places
        // in the room; that is how five ducts or six lanterns can share one matrix.
        r.Draw(lib.Mesh(std::string("room/Wall_") + side + ".mesh"), Mat4(1.0f), plaster);
        r.Draw(lib.Mesh(std::string("room/Wainscot_") + side + ".mesh"), Mat4(1.0f), std::span(&wood, 1));
    }
    Material floor = Textured(lib.Texture("room/floor.png"), 0.45f, 0.2f);
    r.Draw(lib.Mesh("room/Floor.mesh"), Mat4(1.0f), std::span(&floor, 1));
    r.Draw(lib.Mesh("room/Ceiling.mesh"), Mat4(1.0f), std::span(&wood, 1));
    Material metal = Textured(lib.Texture("room/metal.png"), 0.6f, 0.4f);
    Material other = Textured(lib.Texture("table/table.png"), 0.3f, 0.15f);
    for (int i = 0; i < 5; ++i)
        r.Draw(lib.Mesh("room/Duct_" + std::to_string(i) + ".mesh"), Mat4(1.0f), std::span(&metal, 1));
    for (int i = 0; i < 4; ++i)
        r.Draw(lib.Mesh("room/OtherTable_" + std::to_string(i) + ".mesh"), Mat4(1.0f), std::span(&other, 1));
    Material lantern = Textured(lib.Texture("room/lantern.png"), 0.2f, 0.1f);
    // The lantern's own picture serves as its glow mask, so no separate file is needed.
    lantern.glowMask = lib.Texture("room/lantern.png");
    lantern.glow = Vec3(0.9f);
    for (int i = 0; i < 6; ++i)
        r.Draw(lib.Mesh("room/Lantern_" + std::to_string(i) + ".mesh"), Mat4(1.0f), std::span(&lantern, 1));
    Material chair = Textured(lib.Texture("table/table.png"), 0.3f, 0.15f);
    // The table top is at height 0, so chairs stand 0.72 below it. The two on the far side are
    // turned half round to face the opposite way from the near one.
    for (float x : {-0.4f, 0.4f})
        r.Draw(lib.Mesh("table/chair.mesh"), Translate({x, -0.72f, 0.70f}) * RotateY(180),
               std::span(&chair, 1));
    r.Draw(lib.Mesh("table/chair.mesh"), Translate({0, -0.72f, -0.70f}), std::span(&chair, 1));
}

// The room from the near seat, where a VR player's eyes are.
Image RoomView(Library& lib, Vec3 eye, Vec3 target) {
    // Rendered at double size, for a picture of 1280 by 720.
    Rasteriser r(2560, 1440);
    r.SetCamera(eye, target, 60);
    r.ambient = Vec3(0.45f, 0.38f, 0.32f);
    // One warm light hangs above the middle of the table; the raised ambient keeps the corners
    // readable.
    r.points.push_back({Vec3(0, 1.6f, 0), Vec3(1.2f, 0.95f, 0.7f), 4.0f});
    DrawRoom(r, lib);
    Material wood = Textured(lib.Texture("table/table.png"), 0.35f, 0.2f);
    Material table[2] = {wood, wood};
    r.Draw(lib.Mesh("table/table.mesh"), Mat4(1.0f), table);
    Material pot[2] = {Textured(lib.Texture("grill/pot.png")), Textured(lib.Texture("grill/iron.png"))};
    r.Draw(lib.Mesh("grill/pot.mesh"), Mat4(1.0f), pot);
    Material iron = Textured(lib.Texture("grill/iron.png"));
    r.Draw(lib.Mesh("grill/grate.mesh"), Mat4(1.0f), std::span(&iron, 1));
    return r.Result().Halved();
}

// What a player sees all the time: the table from the fixed camera, meat on the grate in every look.
Image TableView(Library& lib, int width, int height, Vec3 eye, float pitch, float fov) {
    Rasteriser r(width * 2, height * 2);
    r.Background(Rgb(0x3A2A22), Rgb(0x1A1210));
    float p = pitch * qz::engine::Math::Deg2Rad;
    // SetCamera wants a point to look at, so the pitch becomes one a unit ahead. At 65 degrees the
    // offset is about (0, -0.91, 0.42): mostly down and a little forward.
    r.SetCamera(eye, eye + Vec3(0, -std::sin(p), std::cos(p)), fov);
    // A small orange light just below the meat stands for the coals' light on their surroundings;
    // the glow of the charcoal itself comes from its material.
    r.points.push_back({Vec3(0, -0.045f, 0), Vec3(0.8f, 0.3f, 0.08f), 0.25f});
    DrawRoom(r, lib);

    const Image* wood = lib.Texture("table/table.png");
    Material table[2] = {Textured(wood), Textured(wood)};
    r.Draw(lib.Mesh("table/table.mesh"), Mat4(1.0f), table);
    Material pot[2] = {Textured(lib.Texture("grill/pot.png")), Textured(lib.Texture("grill/iron.png"))};
    r.Draw(lib.Mesh("grill/pot.mesh"), Mat4(1.0f), pot);
    Material coal = Glowing(lib.Texture("grill/charcoal.png"), lib.Texture("grill/charcoal_glow.png"), 1.0f);
    r.Draw(lib.Mesh("grill/charcoal.mesh"), Mat4(1.0f), std::span(&coal, 1));
    Material iron = Textured(lib.Texture("grill/iron.png"));
    r.Draw(lib.Mesh("grill/grate.mesh"), Mat4(1.0f), std::span(&iron, 1));

    // The dishes, as a table is laid: raw pieces on the dark dish, the lemon and vegetables on a plate.
    Material darkGlaze = Textured(lib.Texture("tableware/dark_glaze.png"), 0.8f, 0.5f);
    Material porcelain = Textured(lib.Texture("tableware/porcelain.png"), 0.8f, 0.5f);
    // Kept as a matrix because the raw pieces are placed relative to the dish: moving or turning
    // it takes them along.
    Mat4 dishAt = Translate({-0.56f, 0, -0.10f}) * RotateY(80);
    r.Draw(lib.Mesh("tableware/meat_dish.mesh"), dishAt, std::span(&darkGlaze, 1));
    for (int i = 0; i < 5; ++i) {
        Material raw[2] = {MeatLook(lib, i, 0), MeatLook(lib, i, 0)};
        // Pieces spread from -0.084 to 0.084 along the dish and alternate 0.025 to either side.
        // Each lies 0.002 higher than the one before, so that overlapping slices do not share a
        // surface.
        Vec3 at((i - 2) * 0.042f, 0.011f + 0.002f * i, (i % 2 - 0.5f) * 0.05f);
        // From the right: tilt the piece, turn it, move it within the dish, then carry it to the
        // table with the dish.
        r.Draw(lib.Mesh(std::string("meat/") + CutNames[i] + ".mesh"),
               dishAt * Translate(at) * RotateY(80 + i * 9.0f) * RotateZ(i * 3.0f), raw);
    }
    // Lemon and vegetables hang on this matrix just as the raw meat does on the dish's.
    Mat4 plateAt = Translate({0.56f, 0, 0.06f});
    r.Draw(lib.Mesh("tableware/plate.mesh"), plateAt, std::span(&porcelain, 1));
    Material lemon[2] = {Textured(lib.Texture("tableware/lemon_rind.png"), 0.6f, 0.3f),
                         Textured(lib.Texture("meat/lemon_slice.png"), 0.7f, 0.3f)};
    r.Draw(lib.Mesh("tableware/lemon.mesh"), plateAt * Translate({0.03f, 0.006f, 0.025f}), lemon);
    Material veg[3] = {Textured(lib.Texture("tableware/shiitake.png")),
                       Textured(lib.Texture("tableware/onion.png")),
                       Textured(lib.Texture("common/white.png"), 0.7f, 0.4f)};
    r.Draw(lib.Mesh("tableware/shiitake.mesh"), plateAt * Translate({-0.03f, 0.006f, 0.02f}) * RotateY(30),
           std::span(&veg[0], 1));
    r.Draw(lib.Mesh("tableware/onion.mesh"), plateAt * Translate({-0.01f, 0.006f, -0.035f}),
           std::span(&veg[1], 1));
    r.Draw(lib.Mesh("tableware/pepper.mesh"), plateAt * Translate({0.035f, 0.022f, -0.02f}) * RotateY(-40),
           std::span(&veg[2], 1));
    Material cup[2] = {porcelain, Textured(lib.Texture("tableware/sauce.png"), 0.9f, 0.6f)};
    r.Draw(lib.Mesh("tableware/sauce_cup.mesh"), Translate({0.40f, 0, -0.27f}), cup);
    // Shared by the beer and the mug, which are drawn far apart in this function but have to stay
    // together.
    Mat4 mugAt = Translate({0.66f, 0, -0.27f}) * RotateY(200);
    Material beer[2] = {Textured(lib.Texture("tableware/beer.png"), 0.6f, 0.3f),
                        Textured(lib.Texture("tableware/foam.png"))};
    r.Draw(lib.Mesh("tableware/beer.mesh"), mugAt * Translate({0, 0.018f, 0}), beer);

    // Twelve pieces on the grate, two of each look.
    for (int i = 0; i < 12; ++i) {
        // The same spiral and the same choice of cut and look as in GlPreview.cpp, so the pieces
        // can be compared one to one. Change the figures in both places.
        int cut = i % 5, level = i / 2;
        float a = i * 2.39996f, rr = 0.045f + 0.11f * std::sqrt((i + 0.5f) / 12);
        Vec3 at(rr * std::sin(a), -0.035f, rr * std::cos(a));
        Material slots[2] = {MeatLook(lib, cut, level), MeatLook(lib, cut, level)};
        r.Draw(lib.Mesh(std::string("meat/") + CutNames[cut] + ".mesh"), Translate(at) * RotateY(i * 47.0f),
               slots);
    }
    // The glass has an opacity of only 0.3, so it is drawn after the beer inside it and everything
    // behind it, which are then there to show through.
    Material glass = Textured(lib.Texture("common/white.png"), 0.95f, 0.9f);
    glass.tint = Rgb(0xE8F0F0);
    glass.opacity = 0.3f;
    r.Draw(lib.Mesh("tableware/beer_mug.mesh"), mugAt, std::span(&glass, 1));
    return r.Result().Halved();
}

// The pointer's skins, idle above and pressed below, over a light and a dark ground.
Image Cursors(Library& lib) {
    // Six skins across and four rows down in cells of 140 pixels: 840 by 560 in all.
    Image sheet(6 * 140, 4 * 140, Vec4(0, 0, 0, 1));
    for (int row = 0; row < 4; ++row)
        for (int id = 0; id < 6; ++id) {
            // Odd rows take the pressed skin and even ones the idle skin, while the first two rows
            // have the light ground. Row 2 is therefore idle on dark.
            const Image* sprite = lib.Texture("cursor/chopsticks_" + std::to_string(id) +
                                              (row % 2 ? "_click" : "_neutral") + ".png");
            Vec3 ground = row < 2 ? Rgb(0xE8DCC8) : Rgb(0x3A2A22);
            for (int y = 0; y < 140; ++y)
                for (int x = 0; x < 140; ++x) {
                    Vec4 c(ground, 1);
                    // A margin of 6 pixels. Left of it and above it these are negative, and the
                    // test below leaves the bare ground.
                    int sx = x - 6, sy = y - 6;
                    // A sprite that failed to load has no width, so its cell stays plain. One
                    // larger than 134 pixels is cut off at the cell's edge.
                    if (sprite->Width() > 0 && sx >= 0 && sy >= 0 && sx < sprite->Width() &&
                        sy < sprite->Height()) {
                        Vec4 t = sprite->At(sx, sy);
                        // The sprite is laid over the ground by its alpha, and the result is
                        // opaque, so the sheet looks the same in whatever viewer shows it.
                        c = Vec4(Mix(ground, Vec3(t), t.a), 1);
                    }
                    sheet.At(id * 140 + x, row * 140 + y) = c;
                }
        }
    return sheet;
}

// The hand tools, tongs open and closed beside the chopsticks.
Image Tools(Library& lib) {
    Rasteriser r(1600, 1000);
    r.Background(Rgb(0x3A2A22), Rgb(0x1A1210));
    r.SetCamera(Vec3(0.12f, 0.25f, -0.12f), Vec3(0.0f, 0.0f, 0.1f), 45);
    Material steel = Textured(lib.Texture("tools/steel.png"), 0.85f, 0.8f);
    for (int i = 0; i < 2; ++i) {
        // The open pair stands at x = -0.06 and the closed one at 0.02.
        Mat4 at = Translate({-0.06f + i * 0.08f, 0.02f, 0});
        r.Draw(lib.Mesh("tools/tongs_body.mesh"), at, std::span(&steel, 1));
        // The arm turns before it is moved, so it swings about its own mesh origin, which has to
        // be the hinge. Both pairs use the same two meshes.
        r.Draw(lib.Mesh("tools/tongs_arm.mesh"), at * RotateX(i == 0 ? 18.0f : 0.0f), std::span(&steel, 1));
    }
    Material lacquer = Textured(lib.Texture("tools/chopsticks.png"), 0.8f, 0.5f);
    r.Draw(lib.Mesh("tools/chopsticks.mesh"), Translate({0.1f, 0.02f, 0}), std::span(&lacquer, 1));
    return r.Result().Halved();
}

// Pictures with a clear ground, laid out in rows on the paper of the interface.
Image Grid(Library& lib, const std::vector<std::string>& names, int columns) {
    const int cell = 260;
    // Rounds up, so a part-filled last row still gets its space: 24 names in 6 columns make 4
    // rows, 25 would make 5. `columns` must be above zero.
    int rows = (static_cast<int>(names.size()) + columns - 1) / columns;
    Image sheet(columns * cell, rows * cell, Vec4(Rgb(0xF0E6D2), 1));
    for (size_t i = 0; i < names.size(); ++i) {
        const Image* icon = lib.Texture(names[i]);
        // Pictures start 2 pixels into their cell, and the loops stop at 258, so the last pixel
        // written is 259 and never spills into the next cell. Larger pictures are cropped, not
        // scaled.
        int ox = static_cast<int>(i % columns) * cell + 2, oy = static_cast<int>(i / columns) * cell + 2;
        for (int y = 0; y < icon->Height() && y < cell - 2; ++y)
            for (int x = 0; x < icon->Width() && x < cell - 2; ++x) {
                Vec4 t = icon->At(x, y);
                Vec4& c = sheet.At(ox + x, oy + y);
                // The sheet's own pixel is the ground for the blend, so clear parts of a picture
                // show the paper.
                c = Vec4(Mix(Vec3(c), Vec3(t), t.a), 1);
            }
    }
    return sheet;
}

// Shows pictures item_00 to item_23, numbered with two digits, as four rows of six.
Image Collection(Library& lib) {
    std::vector<std::string> names;
    for (int id = 0; id < 24; ++id) {
        char name[40];
        std::snprintf(name, sizeof name, "collection/item_%02d.png", id);
        names.push_back(name);
    }
    return Grid(lib, names, 6);
}

// The meat icons: each type raw, then the three wanted donenesses.
Image Icons(Library& lib) {
    std::vector<std::string> names;
    // Each type adds exactly four names, which matches the four columns, so each row is one type.
    // Type 2 gives meat_02, then order_2-1, order_2-2 and order_2-3.
    for (int type = 1; type <= 5; ++type) {
        names.push_back("icons/meat_0" + std::to_string(type) + ".png");
        for (int done = 1; done <= 3; ++done)
            names.push_back("icons/order_" + std::to_string(type) + "-" + std::to_string(done) + ".png");
    }
    return Grid(lib, names, 4);
}

// An avatar in the seated pose: the skeleton and pose files turned into skin matrices.
MeshData Posed(const MeshData& mesh, const fs::path& folder, bool seated) {
    // For each bone, its parent's name and its rest position in the model's space, not relative to
    // the parent. The separate list keeps the file's order, which the map would sort away.
    std::map<std::string, std::pair<std::string, Vec3>> rest;
    std::vector<std::string> order;
    std::ifstream skeleton(folder / "avatars/skeleton.txt");
    for (std::string line; std::getline(skeleton, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string name, parent;
        Vec3 p;
        in >> name >> parent >> p.x >> p.y >> p.z;
        // A parent written as "-" marks a root and is stored as an empty name, which the steps
        // below test for.
        rest[name] = {parent == "-" ? "" : parent, p};
        order.push_back(name);
    }
    std::map<std::string, Vec3> turns;
    std::ifstream pose(folder / "avatars/seated_pose.txt");
    // For a standing figure the file is not read. `turns` stays empty, and looking up a bone in it
    // then gives a turn of zero, which leaves the rest pose.
    for (std::string line; seated && std::getline(pose, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string name;
        Vec3 e;
        in >> name >> e.x >> e.y >> e.z;
        turns[name] = e;
    }
    std::map<std::string, Mat4> world;
    for (const std::string& name : order) {  // parents come first in the file
        auto [parent, p] = rest[name];
        // Absolute positions become offsets from the parent: a parent at height 1.0 and a child at
        // 1.4 give 0.4. Without this, the parent's position would be counted twice in the chain.
        Vec3 offset = parent.empty() ? p : p - rest[parent].second;
        Mat4 local = Translate(offset) * glm::mat4_cast(qz::engine::Math::Euler(turns[name]));
        // The parent's matrix must already be finished here, hence the rule on the file's order.
        // Through it a turn of the hip also moves knee and foot.
        world[name] = parent.empty() ? local : world[parent] * local;
    }
    MeshData out = mesh;
    std::vector<Mat4> skin(mesh.boneNames.size());
    // The inverse bind matrix takes a vertex from the model into the bone's space, and the world
    // matrix brings it back with the bone in its new pose. The index follows the mesh's bone list,
    // because the vertices refer to bones by that number.
    for (size_t b = 0; b < skin.size(); ++b) skin[b] = world[mesh.boneNames[b]] * mesh.inverseBindPoses[b];
    // A mesh without skin data comes back as it was, and so does the empty mesh of a missing file.
    for (size_t i = 0; i < mesh.positions.size() && !mesh.skin.empty(); ++i) {
        // Starts from zero, not identity, because the four weighted matrices are summed. The
        // weights have to add up to 1, since the position below drops w without dividing by it.
        Mat4 m(0.0f);
        for (int k = 0; k < 4; ++k) m += skin[mesh.skin[i].bones[k]] * mesh.skin[i].weights[k];
        out.positions[i] = Vec3(m * Vec4(mesh.positions[i], 1));
        // Normals take only the 3 by 3 part, as a direction must not be moved, and are made unit
        // length again because blending turns shortens them.
        out.normals[i] = qz::engine::Math::Normalized(qz::engine::Mat3(m) * mesh.normals[i]);
    }
    return out;
}

// The seven diners, seated on a bench row (seat surface 0.85 up) and standing behind.
Image Avatars(Library& lib, const fs::path& folder) {
    Rasteriser r(2400, 1200);
    r.Background(Rgb(0x5A4438), Rgb(0x2A1E18));
    r.SetCamera(Vec3(0, 1.4f, -5.2f), Vec3(0, 1.0f, 0), 32);
    r.ambient = Vec3(0.5f, 0.45f, 0.4f);
    Material white = Textured(lib.Texture("common/white.png"), 0.35f, 0.2f);
    for (int id = 0; id < 7; ++id) {
        const MeshData& mesh = lib.Mesh("avatars/avatar_" + std::to_string(id) + ".mesh");
        // Seven figures stand 0.62 apart, from x = -1.86 to 1.86. The standing row is shifted by
        // half that step, so that its figures show in the gaps between the seated ones.
        r.Draw(Posed(mesh, folder, true), Translate({(id - 3) * 0.62f, 0, -0.6f}) * RotateY(180),
               std::span(&white, 1));
        r.Draw(Posed(mesh, folder, false), Translate({(id - 3) * 0.62f + 0.31f, 0, 1.2f}) * RotateY(180),
               std::span(&white, 1));
    }
    return r.Result().Halved();
}

using Sheet = std::function<Image(Library&)>;

}  // namespace

// Returns 2 for a bad command line or an unknown sheet, and 1 when a picture cannot be written or
// an asset was missing.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ASSETS OUTPUT [SHEET...]\n", argv[0]);
        return 2;
    }
    const fs::path assets = argv[1];
    // Maps the names accepted on the command line to their drawing functions. Avatars also needs
    // the folder itself, since it reads the skeleton and pose as text files and not through the
    // library.
    std::map<std::string, Sheet> sheets = {
        {"avatars", [&](Library& l) { return Avatars(l, assets); }},
        {"meat", [](Library& l) { return MeatSheet(l, 800); }},
        {"meat_large", [](Library& l) { return MeatSheet(l, 1800); }},
        {"room", [](Library& l) { return RoomView(l, Vec3(0, 0.48f, -0.70f), Vec3(0, 0.7f, 2.3f)); }},
        {"room_corner",
         [](Library& l) { return RoomView(l, Vec3(3.2f, 1.9f, -2.0f), Vec3(-1.0f, 0.0f, 0.8f)); }},
        {"cursors", Cursors},
        {"collection", Collection},
        {"icons", Icons},
        {"tools", Tools},
        {"table", [](Library& l) { return TableView(l, 1280, 720, Vec3(0, 0.95f, -0.45f), 65, 50); }},
        {"table_low", [](Library& l) { return TableView(l, 704, 396, Vec3(0, 0.95f, -0.45f), 65, 50); }},
        {"grate", [](Library& l) { return TableView(l, 1280, 720, Vec3(0, 0.42f, -0.30f), 52, 40); }}};
    // One library serves all the sheets, so what several of them use is loaded once.
    Library lib(argv[1]);
    fs::create_directories(argv[2]);
    std::vector<std::string> wanted(argv + 3, argv + argc);
    // Without names every sheet is drawn, in the map's alphabetical order.
    if (wanted.empty())
        for (auto& [name, sheet] : sheets) wanted.push_back(name);
    // Names are looked up one by one as their turn comes, so an unknown one ends the run after the
    // sheets before it have been written.
    for (const std::string& name : wanted) {
        auto it = sheets.find(name);
        if (it == sheets.end()) {
            std::fprintf(stderr, "no sheet named %s\n", name.c_str());
            return 2;
        }
        std::string error;
        if (!it->second(lib).WritePng(fs::path(argv[2]) / (name + ".png"), &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return lib.missing > 0 ? 1 : 0;
}
