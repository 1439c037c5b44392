// The whole-game tests start their players and the service the way the service's own tests do.
#pragma once

#include "tests/server/ChildProcess.h"

namespace qz::play {

using server::testing::ChildProcess;
using server::testing::ExpectLine;
using server::testing::Say;
using server::testing::StartServiceProgram;

}  // namespace qz::play
