// The one interface between the programs and Linux: the terminal console,
// the clock, files with DOS names, commands, tones, equipment and the
// hand-over descriptor. Two implementations exist, chosen when linking: the
// real one (ncursesw, POSIX) and the scripted one that tests use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

// One cell of the PC text screen: a code page 437 character and its attribute.
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// The 80x25 grid as the console shows it. Rows and columns are 1-based in
// every operation; the array is 0-based.
struct Grid {
  Cell cells[kRows][kCols];
  int cursor_row = 1;
  int cursor_col = 1;
  bool cursor_visible = false;
  // Where the terminal's cursor rests while the PC cursor is hidden: the
  // selected entry or the field being edited, so that a screen reader that
  // follows the cursor follows the screen; 0: nowhere in particular.
  int focus_row = 0;
  int focus_col = 0;
};

// A key as the PC delivered it: ch for an ordinary key; ch 0 and a scan code
// for an extended key; both 0 when nothing arrived.
struct Key {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool Empty() const { return ch == 0 && scan == 0; }
  bool Extended() const { return ch == 0 && scan != 0; }
  bool operator==(const Key&) const = default;
};

// PC scan codes of the extended keys.
namespace scan {
inline constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63,
                         kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68,
                         kF11 = 133, kF12 = 134;
inline constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75,
                         kRight = 77, kEnd = 79, kDown = 80, kPageDown = 81,
                         kInsert = 82, kDelete = 83;
// A typed character that has no code page 437 code (a euro sign, a CJK
// character): no PC key has this scan code, so every key loop refuses it
// as it refuses other keys, with the error tone.
inline constexpr uint8_t kNoPcCode = 255;
}  // namespace scan

// ---- Console -------------------------------------------------------------

// Starts full-screen mode. False (with a reason) when standard input or
// output is not a terminal, or the terminal type is unknown or cannot move
// the cursor; the terminal is as it was then. From here on every signal
// that ends the program restores the terminal first (status 128 + signal).
bool ConsoleStart(std::string* why);
// Undoes every terminal mode the program set. Safe to call twice.
void ConsoleStop();
// Shows the grid, sending only the cells that changed since the last call.
void ConsolePresent(const Grid& grid);
// Waits at most timeout_ms (0: do not wait; below 0: as long as it takes)
// for a key. Resizes and mouse reports are handled inside and give an empty
// key. A terminal that is gone
// ends the program with the terminal restored.
Key ConsoleReadKey(int timeout_ms);
// Throws away keys typed ahead.
void ConsoleDiscardInput();
// Hands the terminal back in its normal mode, cleared in light grey on black
// with the cursor at the top left (before a command runs).
void ConsoleSuspend();
// Back to full screen after ConsoleSuspend: modes set again, size read
// afresh, the whole grid redrawn on the next present, typed keys discarded.
void ConsoleResume();

// Mouse of the terminal, in text cells (1-based). Installed() tells whether
// the terminal offers a mouse; Enable turns reporting on or off.
struct MouseReport {
  int row = 1;
  int col = 1;
  bool left = false;
  bool right = false;
  int left_presses = 0;  // presses since the last TakeMousePresses
  int right_presses = 0;
  bool moved = false;  // a real movement since the last query
};
bool MouseInstalled();
void MouseEnable(bool on);
MouseReport MouseRead();
// Clears the press counts of one button (0 left, 1 right) and returns them.
int MouseTakePresses(int button);
// Shows or hides the inverted pointer cell at (row, col) from the next
// present on; row 0 hides it.
void MouseShowPointer(int row, int col);
// Waits at most timeout_ms (below 0: as long as it takes) for terminal input
// and takes the mouse reports in it, for a wait on the buttons. Keys that
// arrive meanwhile are kept, in order, for ConsoleReadKey, so that the wait
// takes no key from the program.
void MouseWaitReport(int timeout_ms);

// ---- Sound -----------------------------------------------------------------

// A tone of freq Hz lasting ms. On a virtual console the PC speaker sounds;
// elsewhere an error tone rings the bell and a click is silent.
void Tone(int freq, int ms, bool is_error_tone);
// The terminal bell.
void Bell();

