#pragma once
// A layer mask as objects store it: a "BitField" whose one field "m_Bits" holds bit n for layer n
// (all set by default). Cameras, lights, projectors and reflection probes store their culling masks
// this way.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"

#include <cstdint>

struct LayerMaskField
{
    uint32_t m_Bits = 0xFFFFFFFFu;
    static const char* GetTypeString() { return CommonTypeName("BitField"); }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits", kMetaBitFieldBits);
    }
};
