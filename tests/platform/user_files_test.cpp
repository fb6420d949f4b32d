// The player's files: what the game reads (named pipes without a writer given up, pipes from
// a program read to their end) and where it may write (never over a file it did not make,
// never through a link, never into a file another game is writing, a whole file or none).
#include "platform/user_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/recording_file.h"

namespace nova {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The name goes into the refusal text ("is not a recording: ..."), and the predicate judges a file
// by its first bytes. "ours earlier" passes, a file of n's does not.
const GamesFile kind{"a recording", [](std::string_view first) { return first.starts_with("ours "); }};

// Gives each test a folder of its own, made before it and removed after it, so entries() counts
// nothing from another test.
class UserFiles : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char folder[] = "/tmp/nova-user-files-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
  }
  // remove_all removes a symbolic link itself and not its target, so the link to /dev/null does no
  // harm here.
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // The stream is a temporary: it is flushed and closed by the end of the statement. On a named
  // pipe, opening blocks until there is a reader, and the close gives that reader its end of file.
  static void write(const std::string& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
  // A missing file reads as "", just as an empty one does; tests that must tell them apart ask
  // fs::exists.
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // The folder's entries, so that a test sees any temporary file left behind.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

TEST_F(UserFiles, ReadsFilesAndPipesAndGivesUpANamedPipeNobodyWritesTo) {
  std::string problem;
  write(path("run.nvr"), "bytes");
  const auto file = readRecordingFile(path("run.nvr"), 100, problem);
  ASSERT_TRUE(file) << problem;
  EXPECT_EQ(file->bytes, "bytes");
  EXPECT_EQ(file->id, fileIdOf(path("run.nvr")));

  // The folder can be opened but not read, and /dev/zero has no end, so only the size limit stops
  // that read.
  const struct {
    std::string path, problem;
  } refused[] = {
      {"/nonexistent/run.nvr", "cannot be read: No such file or directory"},
      {"/", "cannot be read: Is a directory"},
      {"/dev/zero", "larger than the 1 MiB a recording may be"},
  };
  for (const auto& r : refused) {
    // The limit of 1u << 20 is 1048576 bytes, the 1 MiB of the expected message.
    EXPECT_FALSE(readRecordingFile(r.path, 1u << 20, problem)) << r.path;
    EXPECT_EQ(problem, r.problem);
  }

  // A named pipe: given up when no program opens it to write, read when one does.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(readRecordingFile(path("fifo"), 100, problem, 50));
  EXPECT_EQ(problem, "cannot be read: a named pipe that no program writes to");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // The sleep lets the reader find the pipe without a writer at first, so it has to wait for one
  // instead of giving up at once.
  std::thread writer([this] {
    std::this_thread::sleep_for(10ms);
    write(path("fifo"), "through the pipe");
  });
  const auto piped = readRecordingFile(path("fifo"), 100, problem, 5000);
  // Joined before the ASSERT: a fatal failure returns from the test, and destroying a joinable
  // thread would terminate the program.
  writer.join();
  ASSERT_TRUE(piped) << problem;
  EXPECT_EQ(piped->bytes, "through the pipe");

  // A program's pipe (process substitution, standard input) always had a writer: it is read
  // however long the program takes.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The thread closes the write end itself. While any copy of that end stays open, the reader
  // never sees the end of the pipe.
  std::thread slow([&ends] {
    std::this_thread::sleep_for(200ms);
    // The :: is needed, as the fixture's own write hides the system call.
    EXPECT_EQ(::write(ends[1], "late", 4), 4);
    ::close(ends[1]);
  });
  // The limit of 20 is far below the writer's 200 ms delay, so this passes only if the limit does
  // not apply to a pipe that already has a writer.
  const auto late = readRecordingFile("/proc/self/fd/" + std::to_string(ends[0]), 100, problem, 20);
  slow.join();
  ::close(ends[0]);
  ASSERT_TRUE(late) << problem;
  EXPECT_EQ(late->bytes, "late");
}

TEST_F(UserFiles, ARecordingIsWrittenOnlyWhereNoPlayersFileIsLost) {
  write(path("notes.txt"), std::string(1000, 'n'));
  write(path("earlier.nvr"), "ours earlier");
  write(path("empty.nvr"), "");
  fs::create_symlink(path("notes.txt"), path("link.nvr"));
  fs::create_symlink(path("earlier.nvr"), path("link-to-ours.nvr"));
  fs::create_symlink(path("nowhere.txt"), path("dangling.nvr"));
  fs::create_symlink("/dev/null", path("to-a-device.nvr"));
  fs::create_directory(path("folder.nvr"));
  // With no reader, a non-blocking open for writing fails with "No such device or address"; a
  // blocking one would hang the test.
  ASSERT_EQ(mkfifo(path("unread.fifo").c_str(), 0600), 0);

  const struct {
    const char* name;
    const char* problem;  // empty: written
  } cases[] = {
      {"new.nvr", ""},
      {"earlier.nvr", ""},
      {"empty.nvr", ""},
      {"to-a-device.nvr", ""},
      {"notes.txt", "is not a recording: the game writes over no other file, and left it as it is"},
      {"link.nvr", "is a symbolic link: the game writes no file through one"},
      {"link-to-ours.nvr", "is a symbolic link: the game writes no file through one"},
      {"dangling.nvr", "is a symbolic link: the game writes no file through one"},
      {"folder.nvr", "cannot be written: Is a directory"},
      {"unread.fifo", "cannot be written: No such device or address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so a successful create must leave it empty and no earlier refusal can
    // show through.
    std::string problem;
    auto file = RecordingFile::create(path(c.name), kind, problem);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(file != nullptr, *c.problem == '\0');
    // /dev/null keeps nothing, so there would be no text to read back.
    if (file && std::string(c.name) != "to-a-device.nvr") {
      EXPECT_TRUE(file->append("ours now"));
      file.reset();
      // Shows that the old bytes are gone: "ours now" written over "ours earlier" without emptying
      // it would read "ours nowlier".
      EXPECT_EQ(read(path(c.name)), "ours now");
    }
  }
  EXPECT_EQ(read(path("notes.txt")), std::string(1000, 'n')) << "the player's file, whole";
  EXPECT_EQ(read(path("earlier.nvr")), "ours now");
  EXPECT_FALSE(fs::exists(path("nowhere.txt"))) << "nothing created through the dangling link";
}

TEST_F(UserFiles, OneGameAtATimeRecordsIntoAFileAndAStartThatWroteNothingLeavesNoFile) {
  std::string problem;
  auto first = RecordingFile::create(path("same.nvr"), kind, problem);
  ASSERT_TRUE(first) << problem;
  // Both objects live in one process, so the claim on the file must hold between two open files,
  // not just between two processes.
  EXPECT_FALSE(RecordingFile::create(path("same.nvr"), kind, problem));
  EXPECT_EQ(problem, "is being written by another game");
  first.reset();
  EXPECT_FALSE(fs::exists(path("same.nvr"))) << "made, never written: taken away";

  first = RecordingFile::create(path("same.nvr"), kind, problem);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->append("ours 1"));
  first.reset();
  auto again = RecordingFile::create(path("same.nvr"), kind, problem);
  ASSERT_TRUE(again) << "once the first game has ended: " << problem;
  // Nothing was appended here either, but the file existed before this create, so it stays, unlike
  // the one above.
  again.reset();
  EXPECT_EQ(read(path("same.nvr")), "ours 1") << "an earlier recording is emptied only by the first write";
}

TEST_F(UserFiles, AFileWrittenWholeAppearsOnlyWhenCompleteAndNeverOverAnothersFile) {
  const GamesFile casts{"an asciicast of the game's", [](std::string_view first) { return first.starts_with("ours "); }};
  std::string problem;
  {
    auto cast = FileWrittenWhole::open(path("new.cast"), casts, std::nullopt, problem);
    ASSERT_TRUE(cast) << problem;
    std::fputs("ours whole", cast->stream());
    EXPECT_FALSE(fs::exists(path("new.cast"))) << "not there before it is complete";
    ASSERT_TRUE(cast->commit(problem)) << problem;
  }
  EXPECT_EQ(read(path("new.cast")), "ours whole");
  EXPECT_EQ(entries(), 1u) << "no temporary file left";
  EXPECT_EQ(fs::status(path("new.cast")).permissions() & fs::perms::owner_read, fs::perms::owner_read);

  {  // Given up half way (a failed export): the earlier cast stays as it was.
    auto cast = FileWrittenWhole::open(path("new.cast"), casts, std::nullopt, problem);
    ASSERT_TRUE(cast) << problem;
    // No commit follows, so leaving the scope discards what was written to the stream.
    std::fputs("ours half", cast->stream());
  }
  EXPECT_EQ(read(path("new.cast")), "ours whole");
  EXPECT_EQ(entries(), 1u);

  // A file of the player's, a link, and the recording itself, by any name, are refused.
  write(path("run.nvr"), "the recording");
  write(path("notes.txt"), "notes");
  fs::create_symlink(path("run.nvr"), path("link.cast"));
  // A hard link has no target path to resolve, so only the file's identity can show that it is the
  // recording.
  fs::create_hard_link(path("run.nvr"), path("hard.cast"));
  const auto recording = fileIdOf(path("run.nvr"));
  const struct {
    const char* name;
    const char* problem;
  } refused[] = {
      {"run.nvr", "is the recording itself: the cast needs a file of its own"},
      {"link.cast", "is the recording itself: the cast needs a file of its own"},
      {"hard.cast", "is the recording itself: the cast needs a file of its own"},
      {"notes.txt", "is not an asciicast of the game's: the game writes over no other file, and left it as it is"},
  };
  // The identity check comes first: link.cast is refused as the recording and not as a link, and
  // run.nvr is not judged by its first bytes, which are not "ours ".
  for (const auto& r : refused) {
    EXPECT_FALSE(FileWrittenWhole::open(path(r.name), casts, recording, problem)) << r.name;
    EXPECT_EQ(problem, r.problem);
  }
  EXPECT_EQ(read(path("run.nvr")), "the recording");
  EXPECT_EQ(read(path("notes.txt")), "notes");

  // A device is written straight; its failure is told at the end.
  auto full = FileWrittenWhole::open("/dev/full", casts, recording, problem);
  ASSERT_TRUE(full) << problem;
  std::fputs("nowhere", full->stream());
  // The few bytes wait in the stream's buffer, so the full device is noticed only when commit
  // flushes them.
  EXPECT_FALSE(full->commit(problem));
  EXPECT_EQ(problem, "cannot be written: No space left on device");
}

}  // namespace
}  // namespace nova
