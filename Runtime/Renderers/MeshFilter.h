#pragma once
// MeshFilter (class ID 33): the component naming the mesh its game object shows. It keeps the
// MeshRenderer on the same game object pointing at the same mesh (on load, on "OnDidAddComponent"
// and on every assignment) and announces each change with "OnMeshFilterChanged" to its game object.
// For scripts it has two views: the shared mesh, and the filter's own copy, made on first request
// and then handed out again. The filter does not destroy its copy.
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

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // Stores the mesh and gives it to the game object's MeshRenderer.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // The filter's own copy of its mesh, made (and made the shared mesh) on first request; the
    // renderer's static-batch range is kept.
    Mesh* GetInstantiatedMesh();
    // The mesh becomes the shared one; null clears it.
    void SetInstantiatedMesh(Mesh* mesh);
    // Gives the game object's MeshRenderer this filter's mesh when it has another, then announces it.
    void AssignMeshToRenderer();
    // Takes the mesh away from the game object's MeshRenderer, then announces it.
    void ClearRendererMesh();

protected:
    ~MeshFilter() override = default;

private:
    void SendFilterChanged();

    PPtr<Mesh> m_Mesh;
};
