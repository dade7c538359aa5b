#pragma once
// QuarnEngine.FontStyle and QuarnEngine.TextAnchor: how text is styled and where it sits in its
// rectangle, shared by the text generator and the GUI's styles.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};

enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::FontStyle)
SCRIPT_ENUM(QuarnEngine::TextAnchor)
