#pragma once
// MeshRenderer (class ID 23): the renderer of a game object's mesh. It adds nothing to the renderer
// yet (no meshes are drawn); it exists so scenes and scripts can hold one.
//
// Threads: main thread.
#include "Runtime/Graphics/Renderer.h"

class MeshRenderer final : public Renderer
{
    QUARN_DECLARE_OBJECT(MeshRenderer, Renderer)
public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode) {}

protected:
    ~MeshRenderer() override = default;
};
