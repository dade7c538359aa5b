#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"

#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

GenerateTypeTree::GenerateTypeTree(TypeTree& tree, InstructionFlags flags, const void* object, uint32_t objectSize)
    : TransferBackendBase(flags), m_Data(&tree.GetData()), m_Open(kMemTypeTree),
      m_ObjectStart(static_cast<const uint8_t*>(object)), m_ObjectSize(objectSize)
{
    m_Data->m_Nodes.clear();
    m_Data->m_Nodes.emplace_back();
    m_Data->m_Strings.clear();
    m_Data->m_ByteOffsets.clear();
    m_Data->m_GenerationFlags = flags;
    m_Open.reserve(16);
}

void GenerateTypeTree::SetScriptRange(const void* start, uint32_t size)
{
    m_ScriptStart = static_cast<const uint8_t*>(start);
    m_ScriptSize = size;
}

void GenerateTypeTree::BeginTransfer(const char* name, const char* typeName, const void* address,
                                     FieldMetaFlags metaFlags)
{
    size_t position = 0;
    if (!m_Open.empty())
    {
        const uint32_t parent = m_Open.back();
        const FieldMetaFlags parentFlags = m_Data->m_Nodes[parent].m_MetaFlag;
        position = TypeTree_AddChildNode(*m_Data, parent);
        m_Data->m_Nodes[position].m_MetaFlag = (metaFlags | parentFlags) & ~kMetaDescendantAligns;
    }
    else
        m_Data->m_Nodes[0].m_MetaFlag = metaFlags;

    TypeTreeNode& node = m_Data->m_Nodes[position];
    TypeTree_SetNodeTypeName(*m_Data, node, typeName);
    TypeTree_SetNodeName(*m_Data, node, name);
    node.m_ByteSize = 0;
    if ((node.m_MetaFlag & kMetaExcludeFromIndex) != 0 && HasFlag(kTransferIndexSkipsExcludedFields))
        node.m_Index = -1;
    else
        node.m_Index = m_NextIndex++;

    if (address != nullptr)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(address);
        // Locals of the transfer function (an array's size variable) lie in neither range.
        const uint32_t objectOffset = static_cast<uint32_t>(bytes - m_ObjectStart);
        const uint32_t scriptOffset = static_cast<uint32_t>(bytes - m_ScriptStart);
        if (m_ObjectStart != nullptr && objectOffset < m_ObjectSize)
            TypeTree_SetByteOffset(*m_Data, position, objectOffset);
        else if (m_ScriptStart != nullptr && scriptOffset < m_ScriptSize)
            TypeTree_SetByteOffset(*m_Data, position, scriptOffset | 0x80000000u);
    }
    m_Open.push_back(static_cast<uint32_t>(position));
}

void GenerateTypeTree::EndTransfer()
{
    if (m_Open.empty())
        return;
    const uint32_t closed = m_Open.back();
    m_Open.pop_back();
    if (m_Open.empty())
        return;
    TypeTreeNode& child = m_Data->m_Nodes[closed];
    TypeTreeNode& father = m_Data->m_Nodes[m_Open.back()];
    if (child.m_ByteSize == -1 || father.m_ByteSize == -1)
        father.m_ByteSize = -1;
    else
        father.m_ByteSize += child.m_ByteSize;
    if ((child.m_MetaFlag & kMetaDescendantAligns) != 0)
        father.m_MetaFlag |= kMetaDescendantAligns;
}

void GenerateTypeTree::BeginArrayTransfer(const char* name, const char* typeName, const void* sizeAddress,
                                          FieldMetaFlags metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    GetActiveNode().m_TypeFlags |= TypeTreeNode::kArrayFlag;
    BeginTransfer(CommonTypeName("size"), CommonTypeName("int"), nullptr, kNoMetaFlags);
    GetActiveNode().m_ByteSize = 4;
    EndTransfer();
}

void GenerateTypeTree::EndArrayTransfer()
{
    GetActiveNode().m_ByteSize = -1;
    EndTransfer();
}

void GenerateTypeTree::SetVersion(int16_t version)
{
    if (!m_Open.empty())
        GetActiveNode().m_Version = version;
}

void GenerateTypeTree::Align()
{
    if (m_Open.empty())
        return;
    const uint32_t open = m_Open.back();
    // The open node's children follow it; its last child is the last node written to the array only
    // if that node is one level below it and after it.
    TypeTreeIterator last = TypeTreeIterator(m_Data, open).LastChild();
    if (last.IsNull())
        return;
    m_Data->m_Nodes[last.GetPosition()].m_MetaFlag |= kMetaAlignAfter;
    m_Data->m_Nodes[open].m_MetaFlag |= kMetaDescendantAligns;
}

void GenerateTypeTree::TransferReference(int32_t& instanceID, bool isDirectPointer)
{
    const FieldMetaFlags flags = isDirectPointer ? kDirectReferenceFieldMetaFlags : kReferenceFieldMetaFlags;
    int32_t fileID = 0;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID", flags);
    Transfer(pathID, "m_PathID", flags);
}

void GenerateTypeTree::TransferTypeless(int32_t* size, const char* name, FieldMetaFlags metaFlags)
{
    int32_t localSize = 0;
    BeginArrayTransfer(name, CommonTypeName("TypelessData"), &localSize, metaFlags);
    BeginTransfer(CommonTypeName("data"), CommonTypeName("UInt8"), nullptr, metaFlags);
    GetActiveNode().m_ByteSize = 1;
    EndTransfer();
    EndArrayTransfer();
    Align();
}
