#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/Sink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/Serialize/Transfer/MathTransfer.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(Mesh, 43, "", TypeFlags::None)

namespace MeshCpp
{
constexpr const char* kInstanceSuffix = " Instance";
// New vertices of a mesh with colours get the colour channel's default: every byte 0xFF.
constexpr ColorRGBAf kDefaultColor{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace MeshCpp

template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapping())
    {
        // Vertex data holds no reference.
    }
    else
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_Colors, "m_Colors");
        // Stored data may pair the vertices with another number of colours: one colour a vertex or none.
        if constexpr (TransferFunction::IsReadingAny())
            if (!m_Colors.empty() && m_Colors.size() != m_Vertices.size())
            {
                ErrorStringObject(Format("Mesh '%s' holds %zu colours for %zu vertices; its colours are dropped",
                                         GetName(), m_Colors.size(), m_Vertices.size())
                                      .c_str(),
                                  GetInstanceID());
                m_Colors.clear();
            }
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Mesh)

Mesh* Mesh::CreateMesh(const char* name)
{
    Mesh* mesh = Object::Produce<Mesh>(0, kMemGeometry);
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->SetName(name);
    mesh->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    return mesh;
}

Mesh* Mesh::InstantiateForFilter(Mesh* mesh, MeshFilter& filter)
{
    if (mesh != nullptr && mesh->m_OwnerFilterID == filter.GetInstanceID())
        return mesh;
    if (!IsPlaying())
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak "
                          "meshes. Please use MeshFilter.sharedMesh instead.",
                          filter.GetInstanceID());
    // The CPU copy of the vertices is always kept, so a source mesh is always copied.
    Mesh* copy = CreateMesh(mesh != nullptr ? mesh->GetName() : filter.GetName());
    if (copy == nullptr)
        return nullptr;
    if (mesh != nullptr)
    {
        core::string name(mesh->GetName(), kMemGeometry);
        name += MeshCpp::kInstanceSuffix;
        copy->SetName(name.c_str());
        copy->m_Vertices = mesh->m_Vertices;
        copy->m_Colors = mesh->m_Colors;
    }
    copy->m_OwnerFilterID = filter.GetInstanceID();
    return copy;
}

void Mesh::SetVertices(const Vector3f* vertices, size_t count)
{
    if (vertices == nullptr)
        count = 0;
    if (HasColors() && count != m_Vertices.size())
        m_Colors.resize_initialized(count, MeshCpp::kDefaultColor);
    if (count == 0)
        m_Vertices.clear();
    else
        m_Vertices.assign(vertices, vertices + count);
}

void Mesh::SetColors(const ColorRGBAf* colors, size_t count)
{
    if (colors == nullptr || count == 0)
    {
        m_Colors.clear();
        return;
    }
    QUARN_FAIL_RETURN_VOID_IF(count != m_Vertices.size(),
                              "Mesh.colors is out of bounds. The supplied array needs to be the same size as the "
                              "Mesh.vertices array.");
    m_Colors.assign(colors, colors + count);
}
