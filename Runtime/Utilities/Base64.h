#pragma once
// Base64 decoding (RFC 4648 alphabet, "=" padding) for JSON reading and TLS key files. Free
// function; any thread.
#include <cstddef>

// Decodes length characters of text into output (size bytes of room) and returns the bytes written.
// - length 0: 0. Null text: the upper bound length * 3 / 4 + 3.
// - null output or size 0: the exact decoded length, without decoding.
// - size below both the upper bound and the exact length: 0 (nothing written).
// NUL, tab, line feed, vertical tab, form feed, carriage return and space are skipped anywhere;
// any other character outside the alphabet and "=" makes the whole call return 0. "=" ends the
// current group; reading goes on after it. A group of g significant characters gives g - 1 bytes.
size_t Base64Decode(const char* text, size_t length, void* output, size_t size);
