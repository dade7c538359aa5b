/*
 * Stores the filter's mesh reference, serializes it after the base component's data, and passes
 * each mesh set through SetSharedMesh on to a MeshRenderer on the same game object.
 */
#include "Runtime/Graphics/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/ObjectTransferEntriesImpl.h"

QUARN_IMPLEMENT_OBJECT(MeshFilter, 33, "", TypeFlags::None)

template <class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(MeshFilter)

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    if (GameObject* gameObject = GetGameObjectPtr())
        if (MeshRenderer* renderer = gameObject->QueryComponent<MeshRenderer>())
            renderer->SetMeshID(m_Mesh.GetInstanceID());
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = Mesh::InstantiateForFilter(m_Mesh.Resolve(), *this);
    // A different instance ID means a copy was made, so it goes through SetSharedMesh and the
    // renderer gets it too; a null result leaves the stored mesh as it was.
    if (mesh != nullptr && mesh->GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(mesh));
    return mesh;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh));
}
