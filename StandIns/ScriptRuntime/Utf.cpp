#include "StandIns/ScriptRuntime/Utf.h"

namespace ScriptRuntime
{
namespace UtfCpp
{
// Decodes one UTF-8 sequence at bytes[i]; returns the code point and advances i, or -1 when invalid.
int32_t DecodeOne(const unsigned char* bytes, size_t count, size_t& i)
{
    unsigned char lead = bytes[i];
    if (lead < 0x80)
    {
        ++i;
        return lead;
    }
    int extra;
    int32_t codePoint;
    int32_t minimum;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    }
    else
        return -1; // a continuation byte or 0xF8..0xFF where a sequence must start
    if (count - i <= static_cast<size_t>(extra))
        return -1;
    for (int k = 1; k <= extra; ++k)
    {
        unsigned char next = bytes[i + static_cast<size_t>(k)];
        if ((next & 0xC0) != 0x80)
            return -1;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return -1; // overlong, out of range, or an encoded surrogate
    i += static_cast<size_t>(extra) + 1;
    return codePoint;
}
} // namespace UtfCpp

int64_t CountUtf16FromUtf8(const char* bytes, size_t byteCount)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes);
    int64_t units = 0;
    size_t i = 0;
    while (i < byteCount)
    {
        int32_t codePoint = UtfCpp::DecodeOne(data, byteCount, i);
        if (codePoint < 0)
            return -1;
        units += codePoint >= 0x10000 ? 2 : 1;
    }
    return units;
}

size_t DecodeUtf8ToUtf16(const char* bytes, size_t byteCount, char16_t* out)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes);
    size_t written = 0;
    size_t i = 0;
    while (i < byteCount)
    {
        int32_t codePoint = UtfCpp::DecodeOne(data, byteCount, i);
        if (codePoint < 0)
            break;
        if (codePoint >= 0x10000)
        {
            codePoint -= 0x10000;
            out[written++] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        }
        else
            out[written++] = static_cast<char16_t>(codePoint);
    }
    return written;
}

size_t EncodeUtf16ToUtf8(const char16_t* units, size_t unitCount, char* out)
{
    size_t written = 0;
    for (size_t i = 0; i < unitCount; ++i)
    {
        uint32_t codePoint = units[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < unitCount && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
        {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        else if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
            codePoint = 0xFFFD; // unpaired surrogate
        if (codePoint < 0x80)
            out[written++] = static_cast<char>(codePoint);
        else if (codePoint < 0x800)
        {
            out[written++] = static_cast<char>(0xC0 | (codePoint >> 6));
            out[written++] = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else if (codePoint < 0x10000)
        {
            out[written++] = static_cast<char>(0xE0 | (codePoint >> 12));
            out[written++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out[written++] = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else
        {
            out[written++] = static_cast<char>(0xF0 | (codePoint >> 18));
            out[written++] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            out[written++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out[written++] = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
    return written;
}
} // namespace ScriptRuntime
