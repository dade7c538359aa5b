/*
 * Pushes the filter's mesh reference, by instance ID, into the MeshRenderer found on the same game
 * object. Loading, an added component and a direct assignment all end in SetMeshID on that
 * renderer, followed by a message to the game object. The renderer is looked up on each call and
 * not stored, so components may come in either order.
 */
#include "Runtime/Renderers/MeshFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

QUARN_IMPLEMENT_OBJECT(MeshFilter, 33, "", TypeFlags::None)

namespace MeshFilterCpp
{
void OnDidAddComponent(Object* receiver, int32_t, MessageData*)
{
    // The message arguments are ignored: a renderer added after the filter gets its mesh here, and
    // for other additions the ID comparison leaves the renderer alone.
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

MeshRenderer* SiblingRenderer(const MeshFilter& filter)
{
    GameObject* gameObject = filter.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<MeshRenderer>() : nullptr;
}
} // namespace MeshFilterCpp
using namespace MeshFilterCpp;

template <class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(MeshFilter)

void MeshFilter::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kOnDidAddComponent, &MeshFilterCpp::OnDidAddComponent,
                                                Component::GetTypeStatic());
}

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SendFilterChanged()
{
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessageAny(kOnMeshFilterChanged, data);
    }
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Stored before the message goes out, so a receiver that reads the filter back sees the new
    // mesh.
    m_Mesh = mesh;
    if (MeshRenderer* renderer = SiblingRenderer(*this))
        renderer->SetMeshID(m_Mesh.GetInstanceID());
    SendFilterChanged();
}

void MeshFilter::AssignMeshToRenderer()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    // SetMeshID drops the renderer's rendering data and recomputes its bounds, so an equal ID
    // skips it; the message is sent regardless.
    if (MeshRenderer* renderer = SiblingRenderer(*this); renderer != nullptr && renderer->GetMeshID() != m_Mesh.GetInstanceID())
        renderer->SetMeshID(m_Mesh.GetInstanceID());
    SendFilterChanged();
}

void MeshFilter::ClearRendererMesh()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    // m_Mesh stays set, so a later AssignMeshToRenderer can give the mesh back.
    if (MeshRenderer* renderer = SiblingRenderer(*this); renderer != nullptr && renderer->GetMeshID() != 0)
        renderer->SetMeshID(0);
    SendFilterChanged();
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = Mesh::InstantiateForFilter(m_Mesh.Resolve(), *this);
    if (mesh == nullptr || mesh->GetInstanceID() == m_Mesh.GetInstanceID())
        return mesh;
    if (MeshRenderer* renderer = SiblingRenderer(*this))
    {
        // Read before SetSharedMesh, because the renderer clears its static-batch info when its
        // cached mesh changes.
        const uint16_t first = renderer->GetStaticBatchFirstSubMesh();
        const uint16_t count = renderer->GetStaticBatchSubMeshCount();
        SetSharedMesh(PPtr<Mesh>(mesh));
        renderer->SetStaticBatchInfo(first, count);
        // SetSharedMesh computed bounds before the range was restored; with first 2 and count 1
        // they must now shrink to submesh 2's box.
        renderer->UpdateLocalBounds();
    }
    else
        SetSharedMesh(PPtr<Mesh>(mesh));
    return mesh;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh));
}
