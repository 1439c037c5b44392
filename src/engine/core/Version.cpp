/*
 * Hands out the version text compiled in as KORVAMEL_VERSION.
 */
#include "engine/core/Version.h"

namespace qz::engine {

std::string_view ProgramVersion() {
    return KORVAMEL_VERSION;
}

}  // namespace qz::engine
