/*
 * Stores a renderer's enabled switch and material slots, and keeps the slot list long enough for
 * the indices written to it.
 */
#include "Runtime/Graphics/Renderer.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/Shaders/Material.h"

QUARN_IMPLEMENT_OBJECT(Renderer, 25, "", TypeFlags::Abstract)

template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, CommonTypeName("m_Enabled"));
    // Pads after the one-byte bool, so that the vector's data starts on a 4-byte boundary.
    transfer.Align();
    transfer.Transfer(m_Materials, "m_Materials");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Renderer)

PPtr<Material> Renderer::GetMaterial(int32_t index) const
{
    if (index < 0 || index >= GetMaterialCount())
        return PPtr<Material>();
    return m_Materials[index];
}

void Renderer::SetMaterial(PPtr<Material> material, int32_t index)
{
    if (index < 0)
        return;
    // Growing first makes the write valid: index 2 on an empty list resizes it to 3.
    if (index >= GetMaterialCount())
        SetMaterialCount(index + 1);
    m_Materials[index] = material;
}

void Renderer::SetMaterialCount(int32_t count)
{
    m_Materials.resize(count > 0 ? static_cast<size_t>(count) : 0);
}
