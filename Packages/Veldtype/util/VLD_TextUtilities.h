#pragma once
// VLD_TextUtilities: the name hashes every asset, style and material is looked up by, the case folding
// of the basic Latin letters, and the conversions the tag parser applies to a tag's units (hex digits,
// colours, numbers, a tag replaced by one code). Hashes run in wrapping 32-bit arithmetic. Pure
// functions; any thread. A namespace: the hit tests over laid-out texts join it from the text's layer.
#include "ScriptAPI/Core/Color.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Veldtype
{
namespace VLD_TextUtilities
{
inline constexpr QuarnEngine::Color32 s_opaqueWhite{255, 255, 255, 255};
// What ParseFloat answers for a number starting at index 0, where no tag value can start.
inline constexpr float kNoNumber = -9999.0f;

// h = (h * 33) xor u from 0.
int32_t GetSimpleHash(std::u16string_view text);
// The same over the lower-case units, from 5381.
int32_t GetSimpleHashLowercase(std::u16string_view text);
char16_t ToLowerFromTable(char16_t unit);
char16_t ToUpperFromTable(char16_t unit);

// 0-9, A-F and a-f; every other unit reads as 15.
int32_t HexDigitToInt(char16_t unit);
int32_t HexStringToInt(std::u16string_view text);
// The layout is chosen by the tag's length (a bare "#rgb" to "<name>=#rrggbbaa"); other lengths give white.
QuarnEngine::Color32 ColorFromHexChars(std::span<const char16_t> chars, int32_t tagLength);
// "#rrggbb" or "#rrggbbaa" at startIndex; other lengths give white.
QuarnEngine::Color32 ColorFromHexChars(std::span<const char16_t> chars, int32_t startIndex, int32_t length);
// Digits after an optional sign, a '.' switching to decimals; a ',' ends the number (lastIndex at
// the comma, or past it when a space follows); any other unit is skipped.
float ParseFloat(std::span<const char16_t> chars, int32_t startIndex, int32_t length, int32_t& lastIndex);
float ParseFloat(std::span<const char16_t> chars, int32_t startIndex, int32_t length);
// Comma-separated numbers into parameters; their count. A list longer than parameters is an index error.
int32_t ParseAttributeParameters(std::span<const char16_t> chars, int32_t startIndex, int32_t length,
                                        std::span<float> parameters);
// codes[insertionIndex] = code and the codes after the tag move left; the array's last
// tagLength - 1 codes keep their old values.
void ReplaceTagByCharacter(std::span<int32_t> codes, int32_t insertionIndex, int32_t tagLength, int32_t code);
// The colour with its alpha lowered to `alpha` when that is smaller.
QuarnEngine::Color32 WithAlphaAtMost(QuarnEngine::Color32 color, uint8_t alpha);
} // namespace VLD_TextUtilities
} // namespace Veldtype
