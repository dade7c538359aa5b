#pragma once
// QuarnEngine.MeshFilter: the component naming its game object's mesh: the shared mesh, and the filter's
// own copy (mesh: made from the shared mesh on first read, then the same one). A destroyed filter raises
// NullReferenceException. Main thread.
#include "ScriptAPI/Core/Component.h"

namespace QuarnEngine
{
class Mesh;

class MeshFilter : public Component
{
    SCRIPT_CLASS(MeshFilter, Component)

public:
    ScriptRuntime::Ref<Mesh> get_sharedMesh();
    void set_sharedMesh(ScriptRuntime::Ref<Mesh> mesh);
    ScriptRuntime::Ref<Mesh> get_mesh();
    void set_mesh(ScriptRuntime::Ref<Mesh> mesh);
};
} // namespace QuarnEngine
