/*
 * Fallback for sources without one contiguous buffer; callers must be ready for null.
 */
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CacheReaderBase.h"

#include "Runtime/Logging/LogAssert.h"

const void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}
