#include "platform/user_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace nova {

namespace {

// How many of a file's first bytes tell whose it is.
constexpr std::size_t firstBytesLooked = 256;
// The file system of pipes that programs are started with (process substitution, a shell's
// pipe on standard input): such a pipe always had a writer.
constexpr long pipeFileSystem = 0x50495045;

std::string errorText(int error) { return std::strerror(error); }

FileId idOf(const struct stat& status) {
  return {static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
}

// What a path may be written as, by what it names now.
enum class Found { Nothing, RegularFile, Stream };

// lstat's verdict on `path` for a file the game is to write: nothing there, a regular file
// (whose contents the caller still checks), or something written as it is; or a refusal.
std::optional<Found> lookAt(const std::string& path, std::string& problem) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno == ENOENT) return Found::Nothing;
    problem = "cannot be written: " + errorText(errno);
    return std::nullopt;
  }
  if (S_ISDIR(link.st_mode)) {
    problem = "cannot be written: " + errorText(EISDIR);
    return std::nullopt;
  }
  if (S_ISREG(link.st_mode)) return Found::RegularFile;
  if (!S_ISLNK(link.st_mode)) return Found::Stream;
  // A link to a device or a pipe (/dev/stdout, process substitution) leads to no file that
  // could be lost; a link to a file, or to nothing yet, is not followed.
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode))
    return Found::Stream;
  problem = "is a symbolic link: the game writes no file through one";
  return std::nullopt;
}

// Whether the regular file open on `fd` may be written over: empty, or one of the game's.
bool mayWriteOver(int fd, const GamesFile& kind) {
  std::array<char, firstBytesLooked> first{};
  std::size_t got = 0;
  while (got < first.size()) {
    const ssize_t n = ::pread(fd, first.data() + got, first.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got == 0 || kind.recognises(std::string_view(first.data(), got));
}

bool blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// A device or pipe opened to be written as it is: without waiting for a reader (a named pipe
// nobody reads fails at once), and blocking from then on, as a file would.
std::optional<int> openStream(const std::string& path, std::string& problem) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 || !blocking(fd)) {
    problem = "cannot be written: " + errorText(errno);
    if (fd >= 0) ::close(fd);
    return std::nullopt;
  }
  return fd;
}

std::string notOurs(std::string_view kind) {
  return "is not " + std::string(kind) + ": the game writes over no other file, and left it as it is";
}

// The rest of what `fd` (of `status`) holds, at most `maxBytes`, read blocking.
std::optional<ReadFile> readToEnd(int fd, const struct stat& status, std::size_t maxBytes,
                                  std::string& problem) {
  const auto cannot = [&problem](int error) {
    problem = "cannot be read: " + errorText(error);
    return std::nullopt;
  };
  if (!blocking(fd)) return cannot(errno);
  ReadFile file{{}, idOf(status)};
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return cannot(errno);
    if (got == 0) break;
    if (file.bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
      problem = "larger than the " + std::to_string(maxBytes >> 20) + " MiB a recording may be";
      return std::nullopt;
    }
    file.bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return file;
}

}  // namespace

std::optional<FileId> fileIdOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return idOf(status);
}

std::optional<ReadFile> readRecordingFile(const std::string& path, std::size_t maxBytes, std::string& problem,
                                          int writerWaitMillis) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  const auto cannot = [&problem](int error) {
    problem = "cannot be read: " + errorText(error);
    return std::nullopt;
  };
  if (fd < 0) return cannot(errno);
  const std::unique_ptr<const int, void (*)(const int*)> closer(&fd, [](const int* open) { ::close(*open); });
  struct stat status {};
  if (::fstat(fd, &status) != 0) return cannot(errno);
  if (S_ISDIR(status.st_mode)) return cannot(EISDIR);
  struct statfs system {};
  if (S_ISFIFO(status.st_mode) && ::fstatfs(fd, &system) == 0 && system.f_type != pipeFileSystem) {
    // A named pipe: opening it did not wait for a writer, and reading it would wait for ever.
    pollfd ready{fd, POLLIN, 0};
    int got = 0;
    do got = ::poll(&ready, 1, writerWaitMillis);
    while (got < 0 && errno == EINTR);
    if (got == 0) {
      problem = "cannot be read: a named pipe that no program writes to";
      return std::nullopt;
    }
  }
  return readToEnd(fd, status, maxBytes, problem);
}

std::optional<ReadFile> readStandardInput(std::size_t maxBytes, std::string& problem) {
  struct stat status {};
  if (::fstat(STDIN_FILENO, &status) != 0) {
    problem = "cannot be read: " + errorText(errno);
    return std::nullopt;
  }
  if (S_ISDIR(status.st_mode)) {
    problem = "cannot be read: " + errorText(EISDIR);
    return std::nullopt;
  }
  return readToEnd(STDIN_FILENO, status, maxBytes, problem);
}

