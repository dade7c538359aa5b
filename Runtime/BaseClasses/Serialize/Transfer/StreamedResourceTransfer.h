#pragma once
// Transfer of a streamed resource reference: a "StreamedResource" field whose "m_Source" (string),
// "m_Offset" and "m_Size" (UInt64) come from StreamedResource's own transfer function.
#include "Runtime/File/StreamedResource.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"

template <> struct TransferValueTraits<StreamedResource> : DefaultTransferTraits<StreamedResource>
{
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinimumStoredSize = 20;
    static const char* GetTypeString() { return "StreamedResource"; }
    template <class TransferFunction> static void Transfer(StreamedResource& resource, TransferFunction& transfer)
    {
        resource.Transfer(transfer);
    }
};
