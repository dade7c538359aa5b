/*
 * Moves the inherited fields and then the asset list through one template, which the macro at the
 * end instantiates for each transfer kind.
 */
#include "Runtime/Serialize/PreloadData.h"

#include "Runtime/Serialize/ObjectTransferEntriesImpl.h"

QUARN_IMPLEMENT_OBJECT(PreloadData, 150, "", TypeFlags::Sealed)

template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(PreloadData)
