// File-system services beyond the File class that the setup program and the
// log need: directories, links, the running executable and a rename that
// never replaces (posix_file.cpp); and the setup hub's chain to a program
// by its path (posix_chain.cpp, scripted in script_exec.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Creates the directory and any missing parents (like mkdir -p).
[[nodiscard]] bool MakeDirectories(const std::string& path, std::string* error);
// Makes link a symbolic link to target, replacing whatever link named.
[[nodiscard]] bool MakeSymlink(const std::string& target,
                               const std::string& link, std::string* error);
// The absolute path of the running executable, links resolved.
std::string SelfExecutable();
// The absolute, link-free form of an existing path; empty when it fails.
std::string RealPath(const std::string& path);
// What the symbolic link at path holds, as it stands; empty when path is no
// link.
std::string LinkTarget(const std::string& path);
// Renames from to to only when to does not exist; false with "File exists"
// when it does.
[[nodiscard]] bool RenameNoReplace(const std::string& from,
                                   const std::string& to, std::string* error);
// Gives the file at existing a second name, which must not exist yet;
// false with "File exists" when it does.
[[nodiscard]] bool LinkNoReplace(const std::string& existing,
                                 const std::string& name, std::string* error);
// The names in a directory, "." and ".." left out; empty when it cannot be
// read.
std::vector<std::string> DirectoryNames(const std::string& dir);

// Owner, group and mode of a file or directory, as lstat gives them, with
// its kind, its number of names and its identity.
struct Ownership {
  unsigned uid = 0;
  unsigned gid = 0;
  unsigned mode = 0;  // permission bits
  bool directory = false;
  bool link = false;
  bool regular = false;
  unsigned long links = 0;  // hard links: the names the file has
  FileId id;
};
std::optional<Ownership> OwnershipOf(const std::string& path);
// Sets owner, group and mode on the file itself, opened without following a
// link; false with the reason (a link is refused).
[[nodiscard]] bool SetOwnership(const std::string& path, unsigned uid,
                                unsigned gid, unsigned mode,
                                std::string* error);
// The effective user, a group's number by name, and the names of numbers
// (the number as text when it has no name).
unsigned EffectiveUser();
std::optional<unsigned> GroupNumber(const std::string& name);
std::string UserName(unsigned uid);
std::string GroupName(unsigned gid);
// Whether the account uid belongs to group gid, as its primary group or as
// a member the group database names.
bool IsGroupMember(unsigned uid, unsigned gid);
// The width of the terminal on standard output: COLUMNS when it is a
// positive number, else the terminal's own size; 0 when neither says.
int OutputColumns();

// The seat: the Linux account and the terminal a program runs at.
// The directory that holds this account's notes about its seats, made when
// missing with mode 0700: /run/user/UID/talven when the account has a
// private runtime directory, otherwise ~/.local/state/talven in its home
// from the password database. Empty when neither is a directory owned by
// the account that only it can write.
std::string SeatDirectory();
// A name for the terminal on standard input ("pts-3", "tty1"); empty when
// standard input is no terminal.
std::string SeatTerminalName();
// The process number, the same across a hand-over (which keeps the
// process), and the number of the login session it belongs to (kept by the
// shell at the prompt and by the programs it starts).
long ProcessId();
long SessionId();
// Reads path only when it is a regular file of this account, reached
// without a link; false otherwise.
[[nodiscard]] bool ReadPrivateFile(const std::string& path, std::string* bytes);

// Replaces the program by the executable at path, started in the current
// directory with block_bytes on descriptor 3, as ChainTo does for
// ./PROGRAM. Returns only on failure, with the reason; the console has been
// stopped before.
std::string ChainToPath(const std::string& path,
                        const std::string& block_bytes);

}  // namespace platform
