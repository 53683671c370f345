// The one writer of whole files and the in-place update: contents, the
// owner, group and mode of a replaced file, no replacing where that is not
// wanted, and links planted at the names it uses never followed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileWriter, ReplacedFileKeepsOwnerGroupAndMode) {
  TempDir dir;
  const std::string f = dir.File("TALVEN.USR");
  WriteFile(f, "old");
  ::chmod(f.c_str(), 0640);
  const bool root = ::geteuid() == 0;
  if (root) ASSERT_EQ(::chown(f.c_str(), 4321, 4322), 0);
  std::string error;
  ASSERT_TRUE(platform::WriteWholeFile(f, "new", {}, &error)) << error;
  EXPECT_EQ(ReadFile(f), "new");
  const struct stat st = StatOf(f);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
  // An exact mode wins over the old one; a new file gets 0666 less the umask.
  platform::WriteOptions priv;
  priv.mode = 0600;
  ASSERT_TRUE(platform::WriteWholeFile(f, "x", priv, &error)) << error;
  EXPECT_EQ(StatOf(f).st_mode & 07777, 0600u);
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(platform::WriteWholeFile(dir.File("NEW"), "", {}, &error));
  ::umask(mask);
  EXPECT_EQ(StatOf(dir.File("NEW")).st_mode & 07777, 0644u);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"NEW", "TALVEN.USR"}));
}

TEST(FileWriter, NoReplaceAndFailuresLeaveThePathAsItWas) {
  TempDir dir;
  const std::string f = dir.File("TALVEN.LOG");
  WriteFile(f, "first");
  platform::WriteOptions once;
  once.replace = false;
  std::string error;
  EXPECT_FALSE(platform::WriteWholeFile(f, "second", once, &error));
  EXPECT_EQ(error, "File exists");
  EXPECT_EQ(ReadFile(f), "first");
  fs::create_directory(dir.File("D"));
  EXPECT_FALSE(platform::WriteWholeFile(dir.File("D"), "x", {}, &error));
  EXPECT_FALSE(platform::WriteWholeFile(dir.File("NONE/F"), "x", {}, &error));
  EXPECT_EQ(error, "No such file or directory");
  // A set of files is put in place only when committed.
  platform::PendingFile pending;
  ASSERT_TRUE(platform::PrepareWholeFile(f, "third", {}, &pending, &error));
  EXPECT_EQ(ReadFile(f), "first");
  platform::DiscardWholeFile(&pending);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"D", "TALVEN.LOG"}));
}

// A link at the path itself is replaced, not written through; links put at
// the temporary names while files are written (by another account in a
// directory it may write) never carry a byte to the file they point at.
TEST(FileWriter, PlantedLinksAreNeverFollowed) {
  TempDir dir;
  TempDir elsewhere;
  const std::string victim = elsewhere.File("victim");
  WriteFile(victim, "untouched");
  const std::string f = dir.File("TALVEN.PIF");
  ASSERT_EQ(::symlink(victim.c_str(), f.c_str()), 0);
  std::string error;
  ASSERT_TRUE(platform::WriteWholeFile(f, "LPT1", {}, &error)) << error;
  EXPECT_TRUE(S_ISREG(StatOf(f).st_mode));
  EXPECT_EQ(ReadFile(victim), "untouched");

  // The planter swaps every temporary file it sees for a link.
  const pid_t planter = fork();
  ASSERT_GE(planter, 0);
  if (planter == 0) {
    for (;;) {
      for (const std::string& name : platform::DirectoryNames(dir.path())) {
        if (name.rfind(".TALVEN.PIF.tmp.", 0) != 0) continue;
        const std::string path = dir.File(name);
        ::unlink(path.c_str());
        ::symlink(victim.c_str(), path.c_str());
      }
    }
  }
  int failures = 0;
  for (int i = 0; i < 300; ++i) {
    if (!platform::WriteWholeFile(f, "COM2", {}, &error)) ++failures;
  }
  ::kill(planter, SIGKILL);
  ::waitpid(planter, nullptr, 0);
  EXPECT_EQ(ReadFile(victim), "untouched");
  // A write that lost its temporary name says so instead of succeeding.
  if (failures > 0) {
    EXPECT_TRUE(error == "its temporary file was replaced by another" ||
                error == "No such file or directory")
        << error;
  }
}

TEST(FileWriter, InPlaceUpdateUnderTheLockOfTheCurrentFile) {
  TempDir dir;
  const std::string f = dir.File("TALVEN.LOG");
  WriteFile(f, std::string(300, 'x'));
  ::chmod(f.c_str(), 0660);
  const auto id = platform::FileIdOf(f);
  std::string error;
  auto file = platform::OpenLocked(f, &error);
  ASSERT_TRUE(file.has_value()) << error;
  ASSERT_TRUE(file->ReplaceContents("header", &error)) << error;
  file->Close();
  EXPECT_EQ(ReadFile(f), "header");
  EXPECT_EQ(platform::FileIdOf(f), id);
  EXPECT_EQ(StatOf(f).st_mode & 07777, 0660u);

  // A writer that waited while the file was replaced ends up holding the
  // new one.
  auto holder = platform::OpenLocked(f, &error);
  ASSERT_TRUE(holder.has_value());
  const pid_t waiter = fork();
  ASSERT_GE(waiter, 0);
  if (waiter == 0) {
    holder->Close();  // the parent's lock stays with the parent
    auto got = platform::OpenLocked(f, nullptr);
    const bool ok = got && got->ReplaceContents("from the waiter", nullptr);
    _exit(ok ? 0 : 1);
  }
  ::usleep(50 * 1000);
  ASSERT_TRUE(platform::WriteWholeFile(f, "replacement", {}, &error));
  holder->Close();
  int status = 0;
  ::waitpid(waiter, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(f), "from the waiter");
}

}  // namespace

namespace {

// The reader beside the writer: at most the limit, only a regular file, the
// reason when it cannot be opened.
TEST(FileReader, ReadsUpToTheLimitFromRegularFilesOnly) {
  TempDir dir;
  WriteFile(dir.File("ten"), "0123456789");
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  fs::create_directory(dir.File("sub"));
  const struct {
    const char* name;
    size_t limit;
    bool ok;
    const char* bytes;
  } cases[] = {
      {"ten", 100, true, "0123456789"},
      {"ten", 4, true, "0123"},
      {"ten", 0, true, ""},
      {"missing", 100, false, ""},
      {"fifo", 100, false, ""},
      {"sub", 100, false, ""},
  };
  for (const auto& c : cases) {
    std::string bytes = "old", error;
    const bool ok =
        platform::ReadWholeFile(dir.File(c.name), c.limit, &bytes, &error);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (ok) {
      EXPECT_EQ(bytes, c.bytes) << c.name;
    } else {
      EXPECT_FALSE(error.empty()) << c.name;
    }
  }
}

}  // namespace
