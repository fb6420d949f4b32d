// The terminal's game's command line, as GNU programs read theirs: --help, --version, and a
// line on standard error for anything it does not know. The recording's options are taken
// out before (app/recording_session.h).
#pragma once

#include <optional>

namespace nova {

// Answers --help and --version, or refuses a wrong option or an operand; the exit status then.
// Nothing when the game is to be played.
std::optional<int> answerCommandLine(int argc, char** argv);

}  // namespace nova
