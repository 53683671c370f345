// Helpers of the fuzz targets: a scratch directory under /tmp made once per
// process (removed at exit), writing and reading whole files there, and a
// check that stops the fuzzer with a message when a property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_support {

// Absolute path of this process's scratch directory, made on first use.
const std::string& ScratchDir();
// ScratchDir() without its leading "/", as a system directory setting.
std::string ScratchSystemDirectory();
std::string ScratchFile(const std::string& name);

void WriteWholeFile(const std::string& path, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);
int64_t FileSize(const std::string& path);

std::string Bytes(const uint8_t* data, size_t size);

// Prints what failed and aborts, which libFuzzer reports as a crash.
[[noreturn]] void Fail(const char* file, int line, const char* what);

}  // namespace fuzz_support

#define FUZZ_CHECK(cond)                                          \
  do {                                                            \
    if (!(cond)) ::fuzz_support::Fail(__FILE__, __LINE__, #cond); \
  } while (0)
