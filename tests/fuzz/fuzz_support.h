// What the fuzz targets share: a reader that takes an input apart from the front, and a
// check that says what broke before it aborts, so that libFuzzer keeps the input as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace nova::fuzz {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  // The next byte; 0 once the input is used up.
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A text with its control and non-ASCII bytes written as \xNN, for the messages.
inline std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && byte != '\\') {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    }
  }
  return out;
}

[[noreturn]] inline void checkFailed(const char* condition, const std::string& detail) {
  std::fprintf(stderr, "fuzz check failed: %s\n  %s\n", condition, detail.c_str());
  std::abort();
}

}  // namespace nova::fuzz

// For the harness's own checking loops: they are no coverage to steer by, and instrumenting
// them would only slow every run.
#define FUZZ_UNCOVERED __attribute__((no_sanitize("coverage")))

// Like assert, but also in optimised builds, and `detail` (a std::string, built only when the
// check fails) says what the input did.
#define FUZZ_CHECK(condition, detail)                                  \
  do {                                                                 \
    if (!(condition)) ::nova::fuzz::checkFailed(#condition, (detail)); \
  } while (0)
