// The files a player names on the command line: the recording the game reads, and those it
// writes (a recording, an asciicast). The game never writes over a file it did not make,
// never creates or empties a file through a symbolic link, and never writes into the file it
// replays; a file written whole appears only once it is complete.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nova {

// A file's device and inode: what tells that two names are one file.
struct FileId {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileId&) const = default;
};

// The file `path` names, through symbolic links; nothing when there is none.
std::optional<FileId> fileIdOf(const std::string& path);

// A kind of file the game makes: its name in a message ("a recording"), and whether an
// existing file is one, by its first bytes (up to 256 of them). Only such a file, or an empty
// one, is written over.
struct GamesFile {
  std::string_view name;
  std::function<bool(std::string_view firstBytes)> recognises;
};

// A recording read whole: its bytes, and which file it was.
struct ReadFile {
  std::string bytes;
  FileId id;
};
// Reads `path` to its end, at most `maxBytes` of it. A named pipe that no program writes to
// is given up after `writerWaitMillis`; a pipe from a program (process substitution,
// standard input) is read as long as the program writes. Nothing, and `problem` says why in
// a few words (without the path), when it cannot be read or is longer.
std::optional<ReadFile> readRecordingFile(const std::string& path, std::size_t maxBytes, std::string& problem,
                                          int writerWaitMillis = 1000);
// The same of standard input, from where it stands to its end.
std::optional<ReadFile> readStandardInput(std::size_t maxBytes, std::string& problem);

// Opens `path` to be written in place, as a file that grows: a new regular file; an
// existing one that is empty or of the `kind`, locked (flock) so that no
// second game writes into it, and not emptied yet; or what is not a regular file (a device,
// a named pipe with a reader), through a link too, written as it is. The descriptor, and
// what it is; nothing, and `problem` says why, otherwise.
struct OpenedForWriting {
  int fd = -1;
  bool regular = false;
  bool created = false;  // a new file, made here
};
std::optional<OpenedForWriting> openToWriteInPlace(const std::string& path, const GamesFile& kind,
                                                   std::string& problem);

// A file written whole and put in place at the end: the bytes go to a temporary file beside
// `path`, which commit() renames to `path`, so that an export that fails, or never ends,
// leaves `path` as it was. What `path` may be is as for openToWriteInPlace, and it must not be
// `notThis` (the file being replayed). Written straight when it is not a regular file.
class FileWrittenWhole {
 public:
  static std::optional<FileWrittenWhole> open(const std::string& path, const GamesFile& kind,
                                              std::optional<FileId> notThis, std::string& problem);
  FileWrittenWhole(FileWrittenWhole&& other) noexcept;
  FileWrittenWhole& operator=(FileWrittenWhole&& other) noexcept;
  FileWrittenWhole(const FileWrittenWhole&) = delete;
  FileWrittenWhole& operator=(const FileWrittenWhole&) = delete;
  ~FileWrittenWhole();  // without commit(): the temporary file is removed

  std::FILE* stream() const { return stream_; }
  // Flushes, and puts the file in place; false, with `problem`, when a write failed or the
  // file could not be put there (the temporary file is then removed).
  bool commit(std::string& problem);

 private:
  FileWrittenWhole(std::FILE* stream, std::string temporary, std::string path, bool replace)
      : stream_(stream), temporary_(std::move(temporary)), path_(std::move(path)), replace_(replace) {}
  bool place();
  void discard();

  std::FILE* stream_;
  std::string temporary_;  // empty when written straight to the path
  std::string path_;
  bool replace_;  // an earlier file of the game's stands at the path
};

}  // namespace nova
