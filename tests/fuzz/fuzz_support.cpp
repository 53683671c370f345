// Scratch directory, whole-file helpers and the failure report shared by the
// fuzz targets. The directory lives as long as the fuzzing process.
#include "tests/fuzz/fuzz_support.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz_support {
namespace {

std::string& ScratchPath() {
  static std::string path;
  return path;
}

pid_t scratch_owner = 0;

// Removes the scratch directory, unless a child made by fork is exiting.
void RemoveScratch() {
  if (getpid() != scratch_owner || ScratchPath().empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(ScratchPath(), ec);
}

}  // namespace

const std::string& ScratchDir() {
  std::string& path = ScratchPath();
  if (path.empty()) {
    // Under TMPDIR when it is set, so a runner can remove what a crashed
    // fuzzer left behind.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
        "/talven-fuzz-XXXXXX";
    char* name = pattern.data();
    if (mkdtemp(name) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = name;
    scratch_owner = getpid();
    std::atexit(RemoveScratch);
  }
  return path;
}

std::string ScratchSystemDirectory() { return ScratchDir().substr(1); }

std::string ScratchFile(const std::string& name) {
  return ScratchDir() + "/" + name;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return st.st_size;
}

std::string Bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzz_support
