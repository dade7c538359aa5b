#pragma once
// The character codes the text mesh package treats specially: controls, spaces and breaks, hyphens,
// the ellipsis and the apostrophes, the sprites' private-use codes, and the space classes. Any thread.
#include "StandIns/ScriptRuntime/Char.h"

#include <cstdint>

namespace Veldtype::VLD_CharacterCodes
{
constexpr int32_t kTab = 9;
constexpr int32_t kLineFeed = 10;
constexpr int32_t kCarriageReturn = 13;
constexpr int32_t kSpace = 32;
constexpr int32_t kApostrophe = 39;
constexpr int32_t kHyphenMinus = 45;
constexpr int32_t kNoBreakSpace = 160;
constexpr int32_t kSoftHyphen = 173;
constexpr int32_t kFigureSpace = 8199;
constexpr int32_t kZeroWidthSpace = 8203;
constexpr int32_t kHyphen = 8208;
constexpr int32_t kNoBreakHyphen = 8209;
constexpr int32_t kRightSingleQuote = 8217;
constexpr int32_t kEllipsis = 8230;
constexpr int32_t kNarrowNoBreakSpace = 8239;
constexpr int32_t kWordJoiner = 8288;
// Sprite n of a tag stands in the records as this private-use code plus n.
constexpr int32_t kSpriteCodeBase = 0xE000;

// The character classes of the layout on a code point; codes past one UTF-16 unit are in none.
inline bool IsWhiteSpace(int32_t c)
{
    return c >= 0 && c <= 0xFFFF && System::Char::IsWhiteSpace(static_cast<char16_t>(c));
}
inline bool IsSeparator(int32_t c)
{
    return c >= 0 && c <= 0xFFFF && System::Char::IsSeparator(static_cast<char16_t>(c));
}
} // namespace Veldtype::VLD_CharacterCodes