std::optional<OpenedForWriting> openToWriteInPlace(const std::string& path, const GamesFile& kind,
                                                   std::string& problem) {
  // Twice at most: a file that appears between the look and the creation is looked at anew.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto found = lookAt(path, problem);
    if (!found) return std::nullopt;
    if (*found == Found::Stream) {
      const auto fd = openStream(path, problem);
      if (!fd) return std::nullopt;
      return OpenedForWriting{*fd, false, false};
    }
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                      (*found == Found::Nothing ? O_CREAT | O_EXCL : 0);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
      if ((errno == EEXIST || errno == ENOENT || errno == ELOOP) && attempt == 0) continue;
      problem = "cannot be written: " + errorText(errno);
      return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || !blocking(fd)) {
      problem = "cannot be written: " + errorText(errno != 0 ? errno : EINVAL);
      ::close(fd);
      return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      problem =
          errno == EWOULDBLOCK ? "is being written by another game" : "cannot be locked: " + errorText(errno);
      ::close(fd);
      return std::nullopt;
    }
    // Looked at under the lock, so that no other game empties or fills it meanwhile.
    if (!mayWriteOver(fd, kind)) {
      problem = notOurs(kind.name);
      ::close(fd);
      return std::nullopt;
    }
    return OpenedForWriting{fd, true, *found == Found::Nothing};
  }
  problem = "cannot be written: it changes while the game looks at it";
  return std::nullopt;
}

// ---- A file written whole ----------------------------------------------------------------

std::optional<FileWrittenWhole> FileWrittenWhole::open(const std::string& path, const GamesFile& kind,
                                                       std::optional<FileId> notThis, std::string& problem) {
  if (notThis && fileIdOf(path) == notThis) {
    problem = "is the recording itself: the cast needs a file of its own";
    return std::nullopt;
  }
  const auto found = lookAt(path, problem);
  if (!found) return std::nullopt;
  if (*found == Found::Stream) {
    const auto fd = openStream(path, problem);
    if (!fd) return std::nullopt;
    std::FILE* written = ::fdopen(*fd, "w");
    if (written == nullptr) {
      problem = "cannot be written: " + errorText(errno);
      ::close(*fd);
      return std::nullopt;
    }
    return FileWrittenWhole(written, {}, path, false);
  }
  mode_t mode = 0666;
  if (*found == Found::RegularFile) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat status {};
    const bool ours =
        fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && mayWriteOver(fd, kind);
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (fd < 0) {
      problem = "cannot be written: " + errorText(error);
      return std::nullopt;
    }
    if (!ours) {
      problem = notOurs(kind.name);
      return std::nullopt;
    }
    mode = status.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  // Beside the path, so that the rename stays on one file system.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = folder + "." + name + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    problem = "cannot be written: " + errorText(errno);
    return std::nullopt;
  }
  std::FILE* written = ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "w") : nullptr;
  if (written == nullptr) {
    problem = "cannot be written: " + errorText(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::nullopt;
  }
  return FileWrittenWhole(written, std::move(temporary), path, *found == Found::RegularFile);
}

FileWrittenWhole::FileWrittenWhole(FileWrittenWhole&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      temporary_(std::move(other.temporary_)),
      path_(std::move(other.path_)),
      replace_(other.replace_) {
  other.temporary_.clear();
}

FileWrittenWhole& FileWrittenWhole::operator=(FileWrittenWhole&& other) noexcept {
  if (this != &other) {
    discard();
    stream_ = std::exchange(other.stream_, nullptr);
    temporary_ = std::exchange(other.temporary_, {});
    path_ = std::move(other.path_);
    replace_ = other.replace_;
  }
  return *this;
}

FileWrittenWhole::~FileWrittenWhole() { discard(); }

void FileWrittenWhole::discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool FileWrittenWhole::commit(std::string& problem) {
  if (stream_ == nullptr) {
    problem = "cannot be written: it was given up";
    return false;
  }
  errno = 0;
  const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0 &&
                       (temporary_.empty() || ::fsync(::fileno(stream_)) == 0);
  const int writeError = errno;
  const bool closed = std::fclose(stream_) == 0;
  const int closeError = errno;
  stream_ = nullptr;
  if (!written || !closed) {
    problem = "cannot be written: " + errorText(writeError != 0   ? writeError
                                                : closeError != 0 ? closeError
                                                                  : EIO);
    discard();
    return false;
  }
  if (temporary_.empty()) return true;
  if (!place()) {
    problem = "cannot be written: " + errorText(errno);
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

// The temporary file put at the path: over the game's own earlier file, or where nothing
// was, never over a file that has appeared there meanwhile.
bool FileWrittenWhole::place() {
  if (replace_) return ::rename(temporary_.c_str(), path_.c_str()) == 0;
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) return true;
  // A file system without that kind of rename: a second name, which link() never puts over
  // another file, and the temporary one taken away.
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(temporary_.c_str(), path_.c_str()) != 0) return false;
  ::unlink(temporary_.c_str());
  return true;
}

}  // namespace nova
