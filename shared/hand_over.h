// The hand-over block that passes between the programs, its byte form on
// descriptor 3, and taking it over at start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace shared {

// Who is signed on: the name, the password as plain text, the access number
// and the one held back while sign-on security is off. Empty: nobody.
struct SignedOnUser {
  std::string user_name;
  std::string password;
  int16_t access_number = 0;
  int16_t pending_access_number = 0;
  bool operator==(const SignedOnUser&) const = default;
};

// The members in the order of the byte form; the signed-on user is members
// 6 to 9.
struct HandOver {
  std::string launch_drive;
  std::string launch_directory;
  std::string launch_command;
  std::string system_drive;
  std::string system_directory;
  SignedOnUser user;
  bool operator==(const HandOver&) const = default;
};

inline constexpr char kHandOverMagic[] = "TALVEN-HANDOVER 1\n";

std::string EncodeHandOver(const HandOver& block);
// The block, when bytes follow the form exactly; otherwise nothing.
[[nodiscard]] std::optional<HandOver> DecodeHandOver(const std::string& bytes);
// The block received at start, or an empty block when started from DOS.
HandOver TakeHandOver();
// Replaces the program by ./program with the block; returns the reason only
// when it could not be started.
std::string ChainTo(const std::string& program, const HandOver& block);

}  // namespace shared
