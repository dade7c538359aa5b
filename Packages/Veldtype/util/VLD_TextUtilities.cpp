/*
 * Turns the UTF-16 units of names and tags into hashes, folded letters, colours and numbers.
 * Colours pass from ColorFromHexChars through Singles or Pairs down to HexDigitToInt, which
 * accepts any unit, so malformed digits still give a colour. Attribute lists are read by calling
 * ParseFloat repeatedly, each call reporting through lastIndex where the next number begins. The
 * only shared data are the constant folding tables.
 */
#include "Packages/Veldtype/util/VLD_TextUtilities.h"

#include "StandIns/ScriptRuntime/Array.h"

#include <cmath>

namespace Veldtype
{
namespace VLD_TextUtilitiesDetail
{
// Folding tables over the first 128 units: the basic Latin letters map to the other case, every
// other unit to itself.
constexpr char16_t kLowerTable[] = u"\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
                                   u"\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f"
                                   u" !\"#$%&'()*+,-./0123456789:;<=>?"
                                   u"@abcdefghijklmnopqrstuvwxyz[\\]^_"
                                   u"`abcdefghijklmnopqrstuvwxyz{|}~\x7f";
constexpr char16_t kUpperTable[] = u"\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
                                   u"\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f"
                                   u" !\"#$%&'()*+,-./0123456789:;<=>?"
                                   u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
                                   u"`ABCDEFGHIJKLMNOPQRSTUVWXYZ{|}~\x7f";
// The - 1 drops the terminator of the literal. The assertion below holds both tables to 128
// entries, since the same bound guards the lookups in each of them.
constexpr size_t kTableLength = std::size(kLowerTable) - 1;
static_assert(kTableLength == 128 && std::size(kUpperTable) - 1 == 128);

// Two digits make one channel, high digit first: "80" gives 8 * 16 + 0 = 128. Two units that are
// not hex digits give 15 * 16 + 15 = 255.
uint8_t Pair(std::span<const char16_t> chars, int32_t at)
{
    return static_cast<uint8_t>(VLD_TextUtilities::HexDigitToInt(chars[static_cast<size_t>(at)]) * 16 +
                                VLD_TextUtilities::HexDigitToInt(chars[static_cast<size_t>(at + 1)]));
}

// Multiplying by 17 repeats the digit, as the short colour form requires: '8' gives 136 (0x88) and
// 'f' gives 255, so the full range is reached.
uint8_t Single(std::span<const char16_t> chars, int32_t at)
{
    return static_cast<uint8_t>(VLD_TextUtilities::HexDigitToInt(chars[static_cast<size_t>(at)]) * 17);
}

QuarnEngine::Color32 Singles(std::span<const char16_t> chars, int32_t at, bool withAlpha)
{
    return QuarnEngine::Color32{Single(chars, at), Single(chars, at + 1), Single(chars, at + 2),
                   withAlpha ? Single(chars, at + 3) : uint8_t{255}};
}

// Reads six units from `at`, or eight with alpha; the indexing is unchecked, so the caller's
// length must vouch for them. Without alpha the colour is opaque.
QuarnEngine::Color32 Pairs(std::span<const char16_t> chars, int32_t at, bool withAlpha)
{
    return QuarnEngine::Color32{Pair(chars, at), Pair(chars, at + 2), Pair(chars, at + 4),
                   withAlpha ? Pair(chars, at + 6) : uint8_t{255}};
}
} // namespace VLD_TextUtilitiesDetail

using namespace VLD_TextUtilitiesDetail;

// Unsigned arithmetic makes the wrap-around well defined; only the result is cast to signed. "ab"
// gives 97, then (97 * 33) xor 98 = 3299. An empty text gives 0.
int32_t VLD_TextUtilities::GetSimpleHash(std::u16string_view text)
{
    uint32_t hash = 0;
    for (char16_t unit : text)
        hash = (hash * 33u) ^ unit;
    return static_cast<int32_t>(hash);
}

// The other seed means a name already in lower case still hashes differently here than in
// GetSimpleHash, so a key must be looked up with the function that made it. Letters beyond the
// first 128 units are not folded and stay case-sensitive.
int32_t VLD_TextUtilities::GetSimpleHashLowercase(std::u16string_view text)
{
    uint32_t hash = 5381;
    for (char16_t unit : text)
        hash = (hash * 33u) ^ ToLowerFromTable(unit);
    return static_cast<int32_t>(hash);
}

char16_t VLD_TextUtilities::ToLowerFromTable(char16_t unit)
{
    return unit < kTableLength ? kLowerTable[unit] : unit;
}

char16_t VLD_TextUtilities::ToUpperFromTable(char16_t unit)
{
    return unit < kTableLength ? kUpperTable[unit] : unit;
}

int32_t VLD_TextUtilities::HexDigitToInt(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    return 15;
}

// Weights each digit by its power of 16: "1F" gives 1 * 16 + 15 * 1 = 31. Seven digits reach at
// most 268435455, which fits the int32 total. An empty text gives 0.
int32_t VLD_TextUtilities::HexStringToInt(std::u16string_view text)
{
    int32_t total = 0;
    const size_t length = text.size();
    for (size_t i = 0; i < length; ++i)
        total += HexDigitToInt(text[i]) * static_cast<int32_t>(std::pow(16.0f, static_cast<float>(length - 1 - i)));
    return total;
}

QuarnEngine::Color32 VLD_TextUtilities::ColorFromHexChars(std::span<const char16_t> chars, int32_t tagLength)
{
    switch (tagLength)
    {
    // Up to length 9 the digits start at 1, after the '#'. From 10 on they start at 7, which fits
    // a five-letter name followed by "=#": "color=#f80" has 10 units and gives 255, 136, 0 with
    // alpha 255. Neither the name nor the '#' is checked.
    case 4: return Singles(chars, 1, false);
    case 5: return Singles(chars, 1, true);
    case 7: return Pairs(chars, 1, false);
    case 9: return Pairs(chars, 1, true);
    case 10: return Singles(chars, 7, false);
    case 11: return Singles(chars, 7, true);
    case 13: return Pairs(chars, 7, false);
    case 15: return Pairs(chars, 7, true);
    default: return s_opaqueWhite;
    }
}

// Only the two-digit forms are read here, so a short "#rgb" gives white, unlike in the overload
// above. The + 1 steps over the '#'.
QuarnEngine::Color32 VLD_TextUtilities::ColorFromHexChars(std::span<const char16_t> chars, int32_t startIndex, int32_t length)
{
    if (length == 7)
        return Pairs(chars, startIndex + 1, false);
    if (length == 9)
        return Pairs(chars, startIndex + 1, true);
    return s_opaqueWhite;
}

float VLD_TextUtilities::ParseFloat(std::span<const char16_t> chars, int32_t startIndex, int32_t length,
                                    int32_t& lastIndex)
{
    if (startIndex == 0)
    {
        lastIndex = 0;
        return kNoNumber;
    }
    const int32_t end = startIndex + length;
    const int32_t size = static_cast<int32_t>(chars.size());
    float value = 0.0f;
    float sign = 1.0f;
    bool decimals = false;
    float multiplier = 1.0f;
    int32_t at = startIndex;
    if (at < size && (chars[static_cast<size_t>(at)] == u'+' || chars[static_cast<size_t>(at)] == u'-'))
    {
        if (chars[static_cast<size_t>(at)] == u'-')
            sign = -1.0f;
        ++at;
    }
    for (; at < end && at < size; ++at)
    {
        const char16_t unit = chars[static_cast<size_t>(at)];
        if (unit >= u'0' && unit <= u'9')
        {
            // The sign goes into each digit rather than onto the finished value, so decimals move
            // away from zero too: "-2.5" gives -2, then -2 - 5 * 0.1 = -2.5.
            const float digit = static_cast<float>(unit - u'0');
            if (!decimals)
                value = value * 10.0f + sign * digit;
            else
            {
                value += sign * digit * multiplier;
                multiplier *= 0.1f;
            }
        }
        else if (unit == u'.')
        {
            decimals = true;
            multiplier = 0.1f;
        }
        else if (unit == u',')
        {
            // With a space after the comma, lastIndex names the space, so a caller resuming at
            // lastIndex + 1 lands on the next number's sign or first digit in both cases.
            const bool spaceFollows = at + 1 < end && at + 1 < size && chars[static_cast<size_t>(at + 1)] == u' ';
            lastIndex = spaceFollows ? at + 1 : at;
            return value;
        }
    }
    // No comma was met: lastIndex is one past the value, even when chars ended earlier, which
    // makes ParseAttributeParameters stop.
    lastIndex = end;
    return value;
}

float VLD_TextUtilities::ParseFloat(std::span<const char16_t> chars, int32_t startIndex, int32_t length)
{
    int32_t ignored = 0;
    return ParseFloat(chars, startIndex, length, ignored);
}

int32_t VLD_TextUtilities::ParseAttributeParameters(std::span<const char16_t> chars, int32_t startIndex,
                                                    int32_t length, std::span<float> parameters)
{
    const int32_t end = startIndex + length;
    int32_t count = 0;
    while (startIndex < end && length > 0)
    {
        if (static_cast<size_t>(count) >= parameters.size())
            ScriptRuntime::ThrowIndexOutOfRange();
        int32_t last = 0;
        parameters[static_cast<size_t>(count)] = ParseFloat(chars, startIndex, length, last);
        // Keeps startIndex + length at the original end. For "5,10" at index 3, length 4, the
        // comma is at 4, leaving start 5 and length 2; the second number reports 7, so start
        // becomes 8 and the loop ends with count 2.
        length = (startIndex + length) - last - 1;
        startIndex = last + 1;
        ++count;
    }
    return count;
}

void VLD_TextUtilities::ReplaceTagByCharacter(std::span<int32_t> codes, int32_t insertionIndex, int32_t tagLength,
                                              int32_t code)
{
    const int32_t size = static_cast<int32_t>(codes.size());
    codes[static_cast<size_t>(insertionIndex)] = code;
    // Copying from left to right is required because source and target overlap. With tagLength 3
    // at index 1, a < b > c becomes a X c > c, X being the new code.
    for (int32_t at = insertionIndex + 1; at + tagLength - 1 < size; ++at)
        codes[static_cast<size_t>(at)] = codes[static_cast<size_t>(at + tagLength - 1)];
}
QuarnEngine::Color32 VLD_TextUtilities::WithAlphaAtMost(QuarnEngine::Color32 color, uint8_t alpha)
{
    if (alpha < color.a)
        color.a = alpha;
    return color;
}
} // namespace Veldtype
