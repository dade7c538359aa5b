#pragma once
// Transfers of the 128-bit identifier types: a GUID is stored as its four 32-bit words ("data[0]" to
// "data[3]", type "GUID"), a Hash128 as its sixteen bytes ("bytes[0]" to "bytes[15]", type
// "Hash128"). The streamed backends copy both whole: their memory layout is their stored layout.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

template <> struct TransferValueTraits<GUID> : DefaultTransferTraits<GUID>
{
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    static constexpr size_t kMinimumStoredSize = 16;
    static const char* GetTypeString() { return CommonTypeName("GUID"); }
    template <class TransferFunction> static void Transfer(GUID& value, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
            transfer.TransferScalar(value.data);
        else
        {
            static const char* const kNames[4] = {"data[0]", "data[1]", "data[2]", "data[3]"};
            for (int i = 0; i < 4; ++i)
                transfer.Transfer(value.data[i], kNames[i]);
        }
    }
};

template <> struct TransferValueTraits<Hash128> : DefaultTransferTraits<Hash128>
{
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    static constexpr size_t kMinimumStoredSize = 16;
    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction> static void Transfer(Hash128& value, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
            transfer.TransferScalar(value.bytes);
        else
        {
            static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                                   "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                                   "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                                   "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
            for (int i = 0; i < 16; ++i)
                transfer.Transfer(value.bytes[i], kNames[i]);
        }
    }
};
