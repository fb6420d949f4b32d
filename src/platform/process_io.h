// Small pieces of the process's own plumbing that the platform doors share: the monotonic
// timeline they all measure on, and standard error kept off a screen the game owns.
#pragma once

#include <cstdint>

namespace nova {

// CLOCK_MONOTONIC in microseconds: the timeline of tones, key timing and the terminal's waits.
std::int64_t monotonicMicros();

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
