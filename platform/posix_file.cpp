// Files by Linux path for both backends: the File class over a POSIX
// descriptor (close-on-exec always), the file tests, renames, directories and
// temporary names beside a file.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_system.h"
#include "platform/owned_fd.h"
#include "platform/platform.h"

namespace platform {
namespace {

std::string ErrnoText() { return std::strerror(errno); }

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

File::File(File&& other) noexcept
    : fd_(other.fd_), write_pos_(other.write_pos_), stream_(other.stream_) {
  other.fd_ = -1;
  other.write_pos_ = 0;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    write_pos_ = other.write_pos_;
    stream_ = other.stream_;
    other.fd_ = -1;
    other.write_pos_ = 0;
  }
  return *this;
}

File::~File() { Close(); }

// Opens path in the mode given; a created file gets 0666 less the umask.
std::optional<File> File::Open(const std::string& path, Mode mode,
                               std::string* error) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::kRead:
      flags |= O_RDONLY | O_NONBLOCK | O_NOCTTY;
      break;
    case Mode::kReadWrite:
      flags |= O_RDWR | O_NONBLOCK | O_NOCTTY;
      break;
    case Mode::kCreate:
      flags |= O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY;
      break;
    case Mode::kDevice:
      flags |= O_WRONLY | O_NOCTTY | O_NONBLOCK;
      break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetError(error, ErrnoText());
    return std::nullopt;
  }
  File f;
  f.fd_ = fd;
  if (mode != Mode::kDevice) {
    // Choice: a file that is read or created must be a regular file; a FIFO,
    // device or directory in its place is refused with the reason instead of
    // blocking the program, feeding it endless bytes or taking its output
    // away. The open did not wait.
    struct stat st;
    if (fstat(fd, &st) != 0) {
      SetError(error, ErrnoText());
      return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
      SetError(error, S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                                          : "not a regular file");
      return std::nullopt;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  if (mode == Mode::kDevice) {
    // The open did not wait for a carrier; writes then block as usual.
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    f.stream_ = true;
  }
  return f;
}

// Size in bytes, -1 when it cannot be asked.
int64_t File::Size() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

// Reads up to n bytes at offset, going on after short reads until the end.
long File::ReadAt(int64_t offset, void* buf, size_t n) const {
  if (fd_ < 0 || offset < 0) return -1;
  size_t done = 0;
  char* out = static_cast<char*>(buf);
  while (done < n) {
    const ssize_t got =
        ::pread(fd_, out + done, n - done,
                static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<long>(done);
}

// Writes all n bytes at offset or fails with the reason.
bool File::WriteAt(int64_t offset, const void* buf, size_t n,
                   std::string* error) {
  if (fd_ < 0) {
    SetError(error, "file not open");
    return false;
  }
  if (offset < 0 && !stream_) {
    SetError(error, std::strerror(EINVAL));
    return false;
  }
  size_t done = 0;
  const char* in = static_cast<const char*>(buf);
  while (done < n) {
    // Devices cannot seek (offset -1): plain writes at their own position.
    const ssize_t put =
        offset < 0
            ? ::write(fd_, in + done, n - done)
            : ::pwrite(fd_, in + done, n - done,
                       static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      SetError(error, ErrnoText());
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

// Writes bytes after what this handle wrote before.
bool File::Write(const std::string& bytes, std::string* error) {
  if (!WriteAt(stream_ ? -1 : write_pos_, bytes.data(), bytes.size(), error)) {
    return false;
  }
  write_pos_ += static_cast<int64_t>(bytes.size());
  return true;
}

// Reads the file from its first byte, at most limit bytes.
bool File::ReadAll(std::string* out, size_t limit) const {
  out->clear();
  char buf[8192];
  int64_t offset = 0;
  while (out->size() < limit) {
    const long got =
        ReadAt(offset, buf, std::min(sizeof buf, limit - out->size()));
    if (got < 0) return false;
    if (got == 0) return true;
    out->append(buf, static_cast<size_t>(got));
    offset += got;
  }
  return true;
}

bool File::Truncate(int64_t size) {
  if (fd_ < 0 || size < 0) return false;
  int rc;
  do {
    rc = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool File::IsRegular() const {
  struct stat st;
  return fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

// Waits for an exclusive advisory lock; it goes with the descriptor.
bool File::Lock() {
  if (fd_ < 0) return false;
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Forces the written bytes to the disk.
bool File::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

FileId File::Id() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return FileId{};
  return FileId{static_cast<uint64_t>(st.st_dev),
                static_cast<uint64_t>(st.st_ino)};
}

// Record 1 first, then the cut: a failure part way leaves a file that still
// starts with the new bytes.
bool File::ReplaceContents(const std::string& bytes, std::string* error) {
  if (!WriteAt(0, bytes.data(), bytes.size(), error)) return false;
  if (!Truncate(static_cast<int64_t>(bytes.size()))) {
    SetError(error, ErrnoText());
    return false;
  }
  if (!Sync()) {
    SetError(error, ErrnoText());
    return false;
  }
  return true;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  write_pos_ = 0;
}

// True when path opens for reading and is not a directory.
// Choice: opened without waiting, so a FIFO or a device cannot hang the test.
bool IsReadableFile(const std::string& path) {
  const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.Valid()) return false;
  struct stat st;
  return fstat(fd.Get(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<unsigned> PermissionsOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<unsigned>(st.st_mode & 07777);
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool RemoveFile(const std::string& path, std::string* error) {
  if (::unlink(path.c_str()) == 0) return true;
  SetError(error, ErrnoText());
  return false;
}

std::optional<FileId> FileIdOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev),
                static_cast<uint64_t>(st.st_ino)};
}

bool ChangeDir(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string CurrentDir() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return ".";
  return buf;
}

// ".NAME.tmp.PID.N.RANDOM" in the directory of path, a name that does not
// exist yet. Only a file created exclusively may be opened by such a name.
std::string TempNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::string dir = DirectoryOf(path);
  const std::string base = BaseNameOf(path);
  const std::string prefix = (dir == "/" ? "" : dir) + "/." + base + ".tmp." +
                             std::to_string(::getpid()) + ".";
  for (;;) {
    unsigned random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) !=
        static_cast<ssize_t>(sizeof random)) {
      struct timespec now {};
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      random = static_cast<unsigned>(now.tv_nsec);
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, ".%08x", random);
    std::string name = prefix + std::to_string(counter++) + tail;
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0) return name;
  }
}

namespace {

// Creates a temporary file beside path, exclusively and never through a
// link, readable by its owner only until its final mode is set.
int CreateTempBeside(const std::string& path, std::string* temp) {
  for (int tries = 0; tries < 100; ++tries) {
    *temp = TempNameBeside(path);
    const int fd =
        ::open(temp->c_str(),
               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The umask of the process, read without changing it for long.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(077);
  ::umask(mask);
  return mask;
}

// Gives the temporary file the owner, group and mode it is to have; a group
// that cannot be kept takes the group's rights with it.
bool SetAttributes(int fd, const struct stat* old, const WriteOptions& options,
                   std::string* why) {
  const int mode = options.mode;
  mode_t final_mode;
  if (mode >= 0) {
    final_mode = static_cast<mode_t>(mode) & 07777;
  } else if (old != nullptr) {
    final_mode = old->st_mode & 0777;
  } else {
    final_mode = static_cast<mode_t>(options.new_mode) & 0777 & ~CurrentUmask();
  }
  if (options.owner >= 0) {
    if (::fchown(fd, static_cast<uid_t>(options.owner),
                 static_cast<gid_t>(options.group)) != 0) {
      *why = ErrnoText();
      return false;
    }
  } else if (old != nullptr && ::fchown(fd, old->st_uid, old->st_gid) != 0 &&
             ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
    final_mode &= ~static_cast<mode_t>(070);
  }
  if (::fchmod(fd, final_mode) != 0) {
    *why = ErrnoText();
    return false;
  }
  return true;
}

void SyncDirectoryOf(const std::string& path) {
  const OwnedFd dir(
      ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) ::fsync(dir.Get());
}

}  // namespace

bool PrepareWholeFile(const std::string& path, const std::string& bytes,
                      const WriteOptions& options, PendingFile* pending,
                      std::string* error) {
  pending->path = path;
  pending->temp.clear();
  pending->replace = options.replace;
  struct stat old;
  const bool exists = ::lstat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    SetError(error, std::strerror(EISDIR));
    return false;
  }
  const bool have_old = exists && S_ISREG(old.st_mode);
  std::string temp;
  const int fd = CreateTempBeside(path, &temp);
  if (fd < 0) {
    SetError(error, ErrnoText());
    return false;
  }
  File file;
  file.fd_ = fd;
  std::string why;
  bool ok = SetAttributes(fd, have_old ? &old : nullptr, options, &why) &&
            file.WriteAt(0, bytes.data(), bytes.size(), &why);
  if (ok && !file.Sync()) {
    why = ErrnoText();
    ok = false;
  }
  // The name must still be this file: whoever swapped it is not followed.
  struct stat by_name;
  if (ok && (::lstat(temp.c_str(), &by_name) != 0 ||
             !(FileId{static_cast<uint64_t>(by_name.st_dev),
                      static_cast<uint64_t>(by_name.st_ino)} == file.Id()))) {
    why = "its temporary file was replaced by another";
    file.Close();
    SetError(error, why);
    return false;
  }
  file.Close();
  if (!ok) {
    ::unlink(temp.c_str());
    SetError(error, why);
    return false;
  }
  pending->temp = temp;
  return true;
}

bool CommitWholeFile(PendingFile* pending, std::string* error) {
  if (pending->temp.empty()) {
    SetError(error, std::strerror(EINVAL));
    return false;
  }
  std::string why;
  bool ok;
  if (pending->replace) {
    ok = ::rename(pending->temp.c_str(), pending->path.c_str()) == 0;
    if (!ok) why = ErrnoText();
  } else {
    ok = RenameNoReplace(pending->temp, pending->path, &why);
  }
  if (!ok) {
    DiscardWholeFile(pending);
    SetError(error, why);
    return false;
  }
  pending->temp.clear();
  SyncDirectoryOf(pending->path);
  return true;
}

void DiscardWholeFile(PendingFile* pending) {
  if (!pending->temp.empty()) ::unlink(pending->temp.c_str());
  pending->temp.clear();
}

bool ReadWholeFile(const std::string& path, size_t limit, std::string* bytes,
                   std::string* error) {
  std::string why;
  std::optional<File> file = File::Open(path, File::Mode::kRead, &why);
  if (!file) {
    SetError(error, why);
    return false;
  }
  if (!file->ReadAll(bytes, limit)) {
    SetError(error, "");
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes,
                    const WriteOptions& options, std::string* error) {
  PendingFile pending;
  return PrepareWholeFile(path, bytes, options, &pending, error) &&
         CommitWholeFile(&pending, error);
}

std::optional<File> OpenLocked(const std::string& path, std::string* error) {
  for (int tries = 0; tries < 1000; ++tries) {
    auto file = File::Open(path, File::Mode::kReadWrite, error);
    if (!file) return std::nullopt;
    if (!file->Lock()) {
      SetError(error, ErrnoText());
      return std::nullopt;
    }
    const std::optional<FileId> now = FileIdOf(path);
    if (now && *now == file->Id()) return file;
  }
  SetError(error, "it keeps being replaced");
  return std::nullopt;
}

bool MakeDirectories(const std::string& path, std::string* error) {
  if (path.empty()) {
    SetError(error, std::strerror(ENOENT));
    return false;
  }
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    const std::string prefix = path.substr(0, i);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      SetError(error, ErrnoText());
      return false;
    }
  }
  if (!IsDirectory(path)) {
    SetError(error, std::strerror(ENOTDIR));
    return false;
  }
  return true;
}

// Makes the link under a temporary name and renames it over link, so link
// names either the old thing or the new link at every moment.
bool MakeSymlink(const std::string& target, const std::string& link,
                 std::string* error) {
  const std::string temp = TempNameBeside(link);
  if (::symlink(target.c_str(), temp.c_str()) != 0) {
    SetError(error, ErrnoText());
    return false;
  }
  if (::rename(temp.c_str(), link.c_str()) != 0) {
    SetError(error, ErrnoText());
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool LinkNoReplace(const std::string& existing, const std::string& name,
                   std::string* error) {
  if (::link(existing.c_str(), name.c_str()) == 0) return true;
  SetError(error, ErrnoText());
  return false;
}

std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return names;
  while (struct dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

std::optional<Ownership> OwnershipOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  Ownership o;
  o.uid = st.st_uid;
  o.gid = st.st_gid;
  o.mode = st.st_mode & 07777;
  o.directory = S_ISDIR(st.st_mode);
  o.link = S_ISLNK(st.st_mode);
  o.regular = S_ISREG(st.st_mode);
  o.links = static_cast<unsigned long>(st.st_nlink);
  o.id = FileId{static_cast<uint64_t>(st.st_dev),
                static_cast<uint64_t>(st.st_ino)};
  return o;
}

bool SetOwnership(const std::string& path, unsigned uid, unsigned gid,
                  unsigned mode, std::string* error) {
  const OwnedFd fd(
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid()) {
    SetError(error, ErrnoText());
    return false;
  }
  struct stat st;
  if (fstat(fd.Get(), &st) != 0 ||
      !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
    SetError(error, "not a regular file or directory");
    return false;
  }
  if (::fchown(fd.Get(), uid, gid) != 0 ||
      ::fchmod(fd.Get(), static_cast<mode_t>(mode)) != 0) {
    SetError(error, ErrnoText());
    return false;
  }
  return true;
}

unsigned EffectiveUser() { return ::geteuid(); }

std::optional<unsigned> GroupNumber(const std::string& name) {
  const struct group* g = ::getgrnam(name.c_str());
  if (g == nullptr) return std::nullopt;
  return g->gr_gid;
}

std::string UserName(unsigned uid) {
  const struct passwd* pw = ::getpwuid(uid);
  return pw != nullptr ? pw->pw_name : std::to_string(uid);
}

std::string GroupName(unsigned gid) {
  const struct group* g = ::getgrgid(gid);
  return g != nullptr ? g->gr_name : std::to_string(gid);
}

bool IsGroupMember(unsigned uid, unsigned gid) {
  const struct passwd* pw = ::getpwuid(uid);
  if (pw == nullptr) return false;
  if (pw->pw_gid == gid) return true;
  const std::string name = pw->pw_name;
  const struct group* g = ::getgrgid(gid);
  if (g == nullptr) return false;
  for (char* const* m = g->gr_mem; *m != nullptr; ++m) {
    if (name == *m) return true;
  }
  return false;
}

int OutputColumns() {
  const char* text = ::getenv("COLUMNS");
  if (text != nullptr && *text != '\0') {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*end == '\0' && n > 0 && n <= 10000) return static_cast<int>(n);
  }
  struct winsize ws;
  if (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 0;
}

bool ReadPrivateFile(const std::string& path, std::string* bytes) {
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  File file;
  file.fd_ = fd;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    return false;
  }
  return file.ReadAll(bytes, 4096);  // a note is a few hundred bytes
}

std::string SelfExecutable() { return RealPath("/proc/self/exe"); }

std::string LinkTarget(const std::string& path) {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return "";
  return std::string(buf, static_cast<size_t>(n));
}

std::string RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return "";
  std::string out = resolved;
  ::free(resolved);
  return out;
}

// Renames without replacing; where the file system cannot do that in one
// step, a hard link and the removal of the old name do the same.
bool RenameNoReplace(const std::string& from, const std::string& to,
                     std::string* error) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    SetError(error, ErrnoText());
    return false;
  }
  if (::link(from.c_str(), to.c_str()) != 0) {
    SetError(error, ErrnoText());
    return false;
  }
  ::unlink(from.c_str());
  return true;
}

}  // namespace platform
