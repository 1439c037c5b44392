// The program's version, as `--version` prints it and peers compare it.
#pragma once

#include <string_view>

namespace qz::engine {

std::string_view ProgramVersion();

}  // namespace qz::engine
