#include "tools/bake/kit/Recipe.h"

#include <cstdio>

namespace qz::bake {

Recipe::Recipe(int argc, char** argv) : program(argc > 0 ? argv[0] : "recipe") {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", program.c_str());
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
        std::fprintf(stderr, "%s: %d of %d files not written\n", program.c_str(), failures,
                     failures + written);
        return 1;
    }
    return 0;
}

}  // namespace qz::bake
