#pragma once
// The serialized layout of one type: one node per field in the order the fields are written
// (depth-first pre-order, a node followed by its whole subtree), with type name, field name, byte
// size, version and flags. Files store the trees of the types they hold; the engine generates trees
// from its own classes (GenerateTypeTree) and caches them (TypeTreeCache). A TypeTree handle either
// holds its data itself or shares a reference-counted TypeTreeData with other handles and caches.
// Threads: a complete tree is read-only and may be read by any thread; shared data's count changes
// atomically, so handles on one tree may be made and dropped anywhere.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Names are 32-bit offsets: with bit 31 set into the built-in common-string block
// (Runtime/Containers/CommonStringBuffer.h), otherwise into the tree's own string bytes.
//
// The in-memory node has exactly the 32-byte layout of the file node.
struct TypeTreeNode
{
    static constexpr uint8_t kArrayFlag = 1;
    static constexpr uint32_t kCommonStringBit = 0x80000000u;

    int16_t m_Version = 1;        // the field type's serialization version
    uint8_t m_Level = 0;          // root 0, its fields 1, ...
    uint8_t m_TypeFlags = 0;      // bit 0: array (children "size" and the element); others kept as found
    uint32_t m_TypeStrOffset = 0;
    uint32_t m_NameStrOffset = 0;
    int32_t m_ByteSize = -1;      // -1: variable (arrays, strings, anything holding one)
    int32_t m_Index = -1;         // generation order, -1 when excluded
    uint32_t m_MetaFlag = 0;
    uint64_t m_Reserved = 0;      // copied as stored from 32-byte file nodes; 0 otherwise

    bool IsArray() const { return (m_TypeFlags & kArrayFlag) != 0; }
};
static_assert(sizeof(TypeTreeNode) == 32, "the in-memory node is the file's 32-byte node");

// The tree's arrays. Shared data is reference counted (see TypeTree); embedded data belongs to its handle.
struct TypeTreeData
{
    // root: start with the single default root node (version 1, level 0, byte size -1, index -1).
    explicit TypeTreeData(MemLabelId label, bool root = true);
    TypeTreeData(const TypeTreeData&) = delete;
    TypeTreeData& operator=(const TypeTreeData&) = delete;

    // Copies nodes, strings and byte offsets; flags, count and label stay this data's own.
    void CopyFrom(const TypeTreeData& other);
    // Drops the string index; whoever replaces m_Strings' bytes other than by appending calls it.
    void ResetStringIndex();

    // Shared data only: +1, and -1 freeing the data under its label at 0.
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();
    static TypeTreeData* CreateShared(MemLabelId label);

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_Strings;
    // Per node position: where the field lies in the object it was generated from (0xFFFFFFFF
    // none; bit 31 set: inside the script instance). Filled by GenerateTypeTree only.
    dynamic_array<uint32_t> m_ByteOffsets;
    // TypeTree_InternString's hash index over the entries of m_Strings below m_IndexedBytes, so
    // building a tree stays linear: open addressing, a slot holds offset + 1 (0 empty). Entries
    // are checked against the bytes on every hit, so a stale slot costs a duplicate, never a wrong name.
    dynamic_array<uint32_t> m_StringIndex;
    uint32_t m_StringIndexCount = 0;
    uint32_t m_IndexedBytes = 0;
    uint32_t m_GenerationFlags = 0;
    std::atomic<int32_t> m_RefCount{1};
    MemLabelId m_Label;
};

class TypeTreeIterator;

class TypeTree
{
public:
    // shared false: the handle's own data; shared true: separately allocated, counted data.
    explicit TypeTree(MemLabelId label = kMemTypeTree, bool shared = false);
    // Shares existing data (one more reference).
    explicit TypeTree(TypeTreeData* sharedData);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);
    ~TypeTree();

    TypeTreeData& GetData() { return *m_Data; }
    const TypeTreeData& GetData() const { return *m_Data; }
    bool IsShared() const { return m_Data != &m_Embedded; }
    // The root node, or the null iterator for a tree without nodes.
    TypeTreeIterator Root() const;
    size_t GetNodeCount() const { return m_Data->m_Nodes.size(); }

private:
    void ReleaseShared();

    TypeTreeData* m_Data;
    TypeTreeData m_Embedded;
};

constexpr uint32_t kNoByteOffset = 0xFFFFFFFFu;

// The text an offset names: the common string, the tree's own NUL-ended string, or "" when the
// offset lies outside both (trees read from files are not trusted).
const char* TypeTree_GetString(const TypeTreeData& data, uint32_t offset);
// Common strings (by pointer into the block or by content) give their flagged block offset; other
// texts are stored once in the tree's strings.
uint32_t TypeTree_InternString(TypeTreeData& data, const char* text);
void TypeTree_SetNodeTypeName(TypeTreeData& data, TypeTreeNode& node, const char* text);
void TypeTree_SetNodeName(TypeTreeData& data, TypeTreeNode& node, const char* text);
// Grows the offsets to cover the position (new entries none) and stores the offset.
void TypeTree_SetByteOffset(TypeTreeData& data, size_t nodePosition, uint32_t offset);
// Appends a default node one level below the parent; its position. Appending in depth-first order
// keeps the pre-order layout.
size_t TypeTree_AddChildNode(TypeTreeData& data, size_t parentPosition);

// Reads a tree from a metadata block in the layout of the file format version (10 and 12 on: blob
// layouts; up to 9 and 11: the recursive layout), converting from big-endian when swap is set. On
// success the cursor stands after the tree; a failed read leaves a partly filled tree.
bool TypeTree_Read(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap);
bool TypeTree_ReadBlob(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap);
bool TypeTree_ReadNodeRecursive(TypeTreeData& data, size_t nodePosition, const uint8_t*& cursor,
                                const uint8_t* end, int32_t version, bool swap, int depth);
