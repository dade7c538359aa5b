/*
 * Formats two corners as one line of text in a fixed stack buffer, where snprintf cuts overlong
 * text short.
 */
#include "Packages/Veldtype/util/VLD_PropertySetters.h"

#include <cstdio>

namespace Veldtype
{
ScriptRuntime::Ref<System::String> VLD_PropertySetters::CornersText(QuarnEngine::Vector2 min, QuarnEngine::Vector2 max)
{
    char text[128];
    std::snprintf(text, sizeof(text), "Min (%.2f, %.2f)   Max (%.2f, %.2f)", min.x, min.y, max.x, max.y);
    return System::String::FromUtf8(text);
}
} // namespace Veldtype
