/*
 * Fallback for sinks without one contiguous buffer; callers must be ready for null.
 */
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CacheWriterBase.h"

#include "Runtime/Logging/LogAssert.h"

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
