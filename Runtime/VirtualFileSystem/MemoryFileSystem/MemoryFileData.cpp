/*
 * Passes the label to the reference-counting base; derived kinds hold the bytes.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

MemoryFileData::MemoryFileData(MemLabelId label)
    : ThreadSharedObject<MemoryFileData, SharedObjectFactory<MemoryFileData>>(label)
{
}

MemoryFileData::~MemoryFileData() = default;
