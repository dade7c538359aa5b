#pragma once
// QuarnEngine.CharacterInfo: one glyph of a font as script code sees it, field for field the engine's
// glyph record (Modules/TextRendering/Public/FontTypes.h), so the engine can hand a record over by
// copying its bytes: the character index, texture and quad rectangles, the pen advance, the pixel size
// and style it was made for, the pixel scale, the frame it was last used in and whether the atlas holds it
// transposed. The engine's text module looks the type up by name. Plain values; any thread.
#include "ScriptAPI/Core/Rect.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct CharacterInfo
{
    SCRIPT_STRUCT(CharacterInfo)
    uint32_t index;
    Rect uv;
    Rect vert;
    float advance;
    int32_t size;
    int32_t style;
    float scale;
    int32_t lastUsedInFrame;
    bool flipped;
};
} // namespace QuarnEngine
