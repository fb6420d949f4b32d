/*
 * Repairs descriptors 0 to 2 at startup, answers questions about them, and turns outside text into
 * something a terminal can print. The repair leaves one static flag, which
 * standardOutputWasClosed() reads afterwards. The clock, the escaping and the muting of standard
 * error share no state with it.
 */
#include "platform/process_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/utf8.h"

namespace nova {

std::int64_t monotonicMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Leftover nanoseconds are cut, not rounded: 3 s and 250999 ns give 3000250.
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

namespace {
// Whether standard output was found closed: set once, at the start of main.
bool& outputWasClosed() {
  static bool closed = false;
  return closed;
}
}  // namespace

void openClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // Noted here because, once repaired, standardOutputWritable() finds /dev/null open for writing
    // and answers true.
    if (fd == STDOUT_FILENO) outputWasClosed() = true;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // open() takes the lowest free number, normally fd itself since the lower ones are already
    // filled; the copy is needed when an earlier open failed.
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

bool standardOutputWasClosed() { return outputWasClosed(); }

namespace {

std::optional<int> accessMode(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return std::nullopt;
  return flags & O_ACCMODE;
}

}  // namespace

bool standardInputReadable() {
  const auto mode = accessMode(STDIN_FILENO);
  return mode && (*mode == O_RDONLY || *mode == O_RDWR);
}

bool standardOutputWritable() {
  const auto mode = accessMode(STDOUT_FILENO);
  return mode && (*mode == O_WRONLY || *mode == O_RDWR);
}

std::string shownSafely(std::string_view text, std::size_t limit) {
  constexpr std::string_view hex = "0123456789abcdef";
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (characters == limit) {
      shown += "...";
      break;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    // A whole UTF-8 sequence of a printable character is kept as it is.
    std::size_t length = 0;
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      length = 1;
    } else if (const auto start = utf8::start(byte);
               start && start->length > 1 && at + start->length <= text.size()) {
      char32_t code = start->bits;
      bool whole = true;
      for (std::size_t k = 1; k < start->length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        whole = whole && utf8::isContinuation(next);
        code = utf8::continued(code, next);
      }
      // C1 controls (U+0080-U+009F) and surrogates are escaped like the other controls.
      if (whole && !utf8::isOverlong(start->length, code) && code >= 0xA0 && code <= 0x10FFFF &&
          (code < 0xD800 || code > 0xDFFF))
        length = start->length;
    }
    if (length > 0) {
      shown.append(text.substr(at, length));
      at += length;
    } else {
      // A sequence that fails a check has only its first byte escaped, and the scan resumes at the
      // next one: C2 85 decodes to U+0085 and becomes \xc2\x85.
      if (byte == 0x1b) {
        shown += "\\e";
      } else if (byte == '\\') {
        shown += "\\\\";
      } else {
        shown += "\\x";
        shown.push_back(hex[byte >> 4]);
        shown.push_back(hex[byte & 0xF]);
      }
      ++at;
    }
    // An escape counts as one character towards the limit, though it prints up to four.
    ++characters;
  }
  return shown;
}

QuietStandardError::QuietStandardError() {
  // Text already buffered still reaches the real standard error.
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
}

QuietStandardError::~QuietStandardError() {
  // Text buffered meanwhile must drain into /dev/null before the descriptor is put back.
  std::fflush(stderr);
  if (saved_ < 0) return;
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

}  // namespace nova
