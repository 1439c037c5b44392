// Shader programs, read from a folder of GLSL sources ("NAME.vert" and "NAME.frag", which may
// `#include "FILE"`), compiled once per set of defines and kept. Compiling is slow on software renderers
// (about 300 ms a program), so the renderer compiles the ones it knows of at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/ShaderProperty.h"

namespace qz::engine {

class Shader {
public:
    // A uniform that materials, overrides or global values fill.
    struct Uniform {
        PropertyId id;
        int location;
        uint32_t type;  // the GL type
        int textureUnit = -1;
        std::array<float, 16> initial{};  // the value the source gives it, used when nothing sets it
    };
    // Where the values that the renderer itself sets live; -1 when the program has none.
    struct BuiltIns {
        int model = -1, viewProjection = -1, view = -1, projection = -1, normalMatrix = -1,
            cameraPosition = -1;
        int bones = -1, shadowMatrix = -1, shadowMap = -1, shadowParams = -1, ambient = -1, lightCount = -1;
        int lightPosition = -1, lightColor = -1, lightDirection = -1, lightSpot = -1, time = -1,
            exposure = -1;
        int screenSize = -1, source = -1, sourceTexel = -1;
    };

    Shader(std::string name, std::string key, uint32_t program);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const std::string& Name() const { return name; }
    // The name and its defines: what tells one compiled variant from another.
    const std::string& Key() const { return key; }
    uint32_t Program() const { return program.name; }
    bool Live() const { return program.Live(); }
    const BuiltIns& Locations() const { return builtIns; }
    const std::vector<Uniform>& Uniforms() const { return uniforms; }
    // Set by the renderer to know which view's values the program holds.
    uint64_t viewSerial = 0;

private:
    std::string name, key;
    GpuName program;
    BuiltIns builtIns;
    std::vector<Uniform> uniforms;
    int textureUnits = 0;
};

class ShaderLibrary {
public:
    explicit ShaderLibrary(std::filesystem::path folder);

    // The program NAME with the given defines, compiled on first use. Throws with the compiler's log
    // and the file's name when the sources are missing or do not compile.
    Shader& Get(std::string_view name, std::span<const std::string> defines = {});
    // Whether the program's sources test the define (so that a variant with it differs).
    bool Uses(std::string_view name, std::string_view define);
    // Names that have both sources in the folder.
    std::vector<std::string> Available() const;
    const std::filesystem::path& Folder() const { return folder; }
    size_t CompiledCount() const { return programs.size(); }
    // Forgets every program, as after a lost context.
    void Clear() {
        programs.clear();
        ++generation;
    }
    // Changes whenever a program is dropped, so that pointers kept to programs can be checked.
    uint64_t Generation() const { return generation; }

private:
    std::string ReadSource(const std::string& file, int depth) const;

    std::filesystem::path folder;
    std::map<std::string, std::unique_ptr<Shader>, std::less<>> programs;
    std::map<std::string, std::string, std::less<>> sourceText;  // both stages, for Uses
    uint64_t generation = 0;
};

}  // namespace qz::engine
