/*
 * Holds the parts of the singleton lookup that do not depend on the manager's type: readable type
 * names and the warning for a manager found without its tag.
 */
#include "foundation/core/SingletonComponent.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"

namespace qz::core {

std::string DottedTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, hence free; if it fails, the raw name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1))
        name.replace(at, 2, ".");
    return name;
}

void LogFoundOnlyByType(const std::type_info& type, const engine::Object* found) {
    // When nothing was found, the warning ends with an empty name.
    std::string what = found ? found->Name() + " (" + DottedTypeName(type) + ")" : "";
    engine::Log::Warning("{} is nothing From Singleton Tags. FindByType: {}", DottedTypeName(type), what);
}

}  // namespace qz::core
