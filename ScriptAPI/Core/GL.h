#pragma once
// QuarnEngine.GL: immediate-mode drawing (Begin with one of the modes below, vertices, texture
// coordinates and colours, End), the saved matrices around it (PushMatrix and PopMatrix, at most 15 deep), the unit
// orthographic projection, and GL.Clear (a depth clear clears stencil too). Begin with another mode
// raises ArgumentException. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class GL : public System::Object
{
    SCRIPT_CLASS(GL, System::Object)

public:
    static constexpr int32_t LINES = 1;
    static constexpr int32_t LINE_STRIP = 2;
    static constexpr int32_t TRIANGLES = 4;
    static constexpr int32_t TRIANGLE_STRIP = 5;
    static constexpr int32_t QUADS = 7;

    static void Begin(int32_t mode);
    static void End();
    static void Vertex3(float x, float y, float z);
    static void Vertex(Vector3 v);
    static void TexCoord3(float x, float y, float z);
    static void TexCoord2(float x, float y);
    static void TexCoord(Vector3 v);
    // The colour of the vertices that follow.
    static void Color(QuarnEngine::Color c);
    static void PushMatrix();
    static void PopMatrix();
    // Projection onto (0, 0) .. (1, 1), depth -1 to 100, and an identity view.
    static void LoadOrtho();
    static void Clear(bool clearDepth, bool clearColor, QuarnEngine::Color backgroundColor);
    static void Clear(bool clearDepth, bool clearColor, QuarnEngine::Color backgroundColor, float depth);
};
} // namespace QuarnEngine
