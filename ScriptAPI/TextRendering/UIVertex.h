#pragma once
// The records the text generator fills, byte for byte as the engine writes them: UIVertex (one
// corner of a glyph quad, with the defaults of a plain vertex; PlacedTextVertex, its fields that vary,
// as the generator keeps them), UICharInfo (a character's cursor
// position, y up, and its width) and UILineInfo (a line's first character, height, top y and
// leading). Plain values; any thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct UIVertex
{
    SCRIPT_STRUCT(UIVertex)
    Vector3 position;
    Vector3 normal;
    Vector4 tangent;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector2 uv2;
    Vector2 uv3;

    static inline Color32 s_DefaultColor{255, 255, 255, 255};
    static inline Vector4 s_DefaultTangent{1.0f, 0.0f, 0.0f, -1.0f};
    // Position at the origin, normal (0, 0, -1), the default tangent and colour, texture coordinates 0
    // (a member function: C++ cannot hold a value of the struct inside its own definition).
    static UIVertex get_simpleVert();
};

// A generated vertex as the native generator keeps it once placed, read in place by the UI text (no
// script class: the plain vertex's defaults stand for its other fields).
struct PlacedTextVertex
{
    Vector3 position;
    Color32 color;
    Vector2 uv0;
};

struct UICharInfo
{
    SCRIPT_STRUCT(UICharInfo)
    Vector2 cursorPos;
    float charWidth;
};

struct UILineInfo
{
    SCRIPT_STRUCT(UILineInfo)
    int32_t startCharIdx;
    int32_t height;
    float topY;
    float leading;
};
} // namespace QuarnEngine
