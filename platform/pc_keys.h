// Terminal key to PC key: what the terminal library delivers (a character or
// one of its function-key codes) becomes the key the PC keyboard gave.
// Pure: no terminal is touched.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// The PC key for what the terminal library returned: a character code point
// (is_function_key false) or a function-key code (KEY_UP etc., true). Keys
// without a PC counterpart give an empty key.
Key PcKeyFromTerminal(bool is_function_key, uint32_t code);

}  // namespace platform
