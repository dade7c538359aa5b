#pragma once
// Text from data files that should be UTF-8 but may not be (a text asset saved in another encoding,
// a file cut short): every byte that starts no well-formed sequence becomes U+FFFD, so that one bad
// byte costs one character rather than the whole text. Any thread.
#include "Runtime/Core/Containers/String.h"

#include <cstddef>

// The length of the well-formed UTF-8 sequence at `bytes` (1 to 4), or 0 when none starts there (a
// stray continuation byte, a truncated or overlong form, a surrogate, a code point past U+10FFFF).
// `left` (at least 1) is the number of bytes readable from there.
size_t WellFormedUtf8Length(const char* bytes, size_t left);
// The bytes with every byte that starts no well-formed sequence replaced by U+FFFD; well-formed
// text comes back unchanged.
core::string ReplaceMalformedUtf8(const char* bytes, size_t count);
