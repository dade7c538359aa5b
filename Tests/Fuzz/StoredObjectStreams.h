#pragma once
// An engine object's stored fields through the streamed binary reader and writer: the fuzz targets of
// the object loaders read their input this way, and their seed writers write the seeds this way.
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

namespace StoredObjectStreams
{
// The bytes as the object's stored fields (from m_Name on).
template <class T> void ReadStoredFields(T& object, const dynamic_array<uint8_t>& bytes)
{
    StreamedBinaryRead read(0, object.GetMemoryLabel());
    MemoryCacheReader source(bytes);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    object.TransferRead(read);
    read.GetCachedReader().End();
}

// The object's stored fields as the data files hold them.
template <class T> std::vector<uint8_t> WriteStoredFields(T& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    StreamedBinaryWrite write;
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    object.TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
} // namespace StoredObjectStreams
