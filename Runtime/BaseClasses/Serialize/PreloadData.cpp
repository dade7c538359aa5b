/*
 * Passes the preload list through one Transfer template, whose call order is the field order of
 * the stored object, and hands callers the listed assets as plain instance IDs.
 */
#include "Runtime/BaseClasses/Serialize/PreloadData.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

QUARN_IMPLEMENT_OBJECT(PreloadData, 150, "", TypeFlags::Sealed)

template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    transfer.Align();
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Align();
    transfer.Transfer(m_ExplicitDataLayout, "m_ExplicitDataLayout");
}

void PreloadData::GetAssets(dynamic_array<int32_t>& instanceIDs) const
{
    instanceIDs.clear();
    instanceIDs.reserve(m_Assets.size());
    // Null pointers are not filtered out, so indexes match those of m_Assets.
    for (const PPtr<Object>& asset : m_Assets)
        instanceIDs.push_back(asset.GetInstanceID());
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(PreloadData)