// ---- Clock -----------------------------------------------------------------

struct DateTime {
  int year = 2000;  // four digits
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
DateTime Now();
// Milliseconds until Now() shows the next second (1 to 1000), so that a wait
// that keeps a clock ends when the clock changes.
int MsToNextSecond();
// Monotonic milliseconds, for timeouts.
int64_t MonotonicMs();

// ---- Files with DOS names -------------------------------------------------

// The Linux path for a DOS path: a drive letter names the root, "\" and "/"
// both separate, each component is looked up in its directory exactly first,
// then without regard to case. A component that does not exist keeps its
// spelling.
std::string LinuxPath(const std::string& dos_path);

// What tells one file from another: the device and inode it lives in.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// A file opened by Linux path. Closed when destroyed.
class File {
 public:
  // kDevice: a character device opened for writing only, without waiting
  // for a carrier; Write then writes at the device's position.
  enum class Mode {
    kRead,
    kReadWrite,
    kCreate /* truncate or create, rw */,
    kDevice
  };
  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Opens path; on failure returns an empty optional and sets *error to a
  // reason such as "No such file or directory". kRead and kReadWrite open
  // regular files only, without waiting (a FIFO, device or directory is
  // refused).
  [[nodiscard]] static std::optional<File> Open(const std::string& path,
                                                Mode mode, std::string* error);
  bool IsOpen() const { return fd_ >= 0; }
  int64_t Size() const;
  // Reads up to n bytes at offset; returns the count read (short at the end).
  // -1 on a read error.
  [[nodiscard]] long ReadAt(int64_t offset, void* buf, size_t n) const;
  // Writes all n bytes at offset; false on failure (error set).
  [[nodiscard]] bool WriteAt(int64_t offset, const void* buf, size_t n,
                             std::string* error);
  // Appends at the end of what this handle wrote (sequential text output).
  [[nodiscard]] bool Write(const std::string& bytes, std::string* error);
  // Reads the file from its first byte, at most limit bytes (the most its
  // format can hold); what lies beyond is not read.
  [[nodiscard]] bool ReadAll(std::string* out, size_t limit) const;
  // Cuts the file to size bytes; false on failure.
  [[nodiscard]] bool Truncate(int64_t size);
  // True when the file is a regular file (not a device, FIFO or socket).
  bool IsRegular() const;
  // Exclusive advisory lock, held until the file is closed.
  [[nodiscard]] bool Lock();
  [[nodiscard]] bool Sync();
  void Close();
  // Device and inode of the open file; {0, 0} when it cannot be asked.
  FileId Id() const;
  // Makes bytes the whole contents in place: written from the first byte,
  // cut to their length and synced. Owner, group and mode stay.
  [[nodiscard]] bool ReplaceContents(const std::string& bytes,
                                     std::string* error);

