#pragma once
// Where the large payload of an asset (texture images, mesh data) lies when it is kept beside the
// serialized file in a companion resource file: byte offset, byte size and the resource file's path.
// Stored as "StreamingInfo" with the fields "offset", "size" (unsigned int) and "path" (string,
// padded to 4), the same in every transfer backend. Reading the payload belongs to the asset that
// owns it; ReadStreamingInfoData is the plain synchronous read such assets start from.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path{kMemSerialization};

    static const char* GetTypeString() { return "StreamingInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};

template <> struct TransferValueTraits<StreamingInfo> : DefaultTransferTraits<StreamingInfo>
{
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinimumStoredSize = 12;
    static const char* GetTypeString() { return StreamingInfo::GetTypeString(); }
    template <class TransferFunction> static void Transfer(StreamingInfo& info, TransferFunction& transfer)
    {
        info.Transfer(transfer);
    }
};

// Reads the payload into out (resized to info.size) through the asynchronous read manager, on the
// calling thread. False, logged with the resource file's path, when the file is missing, the range
// lies outside it or the read fails; out is then empty.
bool ReadStreamingInfoData(const StreamingInfo& info, dynamic_array<uint8_t>& out);
// The checks of ReadStreamingInfoData without the read: the file exists and holds the range (each
// failure logged as there).
bool IsStreamingInfoInFile(const StreamingInfo& info);
