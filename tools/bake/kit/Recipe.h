// What every recipe program shares: the folder it writes into, checked writing of meshes and pictures,
// and an exit status that tells the build whether everything was written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/bake/kit/Image.h"
#include "tools/bake/kit/Shapes.h"

namespace qz::bake {

class Recipe {
public:
    // Takes the output folder from the command line; without one, Folder() is empty and Done() fails.
    Recipe(int argc, char** argv);

    const std::filesystem::path& Folder() const { return folder; }
    // `name` is relative to the output folder, with its extension.
    void Write(const std::string& name, MeshData mesh);
    void Write(const std::string& name, const Image& image);
    // 0 when everything was written; otherwise prints what failed and returns 1.
    int Done() const;

private:
    void Fail(const std::string& why);

    std::filesystem::path folder;
    std::string program;
    int failures = 0;
    int written = 0;
};

// One mesh of a family of props, and whether the light occlusion that small props share (within 5 cm,
// never darker than 0.4) is baked into it before it is written.
struct PropMesh {
    std::string name;
    MeshData mesh;
    bool occlusion = true;
};
// Writes each as FOLDER/NAME.mesh, in order.
void WritePropMeshes(Recipe& recipe, const std::string& folder, std::vector<PropMesh> meshes);

}  // namespace qz::bake
