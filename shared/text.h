// Small text rules the programs share: capitals, the directory part of a
// path, UTF-8 sequences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shared {

// The capital of a small letter a-z; every other byte as it is. Only the
// ASCII letters change, whatever the locale: names of files, ports and
// prompts are upcased the way the PC did.
uint8_t UpperLetter(uint8_t ch);

// The text with its small letters a-z made capitals.
std::string UpperCase(std::string_view text);

// The directory part of a Linux path: "." when it has no slash, "/" when
// its only slash is the first character.
std::string DirectoryOf(const std::string& linux_path);

// The code point of the UTF-8 sequence at text[at] and its length in
// bytes; length 0 (and code point 0) when the bytes there are not one
// (overlong forms, surrogates and values past U+10FFFF are not).
uint32_t CodePointAt(const std::string& text, size_t at, size_t* length);

}  // namespace shared
