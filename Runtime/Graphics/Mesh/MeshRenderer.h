#pragma once
// MeshRenderer (class ID 23): the renderer of a game object's mesh. It adds to the renderer only
// the mesh its MeshFilter names (an instance ID, not serialized: the filter holds it); no meshes are drawn.
//
// Threads: main thread.
#include "Runtime/Graphics/Renderer.h"

#include <cstdint>

class MeshRenderer final : public Renderer
{
    QUARN_DECLARE_OBJECT(MeshRenderer, Renderer)
public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode) {}

    // Set by the game object's MeshFilter.
    int32_t GetMeshID() const { return m_Mesh; }
    void SetMeshID(int32_t meshID) { m_Mesh = meshID; }

protected:
    ~MeshRenderer() override = default;

private:
    int32_t m_Mesh = 0;
};
