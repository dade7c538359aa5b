#pragma once
// One engine object through one transfer backend over a byte array, for the tests of every library
// that owns serialized classes. Inline so that each test binary takes it without a support library.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>

using ByteBuffer = dynamic_array<uint8_t>;

inline void WriteObject(Object& object, ByteBuffer& bytes, InstructionFlags flags = 0)
{
    StreamedBinaryWrite write(flags);
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    object.TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
}

// Returns the position the reader ended at, so a test sees a read that stopped short or ran over.
inline size_t ReadObject(Object& object, const ByteBuffer& bytes, InstructionFlags flags = 0)
{
    StreamedBinaryRead read(flags, object.GetMemoryLabel());
    MemoryCacheReader source(bytes);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    object.TransferRead(read);
    return read.GetCachedReader().End();
}

inline void GenerateObjectTree(Object& object, TypeTree& tree, InstructionFlags flags = 0)
{
    GenerateTypeTree generate(tree, flags, &object, static_cast<uint32_t>(object.GetTypeRecord()->instanceSize));
    object.TransferTypeTree(generate);
}

// Reads bytes stored with the layout `stored` through the converting reader.
inline size_t SafeReadObject(Object& object, const TypeTree& stored, const ByteBuffer& bytes,
                             InstructionFlags flags = 0)
{
    SafeBinaryRead read;
    CachedReader& reader = read.InitSafeRead(stored.Root(), 0, bytes.size(), flags, object.GetMemoryLabel());
    MemoryCacheReader source(bytes);
    reader.InitRead(source, 0, bytes.size());
    object.TransferSafeRead(read);
    return reader.End();
}

// Renames the first node of that level and name in a described object: the layout of data stored
// before the field was renamed (or, under a name the class never had, data without the field).
// False when there is no such node.
inline bool RenameStoredField(TypeTree& tree, int level, const char* name, const char* storedName)
{
    TypeTreeData& data = tree.GetData();
    for (TypeTreeNode& node : data.m_Nodes)
    {
        if (node.m_Level == level && std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), name) == 0)
        {
            node.m_NameStrOffset = TypeTree_InternString(data, storedName);
            return true;
        }
    }
    return false;
}
