/*
 * Creates a run's output through one object that counts results. Each write adds to either the
 * failures or the files written, and carries on after a failure, so one run reports every problem;
 * the exit status is read from the counts at the end.
 */
#include "tools/bake/kit/Recipe.h"

#include <cstdio>

#include "tools/bake/kit/Occlusion.h"

namespace qz::bake {

Recipe::Recipe(int argc, char** argv) : program(argc > 0 ? argv[0] : "recipe") {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", program.c_str());
        // Counted as a failure while the folder stays empty, so later writes return at once and
        // Done still gives 1.
        ++failures;
        return;
    }
    folder = argv[1];
}

void Recipe::Fail(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
    ++failures;
}

void Recipe::Write(const std::string& name, MeshData mesh) {
    if (folder.empty()) return;
    std::filesystem::path path = folder / name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (mesh.name.empty()) mesh.name = path.stem().string();
    // Runs before validation so that the bounds match the positions as handed in.
    mesh.RecalculateBounds();
    if (std::string why = mesh.Validate(); !why.empty()) return Fail(name + ": " + why);
    std::string error;
    if (!engine::MeshFile::Write(path, mesh, &error)) return Fail(error);
    ++written;
}

void Recipe::Write(const std::string& name, const Image& image) {
    if (folder.empty()) return;
    std::string error;
    if (!image.WritePng(folder / name, &error)) return Fail(error);
    ++written;
}

int Recipe::Done() const {
    if (failures > 0) {
        // With 2 failures and 5 files written this prints "2 of 7".
        std::fprintf(stderr, "%s: %d of %d files not written\n", program.c_str(), failures,
                     failures + written);
        return 1;
    }
    return 0;
}

void WritePropMeshes(Recipe& recipe, const std::string& folder, std::vector<PropMesh> meshes) {
    for (PropMesh& m : meshes) {
        if (m.occlusion)
            BakeSelfOcclusion(m.mesh, {.rays = 24, .distance = 0.05f, .strength = 0.6f, .floor = 0.4f});
        recipe.Write(folder + "/" + m.name + ".mesh", std::move(m.mesh));
    }
}

}  // namespace qz::bake
