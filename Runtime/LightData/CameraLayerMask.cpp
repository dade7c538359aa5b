/*
 * Serializes a layer mask as the single field m_Bits under the type name BitField, passing
 * kMetaBitFieldBits as that field's meta flags.
 */
#include "Runtime/LightData/CameraLayerMask.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"

const char* CameraLayerMask::GetTypeString()
{
    return CommonTypeName("BitField");
}

template <class TransferFunction> void CameraLayerMask::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Bits, "m_Bits", kMetaBitFieldBits);
}
QUARN_INSTANTIATE_TRANSFER(CameraLayerMask)
