// The files of recordings: one being written as the game goes, and the terminal's window size
// that a recording notes. A recording that cannot be written on any more stops, leaving the
// file as it was after its last whole write, and the game goes on.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/user_files.h"

namespace nova {

class RecordingFile {
 public:
  // Opens `path` for writing (openToWriteInPlace: a new file, an earlier recording, which
  // stays locked against a second game, or a device); the first append empties it. Nothing,
  // and `problem` says why, when it cannot or may not be written.
  static std::unique_ptr<RecordingFile> create(const std::string& path, const GamesFile& kind,
                                               std::string& problem);
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Writes all of `bytes` at the end. On a failure (a full disk, say) the file is cut back to
  // what it held before, problem() says why, and this and every later call return false.
  bool append(std::string_view bytes);
  const std::string& problem() const { return problem_; }
  // The same from a signal handler, which ends the process next, with the bytes in two
  // pieces: async-signal-safe, and without a word when it fails (the file is then cut back
  // to what it held before both).
  void appendFromHandler(const char* first, std::size_t firstLength, const char* second,
                         std::size_t secondLength) noexcept;

 private:
  RecordingFile(int fd, std::string path, bool created)
      : fd_(fd), path_(std::move(path)), created_(created) {}
  int fd_;
  std::string path_;
  bool created_;  // made by create(): taken away again when nothing was ever written into it
  // What the file holds, in whole steps. Also read by appendFromHandler.
  long long size_ = 0;
  bool emptied_ = false;
  std::string problem_;
};

// Columns and rows of the terminal on standard output, or nothing when it is not one.
std::optional<std::pair<int, int>> windowSize();

}  // namespace nova
