#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"

#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Containers/CommonStringBuffer.h"
#include "Runtime/LogSink/Format.h"

const char* BuildPPtrTypeString(const TypeRecord* type, char* buffer, size_t bufferSize)
{
    FormatToBuffer(buffer, bufferSize, "PPtr<%s>", type->name);
    const uint32_t common = CommonStringOffset(buffer);
    if (common != kNotCommonString)
        return CommonStringAt(common);
    return buffer;
}
