/*
 * Builds GL programs from source files and keeps one for each combination of name and defines.
 * ShaderLibrary::Get forms a key, expands includes, compiles and links, then hands the program to
 * a Shader, which looks up its uniforms and assigns texture units once. Programs belong to the
 * context they were made in, so one that is no longer live is built again on the next request. All
 * of this but the reading of sources needs a current GL context.
 */
#include "engine/render/Shader.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/Log.h"

namespace qz::engine {
namespace {

// The reported length counts the closing zero, and is 0 when there is no log. The buffer therefore
// has at least one zeroed byte, and the text is cut at the first zero.
std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// Returns a shader object that the caller must delete. On failure the log is read before the
// object is deleted, as it goes with it.
GLuint Compile(GLenum stage, const std::string& source, const std::string& file) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error(fmt::format("shader {} does not compile:\n{}", file, log));
    }
    return shader;
}

bool IsSampler(GLenum type) {
    return type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW;
}

}  // namespace

// Takes over a linked program, which the destructor deletes. The program is bound first because
// glUniform1i writes to the bound one; at the end no program is bound.
Shader::Shader(std::string name, std::string key, uint32_t programName)
    : name(std::move(name)), key(std::move(key)), program{programName, GraphicsDevice::Generation()} {
    glUseProgram(programName);
    auto location = [&](const char* uniform) { return glGetUniformLocation(programName, uniform); };
    builtIns = {location("uModel"),         location("uViewProjection"), location("uView"),
                location("uProjection"),    location("uNormalMatrix"),   location("uCameraPosition"),
                location("uBones"),         location("uShadowMatrix"),   location("uShadowMap"),
                location("uShadowParams"),  location("uAmbient"),        location("uLightCount"),
                location("uLightPosition"), location("uLightColor"),     location("uLightDirection"),
                location("uLightSpot"),     location("uTime"),           location("uExposure"),
                location("uScreenSize"),    location("uSource"),         location("uSourceTexel")};

    // Units 0 and 1 are the renderer's own (source picture, shadow map); materials start at 2.
    if (builtIns.source >= 0) glUniform1i(builtIns.source, 0);
    if (builtIns.shadowMap >= 0) glUniform1i(builtIns.shadowMap, 1);
    textureUnits = 2;
    GLint count = 0;
    glGetProgramiv(programName, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char buffer[128];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(programName, static_cast<GLuint>(i), sizeof buffer, &length, &size, &type, buffer);
        std::string uniform(buffer, static_cast<size_t>(length));
        // A lower-case u followed by a capital marks the renderer's names: uTime is skipped here,
        // while tint or uvScale becomes a material property.
        const bool own =
            uniform.size() > 1 && uniform[0] == 'u' && std::isupper(static_cast<unsigned char>(uniform[1]));
        if (own || uniform.starts_with("gl_")) continue;  // set by the renderer itself
        // GL reports an array as name[0]; the property goes by the bare name, which also gives the
        // location of the first element.
        if (auto bracket = uniform.find('['); bracket != std::string::npos) uniform.resize(bracket);
        Uniform entry{ShaderProperty::Id(uniform), glGetUniformLocation(programName, uniform.c_str()), type};
        if (IsSampler(type)) {
            // Each sampler keeps a unit of its own for the life of the program: the first two get
            // 2 and 3, leaving textureUnits at 4.
            entry.textureUnit = textureUnits++;
            glUniform1i(entry.location, entry.textureUnit);
        } else if (type != GL_INT && type != GL_BOOL) {
            // Nothing has set the uniform since linking, so this reads the default written in the
            // shader source, or zero where there is none.
            glGetUniformfv(programName, entry.location, entry.initial.data());
        } else {
            GLint value = 0;
            glGetUniformiv(programName, entry.location, &value);
            // Integers and booleans are kept as floats too, so a default of 3 is stored as 3.0.
            entry.initial[0] = static_cast<float>(value);
        }
        uniforms.push_back(entry);
    }
    glUseProgram(0);
}

Shader::~Shader() {
    // A program name from a lost context went with it, and the same number may by now mean another
    // program in the new one.
    if (program.Live()) glDeleteProgram(program.name);
}

ShaderLibrary::ShaderLibrary(std::filesystem::path folder) : folder(std::move(folder)) {}

