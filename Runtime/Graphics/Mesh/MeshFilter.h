#pragma once
// MeshFilter (class ID 33): the component naming the mesh its game object shows. It keeps the
// MeshRenderer on the same game object pointing at the same mesh. For scripts it has two views: the
// shared mesh, and the filter's own copy, made on first request and then handed out again.
// The filter does not destroy its copy. Not announced: "OnMeshFilterChanged" and the renderer's
// update on "OnDidAddComponent" (nothing is drawn, so no component listens).
//
// Threads: main thread.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>

class Mesh;

class MeshFilter final : public Component
{
    QUARN_DECLARE_OBJECT(MeshFilter, Component)
    // Component's fields, then "m_Mesh" ("PPtr<Mesh>").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // Stores the mesh and gives it to the game object's MeshRenderer.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // The filter's own copy of its mesh, made (and made the shared mesh) on first request.
    Mesh* GetInstantiatedMesh();
    // The mesh becomes the shared one; null clears it.
    void SetInstantiatedMesh(Mesh* mesh);

protected:
    ~MeshFilter() override = default;

private:
    PPtr<Mesh> m_Mesh;
};
