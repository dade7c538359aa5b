#pragma once
// Rich-text markup: the tags "b", "i", "color", "size", "material", "quad" and "a" (names compared
// without ASCII case) become FormatChange records at the positions of their "<"; the tag characters
// stay in the text for layout to hide. Markup that is not properly nested (matched by flag value)
// yields no record at all, so the text is shown as typed. Pure functions; any thread.
#include "Modules/TextRendering/TextFormat.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"

#include <cstdint>

namespace TextRendering
{
class Font;

// Fills both lists, or leaves both empty when the markup is rejected.
void ParseMarkup(const uint16_t* text, int32_t length, FormatChangeList& formats, LinkRangeList& links);

// One rectangle per run of a link's characters that share a caret y (a wrapped link gives one per
// line), from the layout's caret positions and advances, one line of the font high.
dynamic_array<Rectf> GetLinkRectangles(const Font& font, const Vector2f* caretPositions, const float* advances,
                                       int32_t characterCount, const LinkRangeList& links, MemLabelId label);
} // namespace TextRendering
