// DOS paths on Linux, the File class and the DOS services built on them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "shared/dos.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(DosPathTest, ComponentsFoundWithoutRegardToCase) {
  TempDir dir;
  fs::create_directories(dir.File("srv/talven"));
  fs::create_directories(dir.File("Mixed/Sub"));
  WriteFile(dir.File("srv/talven/Logo.Txt"), "x");
  WriteFile(dir.File("srv/talven/TALVEN.SET"), "x");
  WriteFile(dir.File("srv/talven/Both.txt"), "x");
  WriteFile(dir.File("srv/talven/BOTH.TXT"), "x");
  fs::create_directory_symlink("srv", dir.File("link"));
  const std::string root = "C:" + dir.path();  // "/tmp/..." as given
  const std::string d = dir.path();
  struct Case {
    std::string dos;
    std::string linux_path;
  } cases[] = {
      // Absolute through a drive, each separator, found in lower case; the
      // missing log keeps its spelling.
      {root + "\\SRV\\TALVEN\\TALVEN.LOG", d + "/srv/talven/TALVEN.LOG"},
      {root + "/Srv/Talven/LOGO.TXT", d + "/srv/talven/Logo.Txt"},
      {root + "\\srv\\talven\\talven.set", d + "/srv/talven/TALVEN.SET"},
      {root + "\\srv\\talven\\LOGO.TXT", d + "/srv/talven/Logo.Txt"},
      {root + "\\srv\\talven\\..", d + "/srv/talven/.."},
      {root + "\\MIXED\\SUB", d + "/Mixed/Sub"},
      // A spelling that is there wins over the others; else the smallest.
      {root + "\\srv\\talven\\Both.txt", d + "/srv/talven/Both.txt"},
      {root + "\\srv\\talven\\BOTH.TXT", d + "/srv/talven/BOTH.TXT"},
      {root + "\\srv\\talven\\both.txt", d + "/srv/talven/BOTH.TXT"},
      // Through a linked directory, spelled as it is or not.
      {root + "\\link\\talven\\TALVEN.SET", d + "/link/talven/TALVEN.SET"},
      {root + "\\LINK\\TALVEN\\talven.set", d + "/link/talven/TALVEN.SET"},
      // After a missing component the rest is kept as given.
      {root + "\\NONE\\SRV\\X", d + "/NONE/SRV/X"},
      // "." and ".." stay, and the lookup goes on through them.
      {root + "\\srv\\..\\SRV\\.\\TALVEN", d + "/srv/../srv/./talven"},
      // Repeated separators collapse.
      {root + "\\\\SRV//TALVEN\\", d + "/srv/talven"},
      // Relative to the current directory.
      {"SRV\\TALVEN\\logo.txt", "srv/talven/Logo.Txt"},
      {"NEW.TXT", "NEW.TXT"},
      {".", "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::LinuxPath(c.dos), c.linux_path) << c.dos;
  }
}

TEST(DosPathTest, DrivesNameTheRoot) {
  struct Case {
    const char* dos;
    const char* linux_path;
  } cases[] = {{"\\.", "/."},
               {"C:\\.", "/."},
               {"Z:\\", "/"},
               {"\\", "/"},
               {" :\\.", "/."},
               {"C:\\TMP", "/tmp"},
               // A drive without a separator names its current directory.
               {"c:", "."},
               {"C:R1.TXT", "R1.TXT"},
               {"D:SUB\\R1.TXT", "SUB/R1.TXT"}};
  for (const Case& c : cases) {
    EXPECT_EQ(platform::LinuxPath(c.dos), c.linux_path) << c.dos;
  }
}

TEST(DosPathTest, FileReadWriteLockAndSync) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(platform::File::Open(dir.File("missing"),
                                    platform::File::Mode::kRead, &error));
  EXPECT_EQ(error, "No such file or directory");

  auto f = platform::File::Open(dir.File("f"), platform::File::Mode::kCreate,
                                &error);
  ASSERT_TRUE(f) << error;
  ASSERT_TRUE(f->Write("abc", &error));
  ASSERT_TRUE(f->Write("def", &error));
  ASSERT_TRUE(f->WriteAt(10, "XY", 2, &error));
  EXPECT_TRUE(f->Lock());
  EXPECT_TRUE(f->Sync());
  EXPECT_EQ(f->Size(), 12);
  char buf[8] = {};
  EXPECT_EQ(f->ReadAt(8, buf, sizeof buf), 4);  // short at the end
  EXPECT_EQ(std::string(buf, 4), std::string("\0\0XY", 4));
  EXPECT_EQ(f->ReadAt(100, buf, sizeof buf), 0);
  std::string all;
  ASSERT_TRUE(f->ReadAll(&all, 100));
  EXPECT_EQ(all, std::string("abcdef\0\0\0\0XY", 12));
  ASSERT_TRUE(f->ReadAll(&all, 5));
  EXPECT_EQ(all, "abcde");

  platform::File moved = std::move(*f);
  EXPECT_FALSE(f->IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  moved.Close();
  EXPECT_FALSE(moved.WriteAt(0, "x", 1, &error));

  auto ro =
      platform::File::Open(dir.File("f"), platform::File::Mode::kRead, &error);
  ASSERT_TRUE(ro);
  EXPECT_FALSE(ro->WriteAt(0, "x", 1, &error));
  EXPECT_EQ(error, "Bad file descriptor");
}

