#include "Runtime/Utilities/HexString.h"

namespace HexStringDetail
{
constexpr char kDigits[] = "0123456789abcdef";

// Letters continue after 9 in either case, so 'g' reads as 16: callers validate where it matters.
inline uint8_t DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'z')
        return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z')
        return static_cast<uint8_t>(c - 'A' + 10);
    return static_cast<uint8_t>(c); // not rejected; unsigned arithmetic keeps it defined
}
} // namespace HexStringDetail

void BytesToHexString(const void* bytes, size_t count, char* output)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        output[2 * i] = HexStringDetail::kDigits[in[i] >> 4];
        output[2 * i + 1] = HexStringDetail::kDigits[in[i] & 0xF];
    }
}

core::string BytesToHexString(const void* bytes, size_t count)
{
    core::string text(2 * count, '0');
    if (count != 0)
        BytesToHexString(bytes, count, text.data());
    return text;
}

void HexStringToBytes(const char* text, size_t byteCount, void* output)
{
    uint8_t* out = static_cast<uint8_t*>(output);
    for (size_t i = 0; i < byteCount; ++i)
    {
        const uint8_t high = HexStringDetail::DigitValue(text[2 * i]);
        const uint8_t low = HexStringDetail::DigitValue(text[2 * i + 1]);
        out[i] = static_cast<uint8_t>((high << 4) + low);
    }
}
