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

namespace
{
// One past the last node of the subtree at position.
size_t SubtreeEnd(const TypeTreeData& data, size_t position)
{
    const uint8_t level = data.m_Nodes[position].m_Level;
    size_t end = position + 1;
    while (end < data.m_Nodes.size() && data.m_Nodes[end].m_Level > level)
        ++end;
    return end;
}

bool SameText(const TypeTreeData& a, uint32_t offsetA, const TypeTreeData& b, uint32_t offsetB)
{
    if (offsetA == offsetB && (offsetA & TypeTreeNode::kCommonStringBit) != 0)
        return true;
    return std::strcmp(TypeTree_GetString(a, offsetA), TypeTree_GetString(b, offsetB)) == 0;
}

// The two subtrees hold node for node the same levels and compared fields. Levels alone decide
// children and siblings, so such subtrees are equal; the pairwise walk decides the rest (it also
// skips nodes no child or sibling step reaches).
bool SameNodesInOrder(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    const TypeTreeData& da = *a.GetData();
    const TypeTreeData& db = *b.GetData();
    const size_t startA = a.GetPosition();
    const size_t startB = b.GetPosition();
    const size_t count = SubtreeEnd(da, startA) - startA;
    if (count != SubtreeEnd(db, startB) - startB)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        const TypeTreeNode& na = da.m_Nodes[startA + i];
        const TypeTreeNode& nb = db.m_Nodes[startB + i];
        if (na.m_Level != nb.m_Level || na.m_ByteSize != nb.m_ByteSize || na.m_Version != nb.m_Version ||
            (na.m_MetaFlag & kMetaAlignAfter) != (nb.m_MetaFlag & kMetaAlignAfter) ||
            !SameText(da, na.m_NameStrOffset, db, nb.m_NameStrOffset) ||
            !SameText(da, na.m_TypeStrOffset, db, nb.m_TypeStrOffset))
            return false;
    }
    return true;
}

bool TypeTreeEqualsPairwise(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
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
        if (!TypeTreeEqualsPairwise(ca, cb))
            return false;
        ca = ca.Next();
        cb = cb.Next();
    }
    return ca.IsNull() && cb.IsNull();
}
} // namespace

bool TypeTreeEquals(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return SameNodesInOrder(a, b) || TypeTreeEqualsPairwise(a, b);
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
