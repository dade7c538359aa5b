#include "Runtime/BaseClasses/Serialize/TypeTree.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Containers/CommonStringBuffer.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/CityHash.h"

#include <cstring>
#include <new>
#include <string_view>
#include <utility>

TypeTreeData::TypeTreeData(MemLabelId label, bool root)
    : m_Nodes(label), m_Strings(label), m_ByteOffsets(label), m_StringIndex(label), m_Label(label)
{
    if (root)
        m_Nodes.emplace_back();
}

void TypeTreeData::CopyFrom(const TypeTreeData& other)
{
    if (&other == this)
        return;
    m_Nodes = other.m_Nodes;
    m_Strings = other.m_Strings;
    m_ByteOffsets = other.m_ByteOffsets;
    ResetStringIndex();
}

void TypeTreeData::ResetStringIndex()
{
    m_StringIndex.clear();
    m_StringIndexCount = 0;
    m_IndexedBytes = 0;
}

TypeTreeData* TypeTreeData::CreateShared(MemLabelId label)
{
    void* memory = AllocateWithLabel(sizeof(TypeTreeData), label, alignof(TypeTreeData), __FILE__, __LINE__);
    return new (memory) TypeTreeData(label);
}

void TypeTreeData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    const MemLabelId label = m_Label;
    this->~TypeTreeData();
    FreeWithLabel(this, label);
}

TypeTree::TypeTree(MemLabelId label, bool shared) : m_Data(&m_Embedded), m_Embedded(label, !shared)
{
    if (shared)
        m_Data = TypeTreeData::CreateShared(label);
}

TypeTree::TypeTree(TypeTreeData* sharedData) : m_Data(sharedData), m_Embedded(sharedData->m_Label, false)
{
    sharedData->Retain();
}

TypeTree::TypeTree(const TypeTree& other) : m_Data(&m_Embedded), m_Embedded(other.m_Data->m_Label, false)
{
    *this = other;
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (&other == this)
        return *this;
    if (other.IsShared())
    {
        other.m_Data->Retain();
        ReleaseShared();
        m_Data = other.m_Data;
    }
    else
    {
        ReleaseShared();
        m_Data = &m_Embedded;
        m_Embedded.CopyFrom(other.m_Embedded);
    }
    return *this;
}

TypeTree::~TypeTree()
{
    ReleaseShared();
}

void TypeTree::ReleaseShared()
{
    if (IsShared())
        m_Data->Release();
    m_Data = &m_Embedded;
}

TypeTreeIterator TypeTree::Root() const
{
    return m_Data->m_Nodes.empty() ? TypeTreeIterator() : TypeTreeIterator(m_Data, 0);
}

const char* TypeTree_GetString(const TypeTreeData& data, uint32_t offset)
{
    if ((offset & TypeTreeNode::kCommonStringBit) != 0)
    {
        const uint32_t commonOffset = offset & ~TypeTreeNode::kCommonStringBit;
        return IsCommonStringOffset(commonOffset) ? CommonStringAt(commonOffset) : "";
    }
    const size_t size = data.m_Strings.size();
    if (offset >= size || std::memchr(data.m_Strings.data() + offset, 0, size - offset) == nullptr)
        return "";
    return data.m_Strings.data() + offset;
}

