#pragma once
// UTF-8 to UTF-16 conversion for text handed to UTF-16 layout code. Free function; any thread.
#include <cstddef>
#include <cstdint>

// Decodes count bytes code point by code point into output: one unit for a code point below
// 65,536, the surrogate pair (0xD7C0 + (cp >> 10), 0xDC00 + (cp & 0x3FF)) above. The caller gives
// one unit of room per input byte, which always suffices. A malformed sequence (a stray
// continuation byte, a truncated or overlong sequence, a surrogate or a value above U+10FFFF)
// becomes one U+FFFD for its first byte and decoding resumes at the next byte, so the output never
// outgrows the input. Writes the units produced to outCount; always true.
bool ConvertUTF8toUTF16(const char* utf8, size_t count, uint16_t* output, size_t& outCount);

// The code point of the well-formed UTF-8 sequence at the start of bytes (available bytes long,
// at least 1) and its length in bytes; length 0 when the sequence is malformed (stray continuation,
// truncated, overlong, a surrogate or above U+10FFFF).
uint32_t DecodeUTF8CodePoint(const uint8_t* bytes, size_t available, size_t& length);