// Reading and creating open regular files only, and never wait: a FIFO
// nobody writes, a device or a directory in a file's place is refused with
// the reason.
TEST(DosPathTest, ReadingRefusesWhatIsNotARegularFile) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.File("dir"));
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir.File("fifo"), "not a regular file"},
      {"/dev/null", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir.File("dir"), "Is a directory"},
  };
  for (const auto& c : cases) {
    for (auto mode :
         {platform::File::Mode::kRead, platform::File::Mode::kReadWrite,
          platform::File::Mode::kCreate}) {
      std::string error;
      EXPECT_FALSE(platform::File::Open(c.path, mode, &error)) << c.path;
      EXPECT_EQ(error, c.reason) << c.path;
    }
  }
}

TEST(DosPathTest, FileTestsRenamesAndTemporaryNames) {
  TempDir dir;
  fs::create_directory(dir.File("sub"));
  WriteFile(dir.File("a"), "1");
  EXPECT_TRUE(platform::IsReadableFile(dir.File("a")));
  EXPECT_FALSE(platform::IsReadableFile(dir.File("sub")));
  EXPECT_FALSE(platform::IsReadableFile(dir.File("none")));
  EXPECT_TRUE(platform::IsDirectory(dir.File("sub")));
  EXPECT_FALSE(platform::IsDirectory(dir.File("a")));

  const std::string t1 = platform::TempNameBeside(dir.File("a"));
  EXPECT_EQ(fs::path(t1).parent_path(), fs::path(dir.path()));
  EXPECT_EQ(fs::path(t1).filename().string().rfind(".a.tmp.", 0), 0u) << t1;
  WriteFile(t1, "2");
  EXPECT_NE(platform::TempNameBeside(dir.File("a")), t1);

  std::string error;
  EXPECT_FALSE(platform::RenameNoReplace(t1, dir.File("a"), &error));
  EXPECT_EQ(error, "File exists");
  EXPECT_EQ(testing_support::ReadFile(dir.File("a")), "1");
  EXPECT_TRUE(platform::RenameNoReplace(t1, dir.File("b"), &error)) << error;
  EXPECT_FALSE(fs::exists(t1));
  EXPECT_TRUE(platform::LinkNoReplace(dir.File("b"), dir.File("c"), &error));
  EXPECT_FALSE(platform::LinkNoReplace(dir.File("b"), dir.File("a"), &error));
  EXPECT_EQ(error, "File exists");
  EXPECT_EQ(platform::FileIdOf(dir.File("b")),
            platform::FileIdOf(dir.File("c")));
  EXPECT_TRUE(platform::RemoveFile(dir.File("a"), &error));
  EXPECT_FALSE(platform::RemoveFile(dir.File("a"), &error));

  EXPECT_TRUE(platform::MakeDirectories(dir.File("x/y/z"), &error)) << error;
  EXPECT_TRUE(platform::IsDirectory(dir.File("x/y/z")));
  EXPECT_TRUE(platform::MakeDirectories(dir.File("x/y/z"), &error));
  WriteFile(dir.File("plain"), "");
  EXPECT_FALSE(platform::MakeDirectories(dir.File("plain/q"), &error));
  EXPECT_EQ(error, "Not a directory");
}

TEST(DosPathTest, DosServices) {
  TempDir dir;
  fs::create_directories(dir.File("apps/calc"));
  WriteFile(dir.File("apps/calc/CALC.EXE"), "x");
  const std::string base = "C:" + dir.path();
  EXPECT_EQ(shared::FileExists(base + "\\APPS\\CALC\\calc.exe"), -1);
  EXPECT_EQ(shared::FileExists(base + "\\APPS\\CALC\\calc.exe" +
                               std::string(1, '\0')),
            -1);
  EXPECT_EQ(shared::FileExists(base + "\\APPS\\CALC"), 0);
  EXPECT_EQ(shared::FileExists(base + "\\APPS\\NONE.EXE"), 0);

  EXPECT_EQ(shared::ChangeDirectory(base + "\\APPS\\Calc"), 0);
  EXPECT_EQ(platform::CurrentDir(), dir.File("apps/calc"));
  EXPECT_EQ(shared::ChangeDirectory(base + "\\APPS\\CALC\\CALC.EXE"), 1);
  EXPECT_EQ(shared::ChangeDirectory(base + "\\NONE"), 1);
  EXPECT_EQ(platform::CurrentDir(), dir.File("apps/calc"));
  EXPECT_EQ(shared::ChangeDirectory("\\."), 0);
  EXPECT_EQ(platform::CurrentDir(), "/");
}

}  // namespace
