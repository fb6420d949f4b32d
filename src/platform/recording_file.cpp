#include "platform/recording_file.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nova {

std::unique_ptr<RecordingFile> RecordingFile::create(const std::string& path, std::string& problem) {
  // Emptied at the first write rather than here: truncating a file costs a disk-backed file
  // system up to a millisecond or two, which would fall on the game's start.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    problem = std::strerror(errno);
    return nullptr;
  }
  auto file = std::unique_ptr<RecordingFile>(new RecordingFile(fd));
  struct stat status {};
  file->emptied_ =
      ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode);  // a device or a pipe: nothing to empty
  return file;
}

RecordingFile::~RecordingFile() { ::close(fd_); }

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

std::optional<std::pair<int, int>> windowSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return std::nullopt;
  return std::pair<int, int>{size.ws_col, size.ws_row};
}

}  // namespace nova
