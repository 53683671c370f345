// What the scripted twin of ChainToPath saw: the path and the block of the
// last chain, for the tests of the setup hub.
#pragma once

#include <string>

namespace platform::script {

// "chain PATH" of the last ChainToPath, empty before any.
const std::string& LastPathChain();
// The block bytes passed to the last ChainToPath.
const std::string& PathChainedBlock();
// Forgets the last chain.
void ResetPathChain();

}  // namespace platform::script
