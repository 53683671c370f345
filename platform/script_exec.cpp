// The scripted ChainToPath: records "chain PATH" and the block, and ends
// the program as the scripted ChainTo does.
#include "platform/script_exec.h"

#include "platform/file_system.h"
#include "platform/script.h"

namespace platform {
namespace {

struct PathChain {
  std::string record;
  std::string block;
};

PathChain& Last() {
  static PathChain last;
  return last;
}

}  // namespace

std::string ChainToPath(const std::string& path,
                        const std::string& block_bytes) {
  Last().record = "chain " + path;
  Last().block = block_bytes;
  throw script::ProgramEnd{0, "chain " + path};
}

namespace script {

const std::string& LastPathChain() { return Last().record; }
const std::string& PathChainedBlock() { return Last().block; }
void ResetPathChain() { Last() = PathChain{}; }

}  // namespace script
}  // namespace platform