// Returns the text of a file with its includes expanded in place, recursively. An include is
// recognised only at the very start of a line, with one space before the quote.
std::string ShaderLibrary::ReadSource(const std::string& file, int depth) const {
    // The stage's own file is at depth 0. The limit also ends the recursion when files include
    // each other in a circle.
    if (depth > 8) throw std::runtime_error(fmt::format("shader {}: includes nest too deeply", file));
    if (file.find("..") != std::string::npos || file.starts_with("/")) {
        throw std::runtime_error(fmt::format("shader include {} leaves the shader folder", file));
    }
    std::ifstream stream(folder / file);
    if (!stream)
        throw std::runtime_error(fmt::format("shader source {} is missing", (folder / file).string()));
    std::ostringstream out;
    std::string line;
    int number = 0;
    while (std::getline(stream, line)) {
        ++number;
        if (line.starts_with("#include \"")) {
            // The file name starts at 10, just past the opening quote: in #include "fog.glsl" the
            // closing quote is at 18, which leaves 8 characters.
            auto end = line.find('"', 10);
            out << ReadSource(line.substr(10, end - 10), depth + 1);
            out << "#line " << number + 1 << "\n";
        } else {
            out << line << "\n";
        }
    }
    return out.str();
}

// Returns the program for a name and a set of defines, building it on first use. The library owns
// it, and the reference holds until that entry is replaced. A failed build throws and stores
// nothing, so the next call tries again.
Shader& ShaderLibrary::Get(std::string_view name, std::span<const std::string> defines) {
    std::vector<std::string> sorted(defines.begin(), defines.end());
    std::sort(sorted.begin(), sorted.end());
    // Order and repeats must not matter: "lit" with FOG, ALPHA, FOG gives the key "lit ALPHA FOG",
    // the same as with ALPHA, FOG.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::string key(name);
    for (const auto& define : sorted) key += " " + define;

    auto found = programs.find(key);
    if (found != programs.end() && found->second->Live()) return *found->second;

    // The version line must come before everything else, so the source files carry none
    // themselves. The line reset after the defines makes errors count from the top of the file.
    std::string prelude = "#version 330 core\n";
    for (const auto& define : sorted) prelude += "#define " + define + " 1\n";
    prelude += "#line 1\n";
    const std::string vertexFile = std::string(name) + ".vert", fragmentFile = std::string(name) + ".frag";
    GLuint vertex = Compile(GL_VERTEX_SHADER, prelude + ReadSource(vertexFile, 0), vertexFile);
    GLuint fragment = 0;
    try {
        fragment = Compile(GL_FRAGMENT_SHADER, prelude + ReadSource(fragmentFile, 0), fragmentFile);
    } catch (...) {
        // The vertex shader is a bare GL name that nothing else would free when the fragment stage
        // throws.
        glDeleteShader(vertex);
        throw;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // The vertex layout is fixed for every program.
    const char* attributes[] = {"aPosition", "aNormal", "aUv", "aColor", "aBones", "aWeights", "aUv2"};
    // Locations take effect at linking, so they are bound before it: aPosition is 0 and aUv2 is 6.
    // Names that a shader does not use do no harm.
    for (GLuint i = 0; i < 7; ++i) glBindAttribLocation(program, i, attributes[i]);
    glLinkProgram(program);
    // Still attached, the shaders are only marked here and go when the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string log = InfoLog(program, true);
        glDeleteProgram(program);
        throw std::runtime_error(fmt::format("shader {} does not link:\n{}", key, log));
    }
    auto shader = std::make_unique<Shader>(std::string(name), key, program);
    Shader& result = *shader;
    if (found != programs.end()) ++generation;  // the program of a lost context is dropped
    // Replacing an entry destroys the old Shader, so references to it end here.
    programs[key] = std::move(shader);
    return result;
}

// Searches the expanded text of both stages, read once for each name and then kept. It is a plain
// text search, so FOG is also found within FOG_COLOR or a comment.
bool ShaderLibrary::Uses(std::string_view name, std::string_view define) {
    auto found = sourceText.find(name);
    if (found == sourceText.end()) {
        std::string text;
        try {
            text = ReadSource(std::string(name) + ".vert", 0) + ReadSource(std::string(name) + ".frag", 0);
        } catch (const std::exception&) {
            // A missing source is reported when the program is asked for.
        }
        // The text is stored even when reading failed; it is then empty, and the files are not
        // tried again.
        found = sourceText.emplace(std::string(name), std::move(text)).first;
    }
    return found->second.find(define) != std::string::npos;
}

std::vector<std::string> ShaderLibrary::Available() const {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".vert") continue;
        auto fragment = entry.path();
        // Get needs both stages, so a .vert file without its .frag is left out.
        fragment.replace_extension(".frag");
        if (std::filesystem::exists(fragment)) names.push_back(entry.path().stem().string());
    }
    // Directory order is unspecified; sorting gives the same list on every run.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace qz::engine
