#include "platform/recording_file.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nova {

std::unique_ptr<RecordingFile> RecordingFile::create(const std::string& path, const GamesFile& kind,
                                                     std::string& problem) {
  // Emptied at the first write rather than here: truncating a file costs a disk-backed file
  // system up to a millisecond or two, which would fall on the game's start.
  const auto opened = openToWriteInPlace(path, kind, problem);
  if (!opened) return nullptr;
  auto file = std::unique_ptr<RecordingFile>(new RecordingFile(opened->fd, path, opened->created));
  file->emptied_ = !opened->regular;  // a device or a pipe: nothing to empty
  return file;
}

RecordingFile::~RecordingFile() {
  // A game that never got as far as its first write (its terminal would not start) leaves
  // no empty file behind.
  struct stat made {};
  struct stat named {};
  if (created_ && size_ == 0 && ::fstat(fd_, &made) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
      made.st_dev == named.st_dev && made.st_ino == named.st_ino)
    ::unlink(path_.c_str());
  ::close(fd_);
}

bool RecordingFile::append(std::string_view bytes) {
  if (!problem_.empty()) return false;
  if (!emptied_) {
    if (::ftruncate(fd_, 0) != 0) {
      problem_ = std::strerror(errno);
      return false;
    }
    emptied_ = true;
  }
  const long long before = size_;
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd_, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      problem_ = wrote < 0 ? std::strerror(errno) : "nothing more could be written";
      // Whole steps only: a step half written would make the file unreadable from there on.
      size_ = before;
      if (::ftruncate(fd_, before) == 0) ::lseek(fd_, before, SEEK_SET);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    size_ += wrote;
  }
  return true;
}

void RecordingFile::appendFromHandler(const char* first, std::size_t firstLength, const char* second,
                                      std::size_t secondLength) noexcept {
  if (!problem_.empty()) return;
  if (!emptied_) {
    if (::ftruncate(fd_, 0) != 0) return;
    emptied_ = true;
  }
  const long long before = size_;
  for (auto [bytes, length] : {std::pair{first, firstLength}, std::pair{second, secondLength}}) {
    while (length > 0) {
      const ssize_t wrote = ::write(fd_, bytes, length);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        if (::ftruncate(fd_, before) == 0) ::lseek(fd_, before, SEEK_SET);
        size_ = before;
        return;
      }
      bytes += wrote;
      length -= static_cast<std::size_t>(wrote);
      size_ += wrote;
    }
  }
}

std::optional<std::pair<int, int>> windowSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return std::nullopt;
  return std::pair<int, int>{size.ws_col, size.ws_row};
}

}  // namespace nova
