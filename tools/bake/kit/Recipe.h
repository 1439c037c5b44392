// What every recipe program shares: the folder it writes into, checked writing of meshes and pictures,
// and an exit status that tells the build whether everything was written.
#pragma once

#include <filesystem>
#include <string>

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

}  // namespace qz::bake