 private:
  friend bool PrepareWholeFile(const std::string&, const std::string&,
                               const struct WriteOptions&, struct PendingFile*,
                               std::string*);
  friend bool ReadPrivateFile(const std::string&, std::string*);
  int fd_ = -1;
  int64_t write_pos_ = 0;
  bool stream_ = false;
};

bool IsReadableFile(const std::string& path);  // a directory is not a file
bool IsDirectory(const std::string& path);
// True when path names a regular file (links followed).
bool IsRegularFile(const std::string& path);
// The permission bits of what path names (links followed), when it exists.
std::optional<unsigned> PermissionsOf(const std::string& path);
// True when something of that name exists, readable or not.
bool PathExists(const std::string& path);
// True when both paths exist and name the same file (links followed).
bool SameFile(const std::string& a, const std::string& b);
[[nodiscard]] bool RemoveFile(const std::string& path, std::string* error);
// The identity of what path names (links followed), if it exists.
std::optional<FileId> FileIdOf(const std::string& path);
[[nodiscard]] bool ChangeDir(const std::string& path);
std::string CurrentDir();
// A fresh name beside path for a temporary file (same directory).
std::string TempNameBeside(const std::string& path);

// Reads path, a regular file opened without waiting, from its first byte:
// at most limit bytes (the most its format can hold), what lies beyond left
// unread. False when it cannot be opened, error then the reason, or read,
// error then empty.
[[nodiscard]] bool ReadWholeFile(const std::string& path, size_t limit,
                                 std::string* bytes, std::string* error);

// ---- Writing files ---------------------------------------------------------

struct WriteOptions {
  // false: path must not exist yet; a file that appears first wins, and the
  // write fails with "File exists".
  bool replace = true;
  // -1: a replaced file's mode, or new_mode less the umask for a new file;
  // otherwise exactly this mode.
  int mode = -1;
  int new_mode = 0666;
  // -1: the replaced file's owner and group (where permitted); otherwise
  // exactly this owner and group, or the write fails.
  int owner = -1;
  int group = -1;
};
// Writes bytes as the whole new contents of path. They go to a temporary
// file beside it, created exclusively and never through a link, synced, and
// given the owner (where permitted), group and mode of the file it replaces
// on its descriptor; then it is renamed over path and the directory synced.
// On failure path is as it was.
[[nodiscard]] bool WriteWholeFile(const std::string& path,
                                  const std::string& bytes,
                                  const WriteOptions& options,
                                  std::string* error);
// The same in two halves, for a set of files put in place together: the
// temporary file written and synced, then renamed into place (or dropped).
struct PendingFile {
  std::string path;
  std::string temp;  // empty once committed or discarded
  bool replace = true;
};
[[nodiscard]] bool PrepareWholeFile(const std::string& path,
                                    const std::string& bytes,
                                    const WriteOptions& options,
                                    PendingFile* pending, std::string* error);
[[nodiscard]] bool CommitWholeFile(PendingFile* pending, std::string* error);
void DiscardWholeFile(PendingFile* pending);
// Opens an existing path for reading and writing under an exclusive lock,
// making sure the locked file is still the one path names: a file renamed
// or replaced while this waited is let go and path opened again.
[[nodiscard]] std::optional<File> OpenLocked(const std::string& path,
                                             std::string* error);

// ---- Machine -------------------------------------------------------------

struct Equipment {
  int memory_kb = 640;
  int printers = 0;
  int serial_ports = 0;
  int game_port = 0;
};
Equipment GetEquipment();

// Opens a printer port device ("LPT1" .. "LPT3", "COM1" .. "COM7") for
// writing.
[[nodiscard]] std::optional<File> OpenPort(const std::string& port,
                                           std::string* error);

// ---- Commands and hand-over -----------------------------------------------

// Runs /bin/sh -c line in dir and waits; the caller has suspended the
// console. While it runs the interrupt and quit signals are ignored here;
// the command gets them at their defaults and no descriptor beyond 0-2.
// Returns false (error set) when the command could not be started.
bool RunCommand(const std::string& line, const std::string& dir,
                std::string* error);
// Runs /bin/sh path in dir, as RunCommand.
bool RunScript(const std::string& path, const std::string& dir,
               std::string* error);

// The bytes of a hand-over block received on descriptor 3, if it was open and
// a regular file; the descriptor is closed in every case.
std::optional<std::string> TakeHandOverBytes();
// Replaces the program by ./program of the current directory, passing
// block_bytes on descriptor 3. Returns only on failure, with the reason; the
// console has been stopped before.
std::string ChainTo(const std::string& program, const std::string& block_bytes);

// ---- Ending ---------------------------------------------------------------

// Restores the terminal, prints "program: message" on standard error and
// ends with status 1.
[[noreturn]] void Fatal(const std::string& message);
// Restores the terminal and ends with the status given.
[[noreturn]] void Exit(int status);
// Work to finish when the program ends before its time: by a signal (once
// the command it waits for has ended) or by Fatal. Run once, outside any
// signal handler; the forced end a second after the signal still applies.
// An end the program chose (Exit) does not run it.
void SetEndingHook(std::function<void()> hook);
// The program name used in messages ("talven", "ruvak"). Also makes
// allocation failure and uncaught exceptions restore the terminal and end
// with a message.
void SetProgramName(const char* name);

}  // namespace platform
