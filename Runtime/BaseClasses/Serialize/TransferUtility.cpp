#include "Runtime/BaseClasses/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeCache.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <algorithm>
#include <cstring>

bool GenerateTypeTreeForObject(const Object* object, InstructionFlags flags, TypeTree& tree)
{
    if (object == nullptr)
    {
        tree = TypeTree(kMemTypeTree);
        return false;
    }
    const uint64_t key = TypeTreeCache::ComputeKey(flags, *object);
    const TypeTreeCache::CachedTypeTreeData cached = TypeTreeCache::Find(key);
    if (cached.missing == 0 && cached.data != nullptr)
    {
        tree = TypeTree(cached.data);
        return true;
    }
    TypeTree generated(kMemTypeTree, true);
    {
        // The generating backend records byte offsets only; the object is not changed.
        Object& target = const_cast<Object&>(*object);
        GenerateTypeTree generate(generated, flags, &target,
                                  static_cast<uint32_t>(std::max(object->GetTypeRecord()->instanceSize, 0)));
        target.TransferTypeTree(generate);
    }
    TypeTreeData& data = generated.GetData();
    data.Retain(); // the reference a cache entry holds
    const TypeTreeCache::CachedTypeTreeData stored = TypeTreeCache::Insert(key, flags, &data);
    if (stored.data != &data)
    {
        // Another thread stored the same tree first; use that one.
        data.Release();
        tree = TypeTree(stored.data);
        return true;
    }
    tree = generated;
    return true;
}

bool TypeTreeEquals(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    const TypeTreeNode& na = a.GetNode();
    const TypeTreeNode& nb = b.GetNode();
    if (na.m_ByteSize != nb.m_ByteSize || na.m_Version != nb.m_Version ||
        (na.m_MetaFlag & kMetaAlignAfter) != (nb.m_MetaFlag & kMetaAlignAfter) ||
        std::strcmp(a.Name(), b.Name()) != 0 || std::strcmp(a.Type(), b.Type()) != 0)
        return false;
    TypeTreeIterator ca = a.Children();
    TypeTreeIterator cb = b.Children();
    while (!ca.IsNull() && !cb.IsNull())
    {
        if (!TypeTreeEquals(ca, cb))
            return false;
        ca = ca.Next();
        cb = cb.Next();
    }
    return ca.IsNull() && cb.IsNull();
}

TypeTreeIterator FindTypeTreeNodeByPath(const TypeTreeIterator& start, const char* path)
{
    if (start.IsNull() || path == nullptr)
        return TypeTreeIterator();
    const char* dot = std::strchr(path, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path);
    for (TypeTreeIterator child = start.Children(); !child.IsNull(); child = child.Next())
    {
        const char* name = child.Name();
        if (std::strlen(name) == length && std::strncmp(name, path, length) == 0)
            return dot != nullptr ? FindTypeTreeNodeByPath(child, dot + 1) : child;
    }
    return TypeTreeIterator();
}

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& buffer, InstructionFlags flags)
{
    buffer.clear();
    StreamedBinaryWrite write(flags);
    MemoryCacheWriter sink(buffer);
    write.GetCachedWriter().InitWrite(sink);
    object.TransferWrite(write);
    const size_t written = write.GetCachedWriter().GetPosition();
    write.GetCachedWriter().CompleteWriting();
    if (written != buffer.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& buffer, InstructionFlags flags)
{
    StreamedBinaryRead read(flags, object.GetMemoryLabel());
    MemoryCacheReader source(buffer);
    read.GetCachedReader().InitRead(source, 0, buffer.size());
    object.TransferRead(read);
    const size_t end = read.GetCachedReader().End();
    if (end > buffer.size() || read.GetCachedReader().IsOutOfBounds())
        ErrorString("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    QUARN_FAIL_RETURN_VOID_IF(source.GetTypeRecord() != destination.GetTypeRecord(),
                              "Source and Destination Types do not match");
    if (source.HasPerInstanceLayout(destination))
    {
        TypeTree sourceTree, destinationTree;
        GenerateTypeTreeForObject(&source, kTransferSkipSceneLinks, sourceTree);
        GenerateTypeTreeForObject(&destination, kTransferSkipSceneLinks, destinationTree);
        QUARN_FAIL_RETURN_VOID_IF(!TypeTreeEquals(sourceTree.Root(), destinationTree.Root()),
                                  "Source and Destination Types do not match");
    }
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToVector(source, buffer, kTransferSkipSceneLinks);
    ReadObjectFromVector(destination, buffer, kTransferSkipSceneLinks);
    destination.CheckConsistency();
    destination.AwakeFromLoad(AwakeFromLoadMode::Default);
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, FieldMetaFlags metaFlags)
{
    if ((metaFlags & kMetaFollowReference) == 0 || instanceID == 0)
        return instanceID;
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr || !m_IDs.insert(instanceID).second)
        return instanceID;
    m_Pending.push_back(object);
    if (m_Following)
        return instanceID;
    m_Following = true;
    while (!m_Pending.empty())
    {
        Object* next = m_Pending.back();
        m_Pending.pop_back();
        RemapPPtrTransfer remap(0, false);
        remap.SetGenerateIDFunctor(this);
        next->TransferRemapPPtr(remap);
    }
    m_Following = false;
    return instanceID;
}

void CollectReferencedObjects(Object& object, std::set<int32_t>& ids)
{
    IDCollectorFunctor collector(ids);
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaFollowReference);
}
