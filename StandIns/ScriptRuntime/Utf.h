#pragma once
// UTF-8 <-> UTF-16 conversion shared by managed strings and the engine's access layer.
#include <cstddef>
#include <cstdint>

namespace ScriptRuntime
{
// Number of UTF-16 code units the UTF-8 bytes decode to, or -1 when the bytes are not valid UTF-8
// (overlong forms, encoded surrogates, code points above U+10FFFF, truncated sequences, stray
// continuation bytes); then invalidAt (when given) receives the offset of the first malformed sequence.
int64_t CountUtf16FromUtf8(const char* bytes, size_t byteCount, size_t* invalidAt = nullptr);
// The index of the first surrogate that is not part of a high-low pair, or -1 when every one is paired.
int64_t FindUnpairedSurrogate(const char16_t* units, size_t unitCount);
// Encodes UTF-16 as UTF-8 into out, which must hold unitCount * 3 bytes. Surrogate pairs become one
// four-byte sequence; an unpaired surrogate becomes U+FFFD. Returns the number of bytes written.
size_t EncodeUtf16ToUtf8(const char16_t* units, size_t unitCount, char* out);
} // namespace ScriptRuntime
