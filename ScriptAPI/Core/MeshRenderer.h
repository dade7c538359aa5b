#pragma once
// QuarnEngine.MeshRenderer: the renderer of a game object's mesh; nothing of its own yet beyond the
// renderer's members. Main thread.
#include "ScriptAPI/Core/Renderer.h"

namespace QuarnEngine
{
class MeshRenderer : public Renderer
{
    SCRIPT_CLASS(MeshRenderer, Renderer)
};
} // namespace QuarnEngine
