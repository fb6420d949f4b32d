// The text header of a recording: its first line names the format and its version, then
// "name value" lines (the game's version, the window, the clock at the start, when it began),
// then an empty line, where the steps begin (docs/recording-format.md).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "replay/recording.h"

namespace nova::replay {

// The header's bytes, its empty line included.
std::string headerText(const Header& header);
// Reads the header at the start of `bytes` into `header`: where the steps begin, or nothing
// with `problem` telling in one line what is wrong (not a recording, another version, a
// corrupt line or one missing).
std::optional<std::size_t> readHeader(std::string_view bytes, Header& header, std::string& problem);

}  // namespace nova::replay
