// The files of recordings: one being written as the game goes, and the terminal's window size
// that a recording notes. A recording that cannot be written on any more stops, leaving the
// file as it was after its last whole write, and the game goes on.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace nova {

class RecordingFile {
 public:
  // Opens `path` for writing, creating it if need be; the first append empties it first. Nothing,
  // and `problem` says why, when it cannot be written.
  static std::unique_ptr<RecordingFile> create(const std::string& path, std::string& problem);
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Writes all of `bytes` at the end. On a failure (a full disk, say) the file is cut back to
  // what it held before, problem() says why, and this and every later call return false.
  bool append(std::string_view bytes);
  const std::string& problem() const { return problem_; }

 private:
  explicit RecordingFile(int fd) : fd_(fd) {}
  int fd_;
  long long size_ = 0;
  bool emptied_ = false;
  std::string problem_;
};

// Columns and rows of the terminal on standard output, or nothing when it is not one.
std::optional<std::pair<int, int>> windowSize();

}  // namespace nova
