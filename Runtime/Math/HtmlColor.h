#pragma once
// Parses an HTML-style colour: one of 23 names (ASCII case ignored) or "#RGB", "#RGBA", "#RRGGBB",
// "#RRGGBBAA". Used by the rich-text parser's colour tags. Pure function, any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/ColorRGBA32.h"

// Sets *out to opaque white first. False when the text is not a colour (*out may then be white).
bool ParseHtmlColor(const core::string& text, ColorRGBA32* out);
