// Small pieces of the process's own plumbing that the platform doors share: the monotonic
// timeline they all measure on, the standard descriptors, standard error kept off a screen the
// game owns, and outside text made safe to show in a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nova {

// CLOCK_MONOTONIC in microseconds: the timeline of tones, key timing and the terminal's waits.
std::int64_t monotonicMicros();

// Opens /dev/null onto whichever of standard input, output and error is closed, so that none
// of the descriptors the process opens afterwards takes one of their numbers (and is then read,
// written or replaced as standard input, output or error).
void openClosedStandardDescriptors();
// Whether standard output was closed when openClosedStandardDescriptors() ran: what is written
// there then goes nowhere, which an answer to the command line must tell as a write error.
bool standardOutputWasClosed();

// Whether standard input is open for reading, and standard output for writing.
bool standardInputReadable();
bool standardOutputWritable();

// `text` as a message may show it on a terminal: control characters and bytes that are not
// UTF-8 written as escapes (\e, \x07; a backslash as \\), and cut after `limit` characters
// with "..." when longer. The characters of `text` are never taken for the terminal's commands.
std::string shownSafely(std::string_view text, std::size_t limit = 60);

// While one lives, standard error goes to /dev/null: whatever a library writes there (an
// audio driver's complaint, say) would land in the middle of the game's screen. Nested ones
// are harmless; the outermost gives the real standard error back.
class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace nova