namespace
{
constexpr size_t kFirstIndexSlots = 64;

// The entry at offset is text: it starts an entry, holds the bytes and ends at a NUL.
bool EntryIs(const TypeTreeData& data, uint32_t offset, const char* text, size_t length)
{
    const char* strings = data.m_Strings.data();
    const size_t size = data.m_Strings.size();
    return offset < size && length < size - offset && (offset == 0 || strings[offset - 1] == 0) &&
           strings[offset + length] == 0 && std::memcmp(strings + offset, text, length) == 0;
}

// The slot holding text, or the empty slot where it belongs; null when the index is empty.
uint32_t* FindIndexSlot(TypeTreeData& data, const char* text, size_t length)
{
    const size_t slots = data.m_StringIndex.size();
    if (slots == 0)
        return nullptr;
    const size_t mask = slots - 1;
    for (size_t slot = static_cast<size_t>(Hash64Bytes(text, length)) & mask;; slot = (slot + 1) & mask)
    {
        uint32_t& entry = data.m_StringIndex[slot];
        if (entry == 0 || EntryIs(data, entry - 1, text, length))
            return &entry;
    }
}

void GrowIndex(TypeTreeData& data)
{
    dynamic_array<uint32_t> old(data.m_Label);
    old.swap(data.m_StringIndex);
    data.m_StringIndex.resize(old.empty() ? kFirstIndexSlots : old.size() * 2, 0u);
    data.m_StringIndexCount = 0;
    const size_t size = data.m_Strings.size();
    for (const uint32_t entry : old)
    {
        if (entry == 0 || entry - 1 >= size)
            continue;
        const char* text = data.m_Strings.data() + (entry - 1);
        const size_t length = strnlen(text, size - (entry - 1));
        if (length == size - (entry - 1))
            continue;
        uint32_t* slot = FindIndexSlot(data, text, length);
        if (*slot == 0)
        {
            *slot = entry;
            ++data.m_StringIndexCount;
        }
    }
}

// Adds the entries appended since the last call (the first of equal entries keeps its slot, as a
// front-to-back search would find it), starting over when the strings shrank below what was indexed.
void IndexStrings(TypeTreeData& data)
{
    const size_t size = data.m_Strings.size();
    if (size < data.m_IndexedBytes)
        data.ResetStringIndex();
    const char* strings = data.m_Strings.data();
    size_t offset = data.m_IndexedBytes;
    while (offset < size)
    {
        const void* nul = std::memchr(strings + offset, 0, size - offset);
        if (nul == nullptr)
            break;
        const size_t length = static_cast<size_t>(static_cast<const char*>(nul) - (strings + offset));
        if ((data.m_StringIndexCount + 1) * 2 > data.m_StringIndex.size())
            GrowIndex(data);
        uint32_t* slot = FindIndexSlot(data, strings + offset, length);
        if (*slot == 0)
        {
            *slot = static_cast<uint32_t>(offset + 1);
            ++data.m_StringIndexCount;
        }
        offset += length + 1;
    }
    data.m_IndexedBytes = static_cast<uint32_t>(offset);
}
} // namespace

uint32_t TypeTree_InternString(TypeTreeData& data, const char* text)
{
    if (text == nullptr)
        text = "";
    const char* common = nullptr;
    if (IsInCommonStringBuffer(text))
        common = text;
    else if (GetCommonStringTable() != nullptr)
        common = GetCommonStringTable()->Find(text);
    else
    {
        const uint32_t offset = CommonStringOffset(std::string_view(text));
        if (offset != kNotCommonString)
            common = CommonStringAt(offset);
    }
    if (common != nullptr)
        return TypeTreeNode::kCommonStringBit | static_cast<uint32_t>(common - CommonStringBufferBegin());

    const size_t length = std::strlen(text);
    IndexStrings(data);
    if (const uint32_t* found = FindIndexSlot(data, text, length); found != nullptr && *found != 0)
        return *found - 1;
    const uint32_t offset = static_cast<uint32_t>(data.m_Strings.size());
    data.m_Strings.insert(data.m_Strings.end(), text, text + length + 1);
    IndexStrings(data);
    return offset;
}

void TypeTree_SetNodeTypeName(TypeTreeData& data, TypeTreeNode& node, const char* text)
{
    node.m_TypeStrOffset = TypeTree_InternString(data, text);
}

void TypeTree_SetNodeName(TypeTreeData& data, TypeTreeNode& node, const char* text)
{
    node.m_NameStrOffset = TypeTree_InternString(data, text);
}

void TypeTree_SetByteOffset(TypeTreeData& data, size_t nodePosition, uint32_t offset)
{
    if (data.m_ByteOffsets.size() <= nodePosition)
        data.m_ByteOffsets.resize(nodePosition + 1, kNoByteOffset);
    data.m_ByteOffsets[nodePosition] = offset;
}

size_t TypeTree_AddChildNode(TypeTreeData& data, size_t parentPosition)
{
    const uint8_t level = static_cast<uint8_t>(data.m_Nodes[parentPosition].m_Level + 1);
    TypeTreeNode& node = data.m_Nodes.emplace_back();
    node.m_Level = level;
    return data.m_Nodes.size() - 1;
}
