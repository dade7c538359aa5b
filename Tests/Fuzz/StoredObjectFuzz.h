#pragma once
// Shared by the fuzz targets that read one engine object's stored form from outside: the input's
// options byte, stored type tree (a version-19 blob) and object data, each as a sized block; the
// read through the converting reader with that tree, and through the streamed reader on the same
// bytes. Both reads must end inside the data, whatever the bytes are.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data, then whatever the target reads next.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstdint>

namespace StoredObjectFuzz
{
struct StoredInput
{
    InstructionFlags flags = 0;
    dynamic_array<uint8_t> blob{kMemTest};
    dynamic_array<uint8_t> bytes{kMemTest};
    TypeTree tree;
    bool hasTree = false; // the blob parsed as a type tree
    const uint8_t* rest = nullptr;
    size_t restSize = 0;
};

inline void TakeStoredInput(const uint8_t* data, size_t size, StoredInput& out)
{
    if (size >= 1)
    {
        out.flags = (data[0] & 1) != 0 ? kTransferSwapBytes : 0;
        ++data;
        --size;
    }
    TakeSizedBlock(data, size, out.blob);
    TakeSizedBlock(data, size, out.bytes);
    const uint8_t* cursor = out.blob.data();
    out.hasTree = TypeTree_ReadBlob(out.tree, cursor, out.blob.data() + out.blob.size(), 19, false);
    out.rest = data;
    out.restSize = size;
}

// The converting reader with the stored tree (nothing when the blob is no tree).
template <class T> void SafeReadInto(T& object, const StoredInput& in)
{
    if (!in.hasTree)
        return;
    SafeBinaryRead read;
    CachedReader& reader = read.InitSafeRead(in.tree.Root(), 0, in.bytes.size(), in.flags, kMemTest);
    MemoryCacheReader source(in.bytes);
    reader.InitRead(source, 0, in.bytes.size());
    object.TransferSafeRead(read);
    FUZZ_CHECK(reader.End() <= in.bytes.size());
}

// The streamed reader, which trusts the layout: lengths and counts still come from the bytes.
template <class T> void StreamedReadInto(T& object, const StoredInput& in)
{
    StreamedBinaryRead read(in.flags, object.GetMemoryLabel());
    MemoryCacheReader source(in.bytes);
    read.GetCachedReader().InitRead(source, 0, in.bytes.size());
    object.TransferRead(read);
    FUZZ_CHECK(read.GetCachedReader().End() <= in.bytes.size());
}

// The common body of a stored-object target: a fresh object read by the streamed reader, then another
// by the converting reader, each handed to `check` and destroyed.
template <class T, class Check> void ReadBothWays(const StoredInput& stored, Check check)
{
    T* streamed = Object::Produce<T>();
    StreamedReadInto(*streamed, stored);
    check(*streamed);
    DestroySingleObject(streamed);
    T* safe = Object::Produce<T>();
    SafeReadInto(*safe, stored);
    check(*safe);
    DestroySingleObject(safe);
}
template <class T, class Check> void ReadBothWays(const uint8_t* data, size_t size, Check check)
{
    StoredInput stored;
    TakeStoredInput(data, size, stored);
    ReadBothWays<T>(stored, check);
}
} // namespace StoredObjectFuzz

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

namespace StoredObjectFuzz
{
// The object's type tree and stored bytes, as written by the engine.
template <class T> void DescribeAndWrite(T& object, TypeTree& tree, SerializeFuzzSeeds::Bytes& data)
{
    {
        GenerateTypeTree generate(tree, 0, &object, sizeof(T));
        object.TransferTypeTree(generate);
    }
    dynamic_array<uint8_t> stream(kMemTest);
    StreamedBinaryWrite write(0);
    MemoryCacheWriter sink(stream);
    write.GetCachedWriter().InitWrite(sink);
    object.TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
    data.assign(stream.begin(), stream.end());
}

// A seed in the layout TakeStoredInput reads.
inline SerializeFuzzSeeds::Bytes MakeSeed(const TypeTree& tree, const SerializeFuzzSeeds::Bytes& data,
                                          const SerializeFuzzSeeds::Bytes& tail = {}, uint8_t options = 0)
{
    using namespace SerializeFuzzSeeds;
    Bytes blob;
    AppendBlob(tree, blob, true, false);
    Bytes out{options};
    Put(out, static_cast<uint32_t>(blob.size()), false);
    out.insert(out.end(), blob.begin(), blob.end());
    Put(out, static_cast<uint32_t>(data.size()), false);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}
} // namespace StoredObjectFuzz
#endif
