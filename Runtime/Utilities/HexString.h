#pragma once
// Bytes to hexadecimal text and back (JSON reading, TLS key files, hash texts). Free functions; any
// thread.
#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

// Two lower-case digits per byte, high digit first: exactly 2 * count characters, no terminator.
void BytesToHexString(const void* bytes, size_t count, char* output);
core::string BytesToHexString(const void* bytes, size_t count);

// Reads two characters per output byte, high digit first. "0"-"9", "A"-"Z" and "a"-"z" count from
// 0, 10 and 10 upward; other characters are not rejected and give meaningless (but defined) values.
// The text must hold 2 * byteCount characters.
void HexStringToBytes(const char* text, size_t byteCount, void* output);

// The value of one hexadecimal digit ("0"-"9", "a"-"f", "A"-"F"), or -1 for any other character.
constexpr int HexDigitValue(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    return -1;
}
