/*
 * Decodes Base64 with one routine, Walk, which Base64Decode runs up to twice: first without a
 * buffer to check the text and count its bytes, then with the buffer to write them. ValueOf sorts
 * each character into a value or a marker, Walk gathers values into groups of four, and EmitGroup
 * turns a group into bytes. Counting and writing must agree on the bytes per group, since the room
 * check relies on the first pass.
 */
#include "Runtime/Utilities/Base64.h"

#include <cstdint>

namespace Base64Detail
{
// The markers are negative so that they can't collide with the values 0 to 63.
constexpr int8_t kSkip = -2;
constexpr int8_t kInvalid = -1;
constexpr int8_t kPad = -3;

int8_t ValueOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<int8_t>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<int8_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<int8_t>(c - '0' + 52);
    switch (c)
    {
    case '+':
        return 62;
    case '/':
        return 63;
    case '=':
        return kPad;
    case '\0':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
        return kSkip;
    default:
        return kInvalid;
    }
}

// Bytes from the 6-bit values of one group of g significant characters (g - 1 of them).
size_t EmitGroup(const uint8_t* values, size_t count, uint8_t* out)
{
    // Packs four 6-bit values into 24 bits and emits them from the top byte down. "TWFu" gives 19,
    // 22, 5 and 46, so bits is 0x4D616E and the bytes are "Man". Slots past count must be zero,
    // which is why Walk clears them after each group.
    const uint32_t bits = (uint32_t(values[0]) << 18) | (uint32_t(values[1]) << 12) | (uint32_t(values[2]) << 6) |
                          uint32_t(values[3]);
    const size_t produced = count >= 2 ? count - 1 : 0;
    for (size_t i = 0; i < produced; ++i)
        out[i] = static_cast<uint8_t>(bits >> (16 - 8 * i));
    return produced;
}

// Walks the text in groups. With out null only counts; returns false on an invalid character.
bool Walk(const char* text, size_t length, uint8_t* out, size_t& total)
{
    uint8_t values[4] = {0, 0, 0, 0};
    size_t inGroup = 0;
    total = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const int8_t value = ValueOf(static_cast<unsigned char>(text[i]));
        if (value == kSkip)
            continue;
        if (value == kInvalid)
            return false;
        if (value == kPad)
        {
            // A lone character holds only 6 bits and gives no byte. At the second "=" of a pair
            // the group is already empty, so nothing is added.
            if (inGroup != 0)
                total += out != nullptr ? EmitGroup(values, inGroup, out + total) : (inGroup >= 2 ? inGroup - 1 : 0);
            inGroup = 0;
            values[0] = values[1] = values[2] = values[3] = 0;
            continue;
        }
        values[inGroup++] = static_cast<uint8_t>(value);
        if (inGroup == 4)
        {
            total += out != nullptr ? EmitGroup(values, 4, out + total) : 3;
            inGroup = 0;
            values[0] = values[1] = values[2] = values[3] = 0;
        }
    }
    if (inGroup != 0)
        total += out != nullptr ? EmitGroup(values, inGroup, out + total) : (inGroup >= 2 ? inGroup - 1 : 0);
    return true;
}
} // namespace Base64Detail

size_t Base64Decode(const char* text, size_t length, void* output, size_t size)
{
    if (length == 0)
        return 0;
    const size_t upperBound = length * 3 / 4 + 3;
    if (text == nullptr)
        return upperBound;
    size_t exact = 0;
    // Invalid text makes the length query answer 0. With a buffer, the second pass stops at the
    // same character and 0 is returned, though groups before it are already in output.
    if (!Base64Detail::Walk(text, length, nullptr, exact))
        exact = 0;
    if (output == nullptr || size == 0)
        return exact;
    // Room for the exact length is enough: "TWFu" has an upper bound of 6, but a size of 3 passes.
    if (size < upperBound && size < exact)
        return 0;
    size_t written = 0;
    if (!Base64Detail::Walk(text, length, static_cast<uint8_t*>(output), written))
        return 0;
    return written;
}
